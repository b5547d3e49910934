// Windows only: what every Windows file of the program shares (the font
// backend's, the command line's, the output files'). Names are UTF-8 in
// std::string everywhere else and UTF-16 for the system.
#pragma once

#include "platform/File.h"

#include <optional>
#include <string>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// <windows.h> maps ReplaceFile to ReplaceFileA or ReplaceFileW, which would
// rename fc::ReplaceFile in every file that includes it.
#undef ReplaceFile

namespace fc::win {

// UTF-8 to UTF-16, or nothing when the bytes are not valid UTF-8.
std::optional<std::wstring> Widen(std::string_view utf8);
// UTF-16 to UTF-8 (a lone surrogate becomes U+FFFD).
std::string Narrow(std::wstring_view wide);

// The system's text for an error code, without the trailing line break.
std::string SystemMessage(DWORD error);

// The name to hand to CreateFileW and friends. The name as given while it
// is short; a longer one as an absolute "\\?\" name, which is not bound to
// MAX_PATH (260) characters; a long "\\server\share\..." name becomes
// "\\?\UNC\server\share\...". Device names (NUL, CON) and names that
// already are "\\?\" or "\\.\" names stay as they are.
std::wstring ApiPath(const std::wstring& path);
// The absolute form of a name (GetFullPathNameW), or the name itself when
// the system cannot make one.
std::wstring FullPath(const std::wstring& path);

// Closes the handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Takes over `h`, closing the handle held so far.
    void Reset(HANDLE h)
    {
        Close();
        h_ = h;
    }
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    // Whether CloseHandle succeeded (true for no handle).
    bool Close()
    {
        if (!Valid()) return true;
        const BOOL ok = ::CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
        return ok != 0;
    }

private:
    HANDLE h_;
};

// Opens an existing file, folder or device only to look at it: every kind of
// sharing is allowed, so that a file another program holds open is seen too.
HANDLE OpenToLookAt(const std::wstring& path);

// Volume serial number and file index of an open file; nothing for handles
// that have none (consoles, most pipes).
std::optional<platform::FileIdentity> IdentifyHandle(HANDLE h);
// Its stamp (identity, size, last write), for disk files only.
std::optional<platform::FileStamp> StampHandle(HANDLE h);

}  // namespace fc::win
