// Glyphs from elsewhere at codes of the table: another character of the
// table's own font (a degree sign at a code the code page gives to
// something else), or a character of another font file (an icon) drawn at
// the same pixel size on the same baseline.
#pragma once

#include "core/font/Font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

struct GlyphSource {
    std::uint8_t code = 0;  // the table's code, 32 to 255
    std::string file;  // the font file drawing it; empty: the table's own font
    char32_t unicode = 0;  // the character drawn
    std::string text;  // the setting as written, for messages
    bool operator==(const GlyphSource&) const = default;
};

// Reads one glyph setting: "CODE=U+XXXX" (the font's own character),
// "CODE=FILE:U+XXXX" (another font file's), or a span of codes with a span
// of characters as long: "128-131=icons.ttf:U+F240-U+F243". CODE is
// decimal or "$" hex, 32 to 255; the file is everything before the last
// ":" (so "C:\fonts\x.ttf:U+41" works). Throws Error naming the text.
std::vector<GlyphSource> ParseGlyphSource(std::string_view text);

// "U+00B0".
std::string CodePointName(char32_t c);

// What the include file's comment says of a glyph drawn from elsewhere:
// "from U+00B0" or "from U+F240 of icons.ttf" (the file's name without its
// folder), 8-bit in the code page.
std::string GlyphSourceNote(const GlyphSource& source, int codePage);

// `base` with the sources' codes drawn from their characters: each source
// font is opened with `opener` at the base request's size and style, its
// glyph's advance taken and its baseline put on the base font's. A fresh
// font is opened for the sources of each file: a font keeps its rendered
// glyphs by code, and these codes draw other characters than the font's
// own. Throws Error, naming the setting, when a file is no font or lacks
// the character.
std::shared_ptr<CanvasFont> WithGlyphSources(std::shared_ptr<CanvasFont> base, const FontRequest& request,
                                             const std::vector<GlyphSource>& sources,
                                             const FontOpener& opener = OpenFontUncached);

}  // namespace fc
