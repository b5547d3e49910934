// The command line's side of the platform on Windows.
#include "run/Platform.h"
#include "platform/Windows.h"

#include <cstdio>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
#include <vector>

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

}  // namespace fc
