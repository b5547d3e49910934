// Small text helpers shared by every layer: the program's integer conversion,
// "$"-hex numbers, trimming and the Windows code pages the output is written in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fc {

// Any failure the user should read: the message is shown as it stands.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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

// Removes every character with a code from 0 to 32 at both ends.
std::string Trim(std::string_view text);
// The same as a view into the text, without a copy.
std::string_view TrimView(std::string_view text);

// Text from a file or from the command line shown in a message, safe for a
// terminal and one line long. Bytes below 0x20, 0x7F and a backslash become
// \xNN and \\; the rest depends on what the text is:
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

// The Windows ANSI code pages: the 8-bit codes of the drawn characters and
// of the output text. Codes below 0x80 are ASCII in all of them.
inline constexpr int kDefaultCodePage = 1252;
inline constexpr std::array<int, 10> kCodePages = {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258};
bool IsCodePage(int codePage);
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
inline char32_t Cp1252ToUnicode(std::uint8_t code) { return CodePageToUnicode(code, 1252); }
inline std::uint8_t UnicodeToCp1252(char32_t cp) { return UnicodeToCodePage(cp, 1252); }
inline std::string Cp1252ToUtf8(std::string_view bytes) { return CodePageToUtf8(bytes, 1252); }
inline std::string Utf8ToCp1252(std::string_view utf8) { return Utf8ToCodePage(utf8, 1252); }

} // namespace fc
