// The few things every layer shares, kept at the bottom of the tree so that
// the font backend needs nothing above it: the error a person reads, the
// Win32 MulDiv rounding, and comparisons that ignore the case of ASCII letters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fc {

// Any failure the user should read: the message is shown as it stands.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// a * b / c rounded to nearest, halves away from zero, as Win32's MulDiv;
// -1 when c is 0.
inline int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const std::int64_t d = std::llabs(c);
    const std::int64_t q = (std::llabs(p) + d / 2) / d;
    const std::int64_t signedQ = (p >= 0) == (c > 0) ? q : -q;
    return static_cast<int>(std::clamp<std::int64_t>(signedQ, INT32_MIN, INT32_MAX));
}

inline char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// <0, 0 or >0 as a sorts before, with or after b, ASCII letters compared
// without regard to case (other bytes by value).
inline int CompareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

// A name or path from outside (a font's family, a file name) as a message
// shows it: in single quotes, control bytes as \xNN so that nothing reaches
// the terminal raw, and cut after `limit` bytes with "...".
inline std::string Quoted(std::string_view text, std::size_t limit = 200)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string shown = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == limit) {
            shown += "...";
            break;
        }
        const auto u = static_cast<unsigned char>(text[i]);
        if (u < 0x20 || u == 0x7F) {
            shown += "\\x";
            shown += kDigits[u >> 4];
            shown += kDigits[u & 15];
        } else {
            shown += text[i];
        }
    }
    return shown + "'";
}

} // namespace fc
