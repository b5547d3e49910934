#include "run/OutputFile.h"

#include "core/Text.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <thread>
#ifdef __linux__
#include <sys/random.h>
#endif
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace fc {
namespace {

std::string Reason(int err)
{
    return std::strerror(err);
}

// Names for a temporary file: the prefix and six random letters.
std::string RandomName(const std::string& prefix)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = prefix;
#ifdef __linux__
    // Six bytes from the kernel. std::random_device first asks the processor
    // what it offers (cpuid), a trap in a virtual machine that costs about
    // 20 us, a share of converting a small table that shows.
    unsigned char bytes[6];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bytes)) {
        for (const unsigned char b : bytes) name += kLetters[b % (sizeof kLetters - 1)];
        return name;
    }
#endif
    thread_local std::mt19937_64 random{std::random_device{}()};
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    return name;
}

// A file of our own beside the target, removed unless the rename took it over.
// It is created with O_EXCL and the mode 0666, so that the kernel applies
// the umask (and any default ACL) to a new file as it does for every other
// program; nothing here changes the process's umask, which other threads
// of a batch rely on.
class TempFile {
public:
    TempFile() = default;
    ~TempFile()
    {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !kept_) ::unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Tries names `prefix` + six random letters until one is free.
    bool Create(const std::string& prefix)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = RandomName(prefix);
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
    int Close()
    {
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

bool IsSource(const SourceFile& source, const struct stat& node)
{
    return source.Is({static_cast<std::uint64_t>(node.st_dev), static_cast<std::uint64_t>(node.st_ino)});
}

// Refuses a link that another user may have planted: in a sticky folder
// everyone may write to, only a link of the folder's owner or of the user
// running the program is followed (the kernel's protected_symlinks rule;
// this program follows links itself, so the kernel never gets to apply it).
// Without the rule, anyone could point /tmp/out.inc at a file of the
// user's and have it replaced.
void CheckSharedFolderLink(const std::filesystem::path& link, const struct stat& linkStat, const std::string& shown)
{
    const std::filesystem::path parent = link.parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return;
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    if (!shared || linkStat.st_uid == dir.st_uid || linkStat.st_uid == ::geteuid()) return;
    throw Error("cannot write " + shown + ": the symbolic link " + QuotePath(link.string()) +
                " belongs to another user (uid " + std::to_string(linkStat.st_uid) + ") in the shared folder " +
                QuotePath(folder) + ", so it is not followed");
}

// The file a chain of symbolic links ends at (the path itself when it is no
// link). Relative links are read from the folder of the link.
std::string FinalTarget(const std::string& path, const std::string& shown)
{
    std::filesystem::path p(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p.string();
        CheckSharedFolderLink(p, st, shown);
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
bool WriteIntoNode(const std::string& target, const struct stat& st, std::string_view bytes, const std::string& shown)
{
    int fd = -1;
    if (S_ISSOCK(st.st_mode)) {
        sockaddr_un address{};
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
std::string TempPrefix(const std::string& dir, const std::string& fileName)
{
    long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0) nameMax = 255;
    const std::string own = "." + fileName + ".";
    return dir + "/" + (static_cast<long>(own.size()) + 6 <= nameMax ? own : std::string(".fc."));
}

// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Close()
    {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// The name a finished file takes beside an existing target before it is
// renamed over it: `prefix` and "fc-new", one name for the target, which
// only this program makes.
std::string ReplacingName(const std::string& prefix)
{
    return prefix + "fc-new";
}

// What stands under a hidden name (ReplacingName) when a writer wants it.
enum class Leftover {
    Gone,  // nothing, or what a killed writer left, removed now
    Held,  // a writer of this program that still runs holds it locked
    Other,  // no file of ours (a link, a folder, unreadable): left alone
};

// Removes the file under the hidden name `name` when nobody holds it: what
// a writer killed between its link and its rename left. A writer that is
// still running holds its lock until its rename is done.
Leftover RemoveUnheld(const std::string& name)
{
    int other;
    do other = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (other < 0 && errno == EINTR);
    if (other < 0) return errno == ENOENT ? Leftover::Gone : Leftover::Other;
    Descriptor held(other);
    struct stat found {};
    if (::fstat(other, &found) != 0 || !S_ISREG(found.st_mode)) return Leftover::Other;
    if (::flock(other, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Leftover::Held : Leftover::Other;
    // Nobody holds it: removed, if the name still stands for what was looked at.
    struct stat now {};
    if (::lstat(name.c_str(), &now) == 0 && now.st_dev == found.st_dev && now.st_ino == found.st_ino)
        ::unlink(name.c_str());
    return Leftover::Gone;
}

// Gives the file open as `fd` (and locked by this process: flock) the
// hidden name `name`. Another file under that name is either a writer's of
// this program that is still running, which holds its lock until its
// rename is done (it is waited for, a little), or what a writer killed
// between its link and its rename left, which nobody holds: that one is
// removed. False, having made no name, when the name stays taken by a
// writer that does not finish or by something else.
bool LinkHidden(const std::string& self, const std::string& name)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
        switch (RemoveUnheld(name)) {
        case Leftover::Gone: continue;
        // A writer is between its link and its rename: microseconds.
        case Leftover::Held: std::this_thread::sleep_for(std::chrono::milliseconds(5)); continue;
        case Leftover::Other: return false;
        }
    }
    errno = EEXIST;
    return false;
}

// Writes the bytes to a file without a name in `dir` (O_TMPFILE) and gives
// it the name `target` once they are all there, so that a process killed on
// the way leaves nothing behind. linkat cannot replace a name: an existing
// target is replaced by linking under a hidden name (ReplacingName) and
// renaming that over it, the only moment a name of ours stands in the
// folder. The file is locked from before it has that name until after the
// rename, so that a later run finds a name a killed writer left unlocked
// and removes it. Returns false, having made no name, where the file system
// has no O_TMPFILE or the file cannot be linked through /proc; the caller
// then writes a named temporary file.
bool WriteUnnamed(const std::string& dir, const std::string& target, const std::string& prefix, std::string_view bytes,
                  const std::string& shown)
{
#ifdef O_TMPFILE
    int fd;
    // Mode 0666, so that the kernel applies the umask (and any default ACL)
    // as it does to every new file.
    do fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    Descriptor file(fd);
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (replacing && ::fchmod(fd, old.st_mode & 07777) != 0)
        throw Error("cannot write " + shown + ": " + Reason(errno));
    WriteAll(fd, bytes, shown);

    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // The name made, the descriptor is closed before anything else happens,
    // so that an error the file system reports only then still counts.
    auto closeOrUnlink = [&](const std::string& name) {
        if (file.Close() == 0) return;
        const int err = errno;
        ::unlink(name.c_str());
        throw Error("cannot write " + shown + ": " + Reason(err));
    };
    // A new file takes its name in one step, and only while the name is free.
    if (!replacing) {
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            closeOrUnlink(target);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    // The lock rides on a second descriptor of the same open file, which
    // stays open past the rename while the first is closed for its errors.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    const int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (lockFd < 0) return false;
    Descriptor lock(lockFd);
    const std::string name = ReplacingName(prefix);
    if (!LinkHidden(self, name)) return false;
    closeOrUnlink(name);
    if (::rename(name.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(name.c_str());
        throw Error("cannot write " + shown + ": " + Reason(err));
    }
    return true;
#else
    (void)dir, (void)target, (void)prefix, (void)bytes, (void)shown;
    return false;
#endif
}

// Whether the regular file `path`, looked at as `seen`, holds exactly
// `bytes`; if so, its modification time is set to now, as writing it
// would. False, having changed nothing, when it differs or cannot be read
// or touched: then it is replaced as usual.
bool SameBytesTouched(const std::string& path, const struct stat& seen, std::string_view bytes)
{
    if (!S_ISREG(seen.st_mode) || static_cast<std::uintmax_t>(seen.st_size) != bytes.size()) return false;
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return false;
    Descriptor file(fd);
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino ||
        static_cast<std::uintmax_t>(now.st_size) != bytes.size())
        return false;
    char buffer[8192];
    std::size_t at = 0;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (got > bytes.size() - at || std::memcmp(buffer, bytes.data() + at, got) != 0) return false;
        at += got;
    }
    return at == bytes.size() && ::futimens(fd, nullptr) == 0;
}

}  // namespace

void WriteAll(int fd, std::string_view bytes, const std::string& what)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Error("cannot write " + what + ": " + Reason(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string QuotePath(std::string_view path)
{
    return QuoteExcerpt(path, PATH_MAX, TextKind::Utf8);
}

std::string VisiblePath(std::string_view path)
{
    return VisibleText(path, std::string_view::npos, TextKind::Utf8);
}

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& inputFont,
                 std::string_view inputKind)
{
    ReplaceFile(path, bytes, SourceFile::AtPath(inputFont, inputKind));
}

void ReplaceFile(const std::string& path, std::string_view bytes, const SourceFile& source)
{
    const std::string shown = QuotePath(path);
    const auto refusal = [&](const struct stat& node) {
        return Error("cannot write " + shown + ": " +
                     source.What({static_cast<std::uint64_t>(node.st_dev), static_cast<std::uint64_t>(node.st_ino)}));
    };
    // The links first, every hop: one of them may be another user's.
    const std::string finalPath = FinalTarget(path, shown);
    // Nodes are looked at through the path as the system resolves it, which
    // also follows the links under /proc that /dev/stdout goes through.
    struct stat node {};
    if (::stat(path.c_str(), &node) == 0 && !S_ISREG(node.st_mode) && !S_ISDIR(node.st_mode)) {
        if (IsSource(source, node)) throw refusal(node);
        if (WriteIntoNode(path, node, bytes, shown)) return;
    }
    const std::filesystem::path target(finalPath);
    const std::string fileName = target.filename().string();
    if (fileName.empty() || fileName == "." || fileName == "..")
        throw Error("cannot write " + shown + ": not a file name");
    const std::string parent = target.parent_path().string();
    const std::string dir = parent.empty() ? std::string(".") : parent;

    struct stat old {};
    const bool exists = ::stat(finalPath.c_str(), &old) == 0;
    if (exists && IsSource(source, old)) throw refusal(old);
    if (exists && S_ISDIR(old.st_mode)) throw Error("cannot write " + shown + ": " + Reason(EISDIR));
    if (exists && !S_ISREG(old.st_mode) && WriteIntoNode(finalPath, old, bytes, shown)) return;

    // A target that holds these bytes already (a build that converts again
    // what has not changed) keeps them: nothing is replaced, so nothing can
    // be lost on the way, and its time says it was written now. A file
    // replaced by a rename costs more than the writing: ext4 writes the
    // new file's blocks out at the rename, so that a crash leaves the old
    // file or the new one, never an empty one.
    // The new file lives in the target's folder so that the rename stays on
    // one file system and replaces the file in one step; its names start
    // with `prefix`.
    const std::string prefix = TempPrefix(dir, fileName);
    if (exists && SameBytesTouched(finalPath, old, bytes)) {
        // Nothing is written, but the name a writer killed on its way to
        // this target left goes as it would with a write: no run leaves it for ever.
        RemoveUnheld(ReplacingName(prefix));
        return;
    }
    if (WriteUnnamed(dir, finalPath, prefix, bytes, shown)) return;

    TempFile temp;
    if (!temp.Create(prefix))
        throw Error("cannot write " + shown + ": cannot create a file in " + QuotePath(dir) + ": " + Reason(errno));

    // A replaced file keeps its own permissions; a new one has what the
    // kernel gave it.
    if (::stat(finalPath.c_str(), &old) == 0 && S_ISREG(old.st_mode) && ::fchmod(temp.Fd(), old.st_mode & 07777) != 0)
        throw Error("cannot write " + shown + ": " + Reason(errno));

    // No fsync: like a compiler's output, the file is as durable as the
    // file system makes it; the rename alone keeps a partial file from ever
    // standing under the name.
    WriteAll(temp.Fd(), bytes, shown);
    if (temp.Close() != 0) throw Error("cannot write " + shown + ": " + Reason(errno));
    if (::rename(temp.Name(), finalPath.c_str()) != 0) throw Error("cannot write " + shown + ": " + Reason(errno));
    temp.Keep();
}

void PrepareOutputFolder(const std::string& dir)
{
    const std::string shown = QuotePath(dir);
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT) throw Error("cannot use the folder " + shown + ": " + Reason(errno));
        // As mkdir does without -p: the folder it would be in must exist.
        if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
            throw Error("cannot create the folder " + shown + ": " + Reason(errno));
        if (::stat(dir.c_str(), &st) != 0) throw Error("cannot use the folder " + shown + ": " + Reason(errno));
    }
    if (!S_ISDIR(st.st_mode)) throw Error("cannot use the folder " + shown + ": " + Reason(ENOTDIR));
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        throw Error("cannot write into the folder " + shown + ": " + Reason(errno));
}

}  // namespace fc
