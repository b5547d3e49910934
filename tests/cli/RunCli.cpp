/*
 * Starts the program at FC_CLI_PATH with fork and execv, waits for it to end and returns its exit
 * code and both outputs. Both entry points share one helper and differ only in the child's
 * standard input: the test's own, a file filled from a string, or the caller's descriptor. The
 * texts pass through files in temporary folders, which must outlive the child and the reading of
 * its output.
 */
#include "RunCli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fc::test {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::TempDir()
{
    std::string pattern = ::testing::TempDir() + "fc-cli-XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so the pattern then holds the real folder
    // name.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // A test may have taken away its own rights to the folder, and remove_all needs them to list
    // and delete. Errors go to ec because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::Entries() const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    // The iterator's order is unspecified; sorting lets tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// stdinFd -1: the test's own standard input.
CliResult Run(const std::vector<std::string>& args, int stdinFd)
{
    // Output goes to files, not pipes, so a large text cannot block the child.
    TempDir capture;
    const std::string outPath = capture.File("stdout"), errPath = capture.File("stderr");

    std::vector<std::string> argvText{FC_CLI_PATH};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into argvText, which must not grow or change from here on.
    for (auto& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Under the leak checker the child's standard error must still hold only
    // its own messages, not the list of suppressions it used. (The sanitizer
    // reads its options at start-up, so this process is not affected.)
    static const bool quietLeakChecker = [] {
        std::string lsan = "print_suppressions=0";
        // Ours goes last so that it wins over a given value: "verbosity=1" becomes
        // "verbosity=1:print_suppressions=0".
        if (const char* given = std::getenv("LSAN_OPTIONS")) lsan = std::string(given) + ":" + lsan;
        return ::setenv("LSAN_OPTIONS", lsan.c_str(), 1) == 0;
    }();
    (void)quietLeakChecker;

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and stream buffers copied from the test process. 126 means
        // no output file, 127 that execv failed.
        if (out < 0 || err < 0) ::_exit(126);
        if (stdinFd >= 0) ::dup2(stdinFd, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    CliResult r;
    // A child killed by signal 11 gives 139.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const std::optional<std::string>& input)
{
    // An empty string still counts as input: the child then meets end of file at once.
    if (!input) return Run(args, -1);
    TempDir feed;
    const std::string inPath = feed.File("stdin");
    WriteFile(inPath, *input);
    // The child's copy made by dup2 loses the close-on-exec flag, so only standard input stays
    // open in the program.
    const int in = ::open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw std::runtime_error("cannot open the input file");
    CliResult r = Run(args, in);
    ::close(in);
    return r;
}

// The descriptor stays open here; closing it is left to the caller.
CliResult RunCliWithStdin(const std::vector<std::string>& args, int stdinFd)
{
    return Run(args, stdinFd);
}

}  // namespace fc::test
