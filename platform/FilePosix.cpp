// POSIX systems (and Emscripten's file system): descriptors, read, stat,
// and files mapped into memory under a guard against SIGBUS.
#include "platform/File.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#ifndef __EMSCRIPTEN__
#include <sys/mman.h>
#endif
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace fc::platform {
namespace {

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

#ifndef __EMSCRIPTEN__

// The guard of mapped files: a handler of SIGBUS for the whole process that
// knows the mappings (slots, read without a lock: a signal handler may take
// none), and gives the faults of other memory to whoever handled SIGBUS
// before. Each slot is written under gGuardLock, with a version number
// that is odd while it changes, so that the handler never takes half of
// an old mapping's bounds and half of a new one's.
struct GuardSlot {
    std::atomic<std::uint32_t> version{0};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};  // begin == end: free
    std::atomic<bool> damaged{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::uint32_t>::is_always_lock_free,
              "the signal handler reads the slots without a lock");

// More files than fonts a process keeps open at once; beyond, files are read whole.
constexpr int kGuardSlots = 128;
GuardSlot gSlots[kGuardSlots];
std::mutex gGuardLock;
bool gGuardInstalled = false;  // under gGuardLock
struct sigaction gPrevious {};  // written before the handler is installed, read only after

void SetSlot(GuardSlot& slot, std::uintptr_t begin, std::uintptr_t end)
{
    // Release stores after the odd version: a handler that reads a new bound
    // reads the odd version (or a later one) after it.
    const std::uint32_t version = slot.version.load(std::memory_order_relaxed);
    slot.version.store(version + 1, std::memory_order_relaxed);
    slot.begin.store(begin, std::memory_order_release);
    slot.end.store(end, std::memory_order_release);
    slot.damaged.store(false, std::memory_order_release);
    slot.version.store(version + 2, std::memory_order_release);
}

// What was there before: a sanitizer's or a fuzzer's report, a program's own
// handler, or the system's default, which ends the process.
void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((gPrevious.sa_flags & SA_SIGINFO) != 0 && gPrevious.sa_sigaction) {
        gPrevious.sa_sigaction(signal, info, context);
        return;
    }
    if ((gPrevious.sa_flags & SA_SIGINFO) == 0 && gPrevious.sa_handler != SIG_DFL && gPrevious.sa_handler != SIG_IGN) {
        gPrevious.sa_handler(signal);
        return;
    }
    const bool sent = info == nullptr || info->si_code <= 0;  // by kill() or raise(), not by a fault
    if (sent && (gPrevious.sa_flags & SA_SIGINFO) == 0 && gPrevious.sa_handler == SIG_IGN) return;
    // The default action: a fault comes again as this returns, a signal sent is sent again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    if (sent) ::raise(signal);
}

// Anonymous zero pages in place of [begin, begin + length). On Linux the
// system call itself: a sanitizer's mmap would take the new pages for a
// write of this thread into memory other threads read, which is what it is
// meant to be.
void* ZeroPages(std::uintptr_t begin, std::size_t length)
{
    const int flags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED;
#ifdef __linux__
    return reinterpret_cast<void*>(::syscall(SYS_mmap, begin, length, PROT_READ, flags, -1, 0));
#else
    return ::mmap(reinterpret_cast<void*>(begin), length, PROT_READ, flags, -1, 0);
#endif
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (info && info->si_code > 0) {
        const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
        for (GuardSlot& slot : gSlots) {
            const std::uint32_t version = slot.version.load(std::memory_order_acquire);
            if ((version & 1) != 0) continue;
            const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
            const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
            if (slot.version.load(std::memory_order_relaxed) != version || at < begin || at >= end) continue;
            // Zeros over the whole mapping, not just the page: what the
            // reader took from the file before then points into the
            // mapping still, and finds nothing there to follow. The read
            // that faulted runs again and reads a zero.
            if (ZeroPages(begin, end - begin) == MAP_FAILED) break;
            slot.damaged.store(true, std::memory_order_release);
            errno = savedErrno;
            return;
        }
    }
    errno = savedErrno;
    PassOn(signal, info, context);
}

// Under gGuardLock.
bool InstallGuard()
{
    if (gGuardInstalled) return true;
    if (::sigaction(SIGBUS, nullptr, &gPrevious) != 0) return false;
    struct sigaction handler {};
    handler.sa_sigaction = &OnBusError;
    handler.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
    sigemptyset(&handler.sa_mask);
    if (::sigaction(SIGBUS, &handler, nullptr) != 0) return false;
    gGuardInstalled = true;
    return true;
}

#endif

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
    if (fd_ >= 0 && owned_) ::close(fd_);
    fd_ = -1;
}

bool ReadableFile::Open(const std::string& path, OpenFailure& failure)
{
    Close();
    owned_ = true;
    if (path.empty() || path.find('\0') != std::string::npos) {
        failure = {std::strerror(ENOENT), true};
        return false;
    }
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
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
            reason = std::strerror(errno);
            return ReadEnd::Failed;
        }
        if (static_cast<std::size_t>(n) > room) return ReadEnd::TooLarge;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

MappedFile::~MappedFile()
{
#ifndef __EMSCRIPTEN__
    if (!data_) return;
    {
        // The slot goes first: once the pages are unmapped, their addresses
        // may be given to other memory, whose faults are not ours.
        std::lock_guard<std::mutex> lock(gGuardLock);
        SetSlot(gSlots[slot_], 0, 0);
    }
    ::munmap(data_, size_);
#endif
}

bool MappedFile::Map(const ReadableFile& file, std::size_t size)
{
#ifdef __EMSCRIPTEN__
    (void)file, (void)size, (void)slot_;
    return false;
#else
    if (data_ || size == 0 || file.fd_ < 0) return false;
    std::lock_guard<std::mutex> lock(gGuardLock);
    int free = -1;
    for (int i = 0; i < kGuardSlots && free < 0; ++i)
        if (gSlots[i].begin.load(std::memory_order_relaxed) == gSlots[i].end.load(std::memory_order_relaxed)) free = i;
    if (free < 0 || !InstallGuard()) return false;
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.fd_, 0);
    if (data == MAP_FAILED) return false;
    // The guard covers the pages, the last one whole.
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    SetSlot(gSlots[free], begin, begin + (size + page - 1) / page * page);
    data_ = data;
    size_ = size;
    slot_ = free;
    return true;
#endif
}

bool MappedFile::Damaged() const
{
#ifdef __EMSCRIPTEN__
    return false;
#else
    return data_ && gSlots[slot_].damaged.load(std::memory_order_acquire);
#endif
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
