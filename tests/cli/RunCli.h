// Runs the built font-converter-cli as a child process and collects what it
// printed and how it ended.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fc::test {

struct CliResult {
    int exitCode = -1;  // 128 + signal number when the process was killed
    std::string out;
    std::string err;
};

// Runs the program with these arguments (without the program name), and
// with these bytes on its standard input when given.
CliResult RunCli(const std::vector<std::string>& args, const std::optional<std::string>& input = std::nullopt);
// The same with standard input read from this descriptor (a file the test
// opened, the read end of a pipe).
CliResult RunCliWithStdin(const std::vector<std::string>& args, int stdinFd);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// A fresh, empty folder under the test temp folder, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Names of the entries in the folder, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};

}  // namespace fc::test
