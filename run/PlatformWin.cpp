#include "run/Platform.h"
#include "run/WinFiles.h"

#include "core/Text.h"
#include "run/OutputFile.h"

#include <climits>
#include <cstdio>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#include <vector>

namespace fc::win {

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
    const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                         FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text ? std::wstring(text, n) : std::wstring();
    if (text) ::LocalFree(text);
    // The system's sentences end in a full stop and blanks; ours do not.
    while (!message.empty() && (message.back() == L' ' || message.back() == L'\r' || message.back() == L'\n' ||
                                message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "system error " + std::to_string(error);
    return Narrow(message);
}

std::wstring FullPath(const std::wstring& path)
{
    if (path.empty()) return path;
    std::wstring full(MAX_PATH, L'\0');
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
    if (full.rfind(LR"(\\)", 0) == 0) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

HANDLE OpenToLookAt(const std::wstring& path)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened, so that it can be
    // recognised and refused.
    return ::CreateFileW(ApiPath(path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

std::optional<FileIdentity> IdentifyHandle(HANDLE h)
{
    BY_HANDLE_FILE_INFORMATION info {};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info)) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

} // namespace fc::win

namespace fc {

using win::Handle;

std::vector<std::string> CommandLineArguments(int argc, char** argv)
{
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    std::vector<std::string> args;
    // Should the system split the line differently from the C runtime, the
    // runtime's arguments are kept: their count is the one main() was given.
    if (wide && n == argc) {
        for (int i = 1; i < n; ++i) args.push_back(win::Narrow(wide[i]));
    } else if (argc > 1) {
        args.assign(argv + 1, argv + argc);
    }
    if (wide) ::LocalFree(wide);
    return args;
}

void SetBinaryStdio()
{
    // Text mode would add a CR before every LF written and end reading at
    // the first Ctrl-Z (0x1A); the include text and PNG pass through as bytes.
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::string ReadWholeFile(const std::string& path, std::size_t limit, const std::string& limitNote)
{
    const bool stdinput = path == "-";
    const std::string shown = stdinput ? std::string("standard input") : QuotePath(path);
    const auto fail = [&](const std::string& reason) { return Error("cannot read " + shown + ": " + reason); };
    const std::string tooLarge = "it is larger than " + std::to_string(limit) + " bytes" + limitNote;
    Handle own;
    HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    if (!stdinput) {
        const auto wide = win::Widen(path);
        if (!wide || wide->empty()) throw fail("not a valid file name");
        own.Reset(::CreateFileW(win::ApiPath(*wide).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!own.Valid()) throw fail(win::SystemMessage(::GetLastError()));
        h = own.Get();
    } else if (h == nullptr || h == INVALID_HANDLE_VALUE) {
        throw fail("there is no standard input");
    }
    // A file that says it is too large is refused unread; one that grows
    // while it is read still stops at the limit.
    LARGE_INTEGER size {};
    if (::GetFileType(h) == FILE_TYPE_DISK && ::GetFileSizeEx(h, &size) &&
        static_cast<unsigned long long>(size.QuadPart) > limit)
        throw fail(tooLarge);
    std::string bytes;
    std::vector<char> buffer(65536);
    while (true) {
        DWORD n = 0;
        // Never more than one byte past the limit: endless input is read
        // only as far as it takes to refuse it.
        const std::size_t room = limit - bytes.size();
        const std::size_t want = room < buffer.size() ? room + 1 : buffer.size();
        if (!::ReadFile(h, buffer.data(), static_cast<DWORD>(want), &n, nullptr)) {
            const DWORD err = ::GetLastError();
            // The writing end of a pipe was closed: the end of the input.
            if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) break;
            throw fail(win::SystemMessage(err));
        }
        if (n == 0) break;
        if (n > limit - bytes.size()) throw fail(tooLarge);
        bytes.append(buffer.data(), n);
    }
    return bytes;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path)
{
    const auto wide = win::Widen(path);
    if (!wide || wide->empty()) return std::nullopt;
    const Handle h(win::OpenToLookAt(*wide));
    if (!h.Valid()) return std::nullopt;
    return win::IdentifyHandle(h.Get());
}

std::optional<FileIdentity> IdentifyStdin()
{
    const HANDLE h = ::GetStdHandle(STD_INPUT_HANDLE);
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return std::nullopt;
    return win::IdentifyHandle(h);
}

bool SameOutputTarget(const std::string& a, const std::string& b)
{
    if (IsSameFile(a, b)) return true;
    const auto wa = win::Widen(a), wb = win::Widen(b);
    if (!wa || !wb || wa->empty() || wb->empty()) return false;
    // A file yet to be made: the same name (case aside) in the same folder,
    // the folder known by its identity where it exists ("out" and ".\OUT"),
    // else by its full name.
    const std::wstring fa = win::FullPath(*wa), fb = win::FullPath(*wb);
    const std::size_t sa = fa.find_last_of(L"\\/"), sb = fb.find_last_of(L"\\/");
    if (sa == std::wstring::npos || sb == std::wstring::npos) return false;
    const auto sameText = [](std::wstring_view x, std::wstring_view y) {
        return ::CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(), static_cast<int>(y.size()),
                                      TRUE) == CSTR_EQUAL;
    };
    if (!sameText(std::wstring_view(fa).substr(sa + 1), std::wstring_view(fb).substr(sb + 1))) return false;
    const std::wstring da = fa.substr(0, sa + 1), db = fb.substr(0, sb + 1);
    const Handle ha(win::OpenToLookAt(da)), hb(win::OpenToLookAt(db));
    if (ha.Valid() && hb.Valid()) {
        const auto ia = win::IdentifyHandle(ha.Get()), ib = win::IdentifyHandle(hb.Get());
        if (ia && ib) return *ia == *ib;
    }
    return sameText(da, db);
}

} // namespace fc
