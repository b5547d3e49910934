// Inside the font backend: the 8-bit charsets a bitmap font's own bytes
// may be in (an X11 font's CHARSET_REGISTRY-ENCODING, a Windows .fon
// face's character set), read to Unicode, so that such a font draws the
// characters of the code page asked for rather than its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace fc::detail {

// The characters of bytes 0 to 255; 0 where the charset has none.
using CharsetTable = std::array<char32_t, 256>;

// The table of an X11 charset by its registry and encoding (compared
// without regard to case: "ISO8859" "5", "KOI8" "R"); nullptr when the
// converter has none.
const CharsetTable* X11Charset(std::string_view registry, std::string_view encoding);
// Whether an X11 charset names a font's own symbols (Adobe-FontSpecific,
// the cursor and glyph fonts): such a font is drawn by its bytes, as a
// Windows symbol font is.
bool IsFontSpecificCharset(std::string_view registry, std::string_view encoding);
// The table of a Windows character set number (0 ANSI, 204 Russian, ...);
// nullptr when the converter has none.
const CharsetTable* WindowsCharset(int charset);

// The byte of a character in a table, or -1 when the charset lacks it.
class CharsetBytes {
public:
    explicit CharsetBytes(const CharsetTable& table);
    int ByteOf(char32_t c) const;

private:
    std::array<std::pair<char32_t, std::uint8_t>, 256> sorted_{};
    int count_ = 0;
};

}  // namespace fc::detail
