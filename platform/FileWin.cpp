// Windows: handles, UTF-16 and long names, the system's messages.
#include "platform/File.h"
#include "platform/Windows.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace fc::win {

// Converts in two calls: the first, with no buffer, only counts the UTF-16 units, the second fills
// a string of that length. Malformed UTF-8 fails instead of being replaced, so a bad name cannot
// turn into another one. Empty input gives an empty string, not nothing, which is why callers test
// for both.
std::optional<std::wstring> Widen(std::string_view utf8)
{
    if (utf8.empty()) return std::wstring();
    if (utf8.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    // A NUL would end the name early for the system; such a name names no file.
    if (wide.find(L'\0') != std::wstring::npos) return std::nullopt;
    return wide;
}

// An empty result stands for empty input and for failure alike. With no flags set, an unpaired
// surrogate becomes U+FFFD instead of failing the conversion.
std::string Narrow(std::wstring_view wide)
{
    if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int size = static_cast<int>(wide.size());
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

std::string SystemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the cast and the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, since
    // no arguments are passed for them.
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text ? std::wstring(text, n) : std::wstring();
    if (text) ::LocalFree(text);
    // The system's sentences end in a full stop and blanks; ours do not.
    while (!message.empty() &&
           (message.back() == L' ' || message.back() == L'\r' || message.back() == L'\n' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "system error " + std::to_string(error);
    return Narrow(message);
}

std::wstring FullPath(const std::wstring& path)
{
    if (path.empty()) return path;
    std::wstring full(MAX_PATH, L'\0');
    // The needed length can change between two calls if another thread changes the current folder,
    // so the call is repeated, but not without end. A result of 300 characters: the first call
    // returns 301, the buffer grows to 301, the second returns 300 and the string is cut to that.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return path;
        if (n < full.size()) {
            full.resize(n);
            return full;
        }
        full.assign(n, L'\0');  // n counts the terminating NUL when the buffer was short
    }
    return path;
}

std::wstring ApiPath(const std::wstring& path)
{
    if (path.rfind(LR"(\\?\)", 0) == 0 || path.rfind(LR"(\\.\)", 0) == 0) return path;
    const std::wstring full = FullPath(path);
    // A reserved device name comes back as "\\.\NUL" and must stay a device.
    if (full.size() < MAX_PATH || full.rfind(LR"(\\.\)", 0) == 0 || full.rfind(LR"(\\?\)", 0) == 0) return path;
    // A share needs its own form: \\server\share\x loses its two leading backslashes and becomes
    // \\?\UNC\server\share\x.
    if (full.rfind(LR"(\\)", 0) == 0) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

// The caller owns the handle and must close it. Failure is INVALID_HANDLE_VALUE, not null, with
// the reason left in GetLastError.
HANDLE OpenToLookAt(const std::wstring& path)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, so that it can be
    // recognised and refused.
    return ::CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<platform::FileStamp> StampHandle(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) return std::nullopt;
    platform::FileStamp stamp;
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 2 give 4294967298.
    stamp.id = {info.dwVolumeSerialNumber, static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    stamp.size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    stamp.modified = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                               info.ftLastWriteTime.dwLowDateTime);
    // Pipes and consoles were turned away above by GetFileType, so whatever is not a folder counts
    // as a regular file here.
    stamp.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return stamp;
}

std::optional<platform::FileIdentity> IdentifyHandle(HANDLE h)
{
    const auto stamp = StampHandle(h);
    if (!stamp) return std::nullopt;
    return stamp->id;
}

}  // namespace fc::win

namespace fc::platform {
namespace {

HANDLE Native(void* h)
{
    return static_cast<HANDLE>(h);
}

}  // namespace

ReadableFile::~ReadableFile()
{
    Close();
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), owned_(other.owned_)
{}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept
{
    if (this != &other) {
        // Must come before `owned_` is overwritten: Close decides by the old flag whether the old
        // handle is ours to close.
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        owned_ = other.owned_;
    }
    return *this;
}

// May be called repeatedly, as the handle is null afterwards. A borrowed standard input is only
// forgotten.
void ReadableFile::Close()
{
    if (IsOpen() && owned_) ::CloseHandle(Native(handle_));
    handle_ = nullptr;
}

bool ReadableFile::Open(const std::string& path, OpenFailure& failure)
{
    Close();
    // Set after Close, which still needs the old value; an object that held standard input owns
    // what it opens next.
    owned_ = true;
    const auto wide = win::Widen(path);
    if (!wide || wide->empty()) {
        failure = {"not a valid file name", true};  // not UTF-8: no file has that name
        return false;
    }
    // FILE_FLAG_BACKUP_SEMANTICS opens a folder too, so that it can be
    // recognised and refused.
    const HANDLE h =
        ::CreateFileW(win::ApiPath(*wide).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // Fetched before anything else, since the calls inside SystemMessage can overwrite the
        // thread's last error.
        const DWORD err = ::GetLastError();
        failure = {win::SystemMessage(err),
                   err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME};
        return false;
    }
    handle_ = h;
    return true;
}

bool ReadableFile::OpenRegular(const std::string& path, OpenFailure& failure)
{
    Close();
    owned_ = true;
    const auto wide = win::Widen(path);
    if (!wide || wide->empty()) {
        failure = {"not a valid file name", true};
        return false;
    }
    // Looked at first with no right to read, so that a device or a pipe is
    // never opened for reading (an open may act on it, or wait).
    const HANDLE look = win::OpenToLookAt(*wide);
    if (look == INVALID_HANDLE_VALUE) {
        const DWORD err = ::GetLastError();
        failure = {win::SystemMessage(err),
                   err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME};
        return false;
    }
    // Returns null for a regular file, otherwise the reason for refusing it. It runs on both
    // handles, because the name may reach something else by the time Open follows it again.
    const auto Kind = [](HANDLE h) -> const char* {
        if (::GetFileType(h) != FILE_TYPE_DISK) return "it is a device or a pipe, not a file";
        const auto stamp = win::StampHandle(h);
        if (!stamp) return "its size and time cannot be looked at";
        return stamp->regular ? nullptr : "it is a folder, not a file";
    };
    const char* why = Kind(look);
    ::CloseHandle(look);
    if (!why) {
        if (!Open(path, failure)) return false;
        why = Kind(Native(handle_));
    }
    if (why) {
        // Does nothing when the first look already refused, as no handle is held yet.
        Close();
        failure = {why, false, true};
        return false;
    }
    return true;
}

ReadableFile ReadableFile::StandardInput()
{
    ReadableFile in;
    const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    // A process without standard input gets null and a failed call gets INVALID_HANDLE_VALUE; both
    // become null, so IsOpen is false.
    in.handle_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    in.owned_ = false;
    return in;
}

bool ReadableFile::IsOpen() const
{
    return handle_ != nullptr && Native(handle_) != INVALID_HANDLE_VALUE;
}

std::optional<FileStamp> ReadableFile::Stamp() const
{
    if (!IsOpen()) return std::nullopt;
    return win::StampHandle(Native(handle_));
}

// The limit counts only what this call appends, not what `bytes` held before. Chunks appended
// before a failure or an overrun stay in `bytes`.
ReadEnd ReadableFile::ReadRest(std::string& bytes, std::size_t limit, std::string& reason) const
{
    if (!IsOpen()) {
        reason = "there is no standard input";
        return ReadEnd::Failed;
    }
    const HANDLE h = Native(handle_);
    LARGE_INTEGER size{};
    if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileSizeEx(h, &size) &&
        static_cast<unsigned long long>(size.QuadPart) > limit)
        return ReadEnd::TooLarge;
    const std::size_t start = bytes.size();
    std::vector<char> buffer(65536);
    while (true) {
        // Never more than one byte past the limit.
        const std::size_t room = limit - (bytes.size() - start);
        // With limit 100 and 70 bytes appended, room is 30 and 31 are asked for: 31 received means
        // TooLarge, 30 are appended and the next read asks for 1 to see whether the input ends.
        // Since no more than `room` is ever appended, the subtraction above cannot wrap.
        const std::size_t want = room < buffer.size() ? room + 1 : buffer.size();
        DWORD n = 0;
        if (!::ReadFile(h, buffer.data(), static_cast<DWORD>(want), &n, nullptr)) {
            const DWORD err = ::GetLastError();
            // The writing end of a pipe was closed: the end of the input.
            if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return ReadEnd::Whole;
            reason = win::SystemMessage(err);
            return ReadEnd::Failed;
        }
        if (n == 0) return ReadEnd::Whole;
        if (n > room) return ReadEnd::TooLarge;
        bytes.append(buffer.data(), n);
    }
}

long long ReadableFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count, std::string& reason) const
{
    if (!IsOpen()) {
        reason = "the file is not open";
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // The offset rides in the OVERLAPPED record: no file position is
        // moved for another reader to find.
        OVERLAPPED at{};
        const std::uint64_t from = offset + done;
        // Offset 5000000000 splits into OffsetHigh 1 and Offset 705032704.
        at.Offset = static_cast<DWORD>(from & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(from >> 32);
        // ReadFile takes a 32-bit count, so larger requests go in pieces of at most 1 GiB; 3 GiB
        // takes at least three rounds.
        const std::size_t want = std::min<std::size_t>(count - done, 1u << 30);
        DWORD n = 0;
        if (!::ReadFile(Native(handle_), out + done, static_cast<DWORD>(want), &n, &at)) {
            const DWORD err = ::GetLastError();
            // Reading at or past the end is reported as an error here, yet it is a normal finish:
            // the caller gets the bytes so far, 0 if `offset` was already there.
            if (err == ERROR_HANDLE_EOF) break;
            reason = win::SystemMessage(err);
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return static_cast<long long>(done);
}

// Asks for attributes only, so a file can be stamped without the right to read its contents. A
// folder gets a stamp too, with `regular` false.
std::optional<FileStamp> StampAt(const std::string& path)
{
    const auto wide = win::Widen(path);
    if (!wide || wide->empty()) return std::nullopt;
    const win::Handle h(win::OpenToLookAt(*wide));
    if (!h.Valid()) return std::nullopt;
    return win::StampHandle(h.Get());
}

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    const auto stamp = StampAt(path);
    if (!stamp) return std::nullopt;
    return stamp->id;
}

std::optional<FileIdentity> IdentifyStdin()
{
    const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    // Both values mean there is no handle to ask. A console or pipe passes this test and yields
    // nothing in StampHandle.
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return std::nullopt;
    return win::IdentifyHandle(h);
}

}  // namespace fc::platform
