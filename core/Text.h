// Small text helpers shared by every layer: the program's integer conversion,
// "$"-hex numbers, trimming, strict UTF-8, the names a table may carry, and
// the Windows code pages the output is written in.
#pragma once

#include "core/font/Basics.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fc {

// The integer conversion failed; the message is "'<text>' is not a valid integer value".
class ConvertError : public Error {
public:
    using Error::Error;
};

// Leading blanks (code 32 only) are skipped; then either an optionally signed
// decimal number or "$", "x", "X", "0x", "0X" and up to eight significant hex
// digits read as unsigned 32-bit and stored signed ($FFFFFFFF is -1). Nothing
// may follow. Throws ConvertError otherwise.
std::int32_t StrToInt(std::string_view text);
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// Upper-case hex digits of v as unsigned 32-bit, at least two, never shortened.
std::string Hex2(std::uint32_t v);
// "$" + Hex2(v).
std::string HexText(std::uint32_t v);
// Writes "$" + two hex digits of a byte at out (three characters).
inline char* PutHexByte(char* out, std::uint8_t v)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = '$';
    out[1] = kDigits[v >> 4];
    out[2] = kDigits[v & 0xF];
    return out + 3;
}

// Appends "$" + Hex2(v) without building temporaries (the encoders' hot path).
inline void AppendHexText(std::string& out, std::uint32_t v)
{
    if (v <= 0xFF) {
        char text[3];
        PutHexByte(text, static_cast<std::uint8_t>(v));
        out.append(text, 3);
        return;
    }
    out += '$';
    out += Hex2(v);
}

// The value of a hexadecimal digit of either case, or -1; a table, since
// the reader asks for every digit of a table's elements.
inline constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
    std::array<std::int8_t, 256> t{};
    for (auto& v : t) v = -1;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] = static_cast<std::int8_t>(c - 'A' + 10);
    return t;
}();
inline int HexDigit(char c)
{
    return kHexDigitValues[static_cast<unsigned char>(c)];
}

// Removes every character with a code from 0 to 32 at both ends.
std::string Trim(std::string_view text);
// The same as a view into the text, without a copy.
std::string_view TrimView(std::string_view text);

// The characters of UTF-8 text, decoded strictly: an over-long form, a
// surrogate, a code point beyond U+10FFFF or any byte that does not belong
// to a whole character becomes U+FFFD, one for each byte it spans. So no
// spelling of CR, LF or NUL but the plain byte decodes to one.
std::u32string DecodeUtf8(std::string_view utf8);
// Appends a code point (U+10FFFF at most) as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// A count with a comma between thousands: "1,718".
std::string GroupedNumber(std::size_t n);
inline constexpr char32_t kReplacementChar = 0xFFFD;

// The part of a table's names a font name gives: spaces removed, every
// character that cannot stand in a BASIC identifier (anything but the
// ASCII letters, digits and "_") made "_", and a "_" before a leading digit.
// "Courier New" gives CourierNew, "O'Reilly Sans" O_ReillySans, "3D Labels"
// _3DLabels. The name is UTF-8, decoded strictly.
std::string IdentifierText(std::string_view utf8Name);

// The Windows ANSI code pages: the 8-bit codes of the drawn characters and
// of the output text. Codes below 0x80 are ASCII in all of them.
inline constexpr int kDefaultCodePage = 1252;
inline constexpr std::array<int, 10> kCodePages = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
bool IsCodePage(int codePage);
// The script a code page serves, as the desktop program's menu and the page
// name it: "Cyrillic" for 1251; empty for a number that is no code page here.
std::string_view CodePageScript(int codePage);
// "874, 1250, 1251, ..., 1258" for messages.
std::string CodePageList();

// The character of a code in the code page; a code the code page leaves
// undefined (and any code of an unknown code page) stands for the code point
// of the same number, as GDI draws it.
char32_t CodePageToUnicode(std::uint8_t code, int codePage = kDefaultCodePage);
// The reverse; characters outside the code page become '?'.
std::uint8_t UnicodeToCodePage(char32_t cp, int codePage = kDefaultCodePage);
std::string CodePageToUtf8(std::string_view bytes, int codePage = kDefaultCodePage);
std::string Utf8ToCodePage(std::string_view utf8, int codePage = kDefaultCodePage);

// Windows-1252, the default code page.
inline char32_t Cp1252ToUnicode(std::uint8_t code)
{
    return CodePageToUnicode(code, 1252);
}
inline std::uint8_t UnicodeToCp1252(char32_t cp)
{
    return UnicodeToCodePage(cp, 1252);
}
inline std::string Cp1252ToUtf8(std::string_view bytes)
{
    return CodePageToUtf8(bytes, 1252);
}
inline std::string Utf8ToCp1252(std::string_view utf8)
{
    return Utf8ToCodePage(utf8, 1252);
}

}  // namespace fc
