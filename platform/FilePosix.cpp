// POSIX systems (and Emscripten's file system): descriptors, read, pread
// and stat.
#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/vfs.h>
#endif

namespace fc::platform {
namespace {

// Reads files through bare POSIX descriptors and describes them with stat data. StampOf does the
// one conversion from stat to stamp, for open files and for names alike, so a stamp taken either
// way compares equal while the file stays unchanged. An fd_ of -1 means nothing is open, and
// owned_ decides whether Close gives the descriptor back to the system. System calls interrupted
// by a signal are repeated, and other errors come back as strerror text.
FileStamp StampOf(const struct stat& st)
{
    FileStamp stamp;
    stamp.id = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    stamp.size = static_cast<std::int64_t>(st.st_size);
#ifdef __APPLE__
    stamp.modified = static_cast<std::int64_t>(st.st_mtimespec.tv_sec) * 1000000000 + st.st_mtimespec.tv_nsec;
#else
    stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
#endif
    stamp.regular = S_ISREG(st.st_mode);
    return stamp;
}

// What a read that would wait says: a regular file opened without waiting
// (OpenRegular) never does on a real file system.
constexpr const char* kWouldWait = "reading it would wait for input that may never come";

// Why a file of this kind is no regular file to read, or nothing when it is one.
const char* NotRegular(const struct stat& st)
{
    if (S_ISREG(st.st_mode)) return nullptr;
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "it is a pipe (FIFO), not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    return "it is not a regular file";
}

// Whether the open file lies on one of the file systems the kernel makes up
// as they are read (/proc, /sys and their kin): their files say they are
// regular, and some wait for ever (/proc/kmsg) or change at every read.
bool OnSystemFileSystem(int fd)
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x9fa0:  // proc
    case 0x62656572:  // sysfs
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x27e0eb:  // cgroup
    case 0x63677270:  // cgroup2
    case 0x62656570:  // configfs
    case 0x6165676c:  // pstore
    case 0xde5e81e4:  // efivarfs
    case 0xcafe4a11:  // bpf
    case 0x65735543:  // fusectl
        return true;
    default: return false;
    }
#else
    (void)fd;
    return false;
#endif
}

constexpr const char* kSystemFile =
    "it is a file the system makes up as it is read (/proc, /sys), not a file on a disk";

}  // namespace

ReadableFile::~ReadableFile()
{
    Close();
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), owned_(other.owned_) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        owned_ = other.owned_;
    }
    return *this;
}

void ReadableFile::Close()
{
    // Standard input is not owned and stays open, but fd_ is cleared either way, so a second Close
    // does nothing.
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
}

bool ReadableFile::Open(const std::string& path, OpenFailure& failure)
{
    Close();
    owned_ = true;
    // c_str() ends at the first NUL: "a\0b" would open the file "a" instead of being refused.
    if (path.empty() || path.find('\0') != std::string::npos) {
        failure = {std::strerror(ENOENT), true};
        return false;
    }
    int fd;
    // O_CLOEXEC keeps the descriptor out of programs started by exec; O_NOCTTY keeps a terminal
    // opened by name from becoming the controlling one.
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // ENOTDIR means a file stands where a folder is needed, as in "a.txt/b", so the name
        // reaches nothing.
        failure = {std::strerror(errno), errno == ENOENT || errno == ENOTDIR};
        return false;
    }
    fd_ = fd;
    return true;
}

bool ReadableFile::OpenRegular(const std::string& path, OpenFailure& failure)
{
    Close();
    owned_ = true;
    if (path.empty() || path.find('\0') != std::string::npos) {
        failure = {std::strerror(ENOENT), true};
        return false;
    }
    // Looked at before it is opened, so that a device is never opened (an
    // open may act on it) and a FIFO never waits for a writer; opened
    // without waiting all the same, for a FIFO put under the name meanwhile.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        failure = {std::strerror(errno), errno == ENOENT || errno == ENOTDIR};
        return false;
    }
    if (const char* why = NotRegular(st)) {
        failure = {why, false, true};
        return false;
    }
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        failure = {std::strerror(errno), errno == ENOENT || errno == ENOTDIR};
        return false;
    }
    const char* why = ::fstat(fd, &st) != 0 ? std::strerror(errno) : NotRegular(st);
    if (!why && OnSystemFileSystem(fd)) why = kSystemFile;
    if (why) {
        ::close(fd);
        failure = {why, false, true};
        return false;
    }
    fd_ = fd;
    return true;
}

ReadableFile ReadableFile::StandardInput()
{
    ReadableFile in;
    in.fd_ = STDIN_FILENO;
    in.owned_ = false;
    return in;
}

bool ReadableFile::IsOpen() const
{
    return fd_ >= 0;
}

std::optional<FileStamp> ReadableFile::Stamp() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return StampOf(st);
}

ReadEnd ReadableFile::ReadRest(std::string& bytes, std::size_t limit, std::string& reason) const
{
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit)
        return ReadEnd::TooLarge;
    const std::size_t start = bytes.size();
    char buffer[65536];
    while (true) {
        // Never more than one byte past the limit.
        const std::size_t room = limit - (bytes.size() - start);
        const ssize_t n = ::read(fd_, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (n == 0) return ReadEnd::Whole;
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = errno == EAGAIN || errno == EWOULDBLOCK ? kWouldWait : std::strerror(errno);
            return ReadEnd::Failed;
        }
        if (static_cast<std::size_t>(n) > room) return ReadEnd::TooLarge;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

long long ReadableFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::string& reason) const
{
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (offset + done > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
        const ssize_t n = ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = errno == EAGAIN || errno == EWOULDBLOCK ? kWouldWait : std::strerror(errno);
            return -1;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long long>(done);
}

std::optional<FileStamp> StampAt(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return StampOf(st);
}

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    const auto stamp = StampAt(path);
    if (!stamp) return std::nullopt;
    return stamp->id;
}

std::optional<FileIdentity> IdentifyStdin()
{
    const auto stamp = ReadableFile::StandardInput().Stamp();
    if (!stamp) return std::nullopt;
    return stamp->id;
}

}  // namespace fc::platform
