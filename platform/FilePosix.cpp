// POSIX systems (and Emscripten's file system): descriptors, pread, stat.
#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

} // namespace

ReadableFile::~ReadableFile() { Close(); }

// The source is left with -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(other.owned_)
{
}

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

ReadableFile ReadableFile::StandardInput()
{
    ReadableFile in;
    in.fd_ = STDIN_FILENO;
    in.owned_ = false;
    return in;
}

bool ReadableFile::IsOpen() const { return fd_ >= 0; }

std::optional<FileStamp> ReadableFile::Stamp() const
{
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
    return StampOf(st);
}

std::int64_t ReadableFile::ReadAt(std::uint64_t offset, void* into, std::size_t n, std::string& reason) const
{
    auto* at = static_cast<unsigned char*>(into);
    std::size_t have = 0;
    // pread may stop short of the end (a signal, a network file system);
    // only a read of nothing is the end.
    while (have < n) {
        // After a short read the rest is asked for: with n 100 and 60 bytes received, the next
        // call wants 40 at offset + 60.
        const ssize_t got = ::pread(fd_, at + have, n - have, static_cast<off_t>(offset + have));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return -1;
        }
        have += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(have);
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
        // With limit 10 and nothing read, 11 bytes are asked for; getting 11 proves the input too
        // large. At exactly 10 read, room is 0 and a one-byte read tells the end from more input.
        const ssize_t n = ::read(fd_, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
        if (n == 0) return ReadEnd::Whole;
        if (n < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return ReadEnd::Failed;
        }
        // The chunk that crosses the limit is dropped, but chunks appended earlier stay in
        // `bytes`.
        if (static_cast<std::size_t>(n) > room) return ReadEnd::TooLarge;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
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

} // namespace fc::platform
