// The few things every layer shares, kept at the bottom of the tree so that
// the font backend needs nothing above it: the error a person reads, the
// Win32 MulDiv rounding, comparisons that ignore the case of ASCII letters,
// strict UTF-8 and the escaping every message applies to outside text.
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

// Text from a file or from the command line shown in a message, safe for a
// terminal and one line long. Bytes below 0x20, 0x7F and a backslash become
// \xNN and \\ (on Windows a backslash in Utf8 text, the separator of its
// paths, stays single); the rest depends on what the text is:
// - EightBit (a code page, as include files are): 0x80-0x9F become \xNN too.
//   They are C1 control codes to an 8-bit terminal (0x9B starts a sequence
//   as ESC [ does), and with them gone no raw bytes can form a UTF-8
//   control or direction mark on a UTF-8 terminal; 0xA0-0xFF are letters.
// - Utf8 (file names): a well-formed UTF-8 character stays as it is, except
//   the C1 controls and the marks that reorder a line (U+200E, U+200F,
//   U+202A-U+202E, U+2066-U+2069, U+061C), whose bytes become \xNN, as
//   does every byte that is not part of a well-formed character.
// After `limit` characters of the text the rest is cut and "..." follows.
enum class TextKind { EightBit, Utf8 };
std::string VisibleText(std::string_view text, std::size_t limit = std::string_view::npos,
                        TextKind kind = TextKind::EightBit);
// VisibleText in single quotes, cut after 60 characters by default:
// 'Dim X As\x1B[2J'  or  '$FF,$FF,...'...  (the "..." outside the quotes).
std::string QuoteExcerpt(std::string_view text, std::size_t limit = 60, TextKind kind = TextKind::EightBit);

// A name or path from outside (a font's family, a file name, a typed text)
// as a message shows it: QuoteExcerpt of UTF-8 text, cut after `limit`.
inline std::string Quoted(std::string_view text, std::size_t limit = 200)
{
    return QuoteExcerpt(text, limit, TextKind::Utf8);
}

// The length of the well-formed UTF-8 character at the start of `s` and its
// code point, or 0 when the first byte does not start one: over-long forms,
// surrogates and code points past U+10FFFF are not characters.
std::size_t Utf8Character(std::string_view s, char32_t& cp);

}  // namespace fc
