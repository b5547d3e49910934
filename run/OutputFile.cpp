#include "run/OutputFile.h"

#include "core/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fc {
namespace {

std::string Reason(int err) { return std::strerror(err); }

// Removes the temporary file unless the rename took it over.
class TempFile {
public:
    explicit TempFile(std::string pattern) : name_(pattern.begin(), pattern.end()) { name_.push_back('\0'); }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !kept_) ::unlink(name_.data());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool Create() {
        fd_ = ::mkstemp(name_.data());
        created_ = fd_ >= 0;
        return created_;
    }
    int Fd() const { return fd_; }
    const char* Name() const { return name_.data(); }
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }
    void Keep() { kept_ = true; }

private:
    std::vector<char> name_;
    int fd_ = -1;
    bool created_ = false;
    bool kept_ = false;
};

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void WriteAll(int fd, std::string_view bytes, const std::string& what) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("cannot write " + what + ": " + Reason(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void ReplaceFile(const std::string& path, std::string_view bytes) {
    const std::string shown = "'" + path + "'";
    const std::filesystem::path target(path);
    const std::string fileName = target.filename().string();
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw Error("cannot write " + shown + ": not a file name");
    const std::string parent = target.parent_path().string();
    const std::string dir = parent.empty() ? std::string(".") : parent;

    // The temporary file lives in the target's folder so that the rename
    // stays on one file system and replaces the file in one step.
    TempFile temp(dir + "/." + fileName + ".XXXXXX");
    if (!temp.Create())
        throw Error("cannot write " + shown + ": cannot create a file in '" + dir + "': " + Reason(errno));

    // mkstemp makes the file private (0600); an include file should be as
    // readable as any other file the user writes.
    struct stat old {};
    const mode_t mode = (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ? (old.st_mode & 07777)
                                                                                 : NewFileMode();
    if (::fchmod(temp.Fd(), mode) != 0) throw Error("cannot write " + shown + ": " + Reason(errno));

    // No fsync: like a compiler's output, the file is as durable as the
    // file system makes it; the rename alone keeps a partial file from ever
    // standing under the name.
    WriteAll(temp.Fd(), bytes, shown);
    if (temp.Close() != 0) throw Error("cannot write " + shown + ": " + Reason(errno));
    if (::rename(temp.Name(), path.c_str()) != 0) throw Error("cannot write " + shown + ": " + Reason(errno));
    temp.Keep();
}

} // namespace fc
