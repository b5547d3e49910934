#include "run/OutputFile.h"

#include "core/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fc {
namespace {

std::string Reason(int err) { return std::strerror(err); }

// A file of our own beside the target, removed unless the rename took it over.
// It is created with O_EXCL and the mode 0666, so that the kernel applies
// the umask (and any default ACL) to a new file as it does for every other
// program; nothing here changes the process's umask, which other threads
// of a batch rely on.
class TempFile {
public:
    TempFile() = default;
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !kept_) ::unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Tries names `prefix` + six random letters until one is free.
    bool Create(const std::string& prefix) {
        static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        thread_local std::mt19937_64 random{std::random_device{}()};
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = prefix;
            for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
            int fd;
            do fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            while (fd < 0 && errno == EINTR);
            if (fd >= 0) {
                fd_ = fd;
                name_ = std::move(name);
                created_ = true;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        errno = EEXIST;
        return false;
    }
    int Fd() const { return fd_; }
    const char* Name() const { return name_.c_str(); }
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }
    void Keep() { kept_ = true; }

private:
    std::string name_;
    int fd_ = -1;
    bool created_ = false;
    bool kept_ = false;
};

// Whether the node is the file at `other` (same device and inode, under any name).
bool IsSameFile(const struct stat& node, const std::string& other) {
    struct stat st {};
    return !other.empty() && ::stat(other.c_str(), &st) == 0 && st.st_dev == node.st_dev && st.st_ino == node.st_ino;
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link). Relative links are read from the folder of the link.
std::string FinalTarget(const std::string& path, const std::string& shown) {
    std::filesystem::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(p, ec);
        if (ec) throw Error("cannot write " + shown + ": " + ec.message());
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    throw Error("cannot write " + shown + ": " + Reason(ELOOP));
}

// Writes into an existing node that is not a regular file. Returns false when
// the node turned out to be a regular file after all (it was swapped since
// it was looked at), so that the caller replaces it instead.
bool WriteIntoNode(const std::string& target, const struct stat& st, std::string_view bytes,
                   const std::string& shown) {
    int fd = -1;
    if (S_ISSOCK(st.st_mode)) {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        if (target.size() >= sizeof address.sun_path)
            throw Error("cannot write " + shown + ": the socket's name is too long to connect to");
        std::memcpy(address.sun_path, target.c_str(), target.size() + 1);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) throw Error("cannot write " + shown + ": " + Reason(errno));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int err = errno;
            ::close(fd);
            throw Error("cannot write " + shown + ": " + Reason(err));
        }
    } else {
        do fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (fd < 0) throw Error("cannot write " + shown + ": " + Reason(errno));
        struct stat now {};
        if (::fstat(fd, &now) != 0 || S_ISREG(now.st_mode)) {
            ::close(fd);
            return false;
        }
    }
    try {
        WriteAll(fd, bytes, shown);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0 && errno != EINTR) throw Error("cannot write " + shown + ": " + Reason(errno));
    return true;
}

// The temporary file's name prefix in `dir` for the target `fileName`:
// ".name." and six letters, or a short one where that would be longer than
// the folder allows a name to be, so that a valid target name never fails for it.
std::string TempPrefix(const std::string& dir, const std::string& fileName) {
    long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = 255;
    const std::string own = "." + fileName + ".";
    return dir + "/" + (static_cast<long>(own.size()) + 6 <= nameMax ? own : std::string(".fc."));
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

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& inputFont,
                 std::string_view inputKind) {
    const std::string shown = "'" + path + "'";
    const std::string refusal = "cannot write " + shown + ": it is the " + std::string(inputKind) + " '" + inputFont + "'";
    // Nodes are looked at through the path as the system resolves it, which
    // also follows the links under /proc that /dev/stdout goes through.
    struct stat node {};
    if (::stat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode) && !S_ISDIR(node.st_mode)) {
        if (IsSameFile(node, inputFont))
            throw Error(refusal);
        if (WriteIntoNode(path, node, bytes, shown)) return;
    }
    const std::string finalPath = FinalTarget(path, shown);
    const std::filesystem::path target(finalPath);
    const std::string fileName = target.filename().string();
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw Error("cannot write " + shown + ": not a file name");
    const std::string parent = target.parent_path().string();
    const std::string dir = parent.empty() ? std::string(".") : parent;

    struct stat old {};
    const bool exists = ::stat(finalPath.c_str(), &old) == 0;
    if (exists && IsSameFile(old, inputFont))
        throw Error(refusal);
    if (exists && S_ISDIR(old.st_mode)) throw Error("cannot write " + shown + ": " + Reason(EISDIR));
    if (exists && !S_ISREG(old.st_mode) && WriteIntoNode(finalPath, old, bytes, shown)) return;

    // The temporary file lives in the target's folder so that the rename
    // stays on one file system and replaces the file in one step.
    TempFile temp;
    if (!temp.Create(TempPrefix(dir, fileName)))
        throw Error("cannot write " + shown + ": cannot create a file in '" + dir + "': " + Reason(errno));

    // A replaced file keeps its own permissions; a new one has what the
    // kernel gave it.
    if (::stat(finalPath.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(temp.Fd(), old.st_mode & 07777) != 0)
        throw Error("cannot write " + shown + ": " + Reason(errno));

    // No fsync: like a compiler's output, the file is as durable as the
    // file system makes it; the rename alone keeps a partial file from ever
    // standing under the name.
    WriteAll(temp.Fd(), bytes, shown);
    if (temp.Close() != 0) throw Error("cannot write " + shown + ": " + Reason(errno));
    if (::rename(temp.Name(), finalPath.c_str()) != 0) throw Error("cannot write " + shown + ": " + Reason(errno));
    temp.Keep();
}

} // namespace fc
