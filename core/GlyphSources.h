// Glyphs from elsewhere at codes of the table: another character of the
// table's own font (a degree sign at a code the code page gives to
// something else), a character of another font file (an icon) drawn at
// the same pixel size on the same baseline, or a picture (core/GlyphPicture.h)
// drawn pixel for pixel.
#pragma once

#include "core/font/Font.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

struct GlyphSource {
    std::uint8_t code = 0;  // the table's code, 32 to 255
    std::string file;  // the font file drawing it; empty: the table's own font
    char32_t unicode = 0;  // the character drawn
    std::string text;  // the setting as written, for messages
    // A picture instead of a character (file and unicode then unused): its
    // path, and which of the strip's equal cells, left to right, it takes.
    std::string picture;
    int cell = 0;
    int cells = 1;
    // Where it stands: by default its bottom row on the baseline (the row
    // above it), or its top row on the font's top when it is taller than
    // the font's ascent; `rise` rows higher (lower when negative) when
    // `placed`; its top row on the font's top when `top`.
    bool placed = false;
    int rise = 0;
    bool top = false;
    bool operator==(const GlyphSource&) const = default;
};

// Reads one glyph setting: "CODE=U+XXXX" (the font's own character),
// "CODE=FILE:U+XXXX" (another font file's), or a span of codes with a span
// of characters as long: "128-131=icons.ttf:U+F240-U+F243". CODE is
// decimal or "$" hex, 32 to 255; the file is everything before the last
// ":" (so "C:\fonts\x.ttf:U+41" works). A picture file, told by its
// extension (IsPictureName), draws itself: "129=battery.png", or one cell
// each of a strip cut into as many equal cells as codes, left to right:
// "128-131=icons.png". A picture may end in "@N" (its bottom row N rows
// above the baseline's row, below it when negative) or "@top" (its top row
// on the font's top): "129=battery.png@-2". Throws Error naming the text.
std::vector<GlyphSource> ParseGlyphSource(std::string_view text);

// The picture the source part of a glyph setting (after its "=") names:
// "battery.png@-2" gives the path "battery.png" and the place "@-2" (as
// written, blanks trimmed; empty when none). Nothing when it names no
// picture. The place is not checked here.
struct PictureText {
    std::string path;
    std::string place;
};
std::optional<PictureText> SplitPictureSource(std::string_view from);

// A glyph setting that draws from a file, in its three parts: the codes, the
// font file ("129=icons.ttf:U+F240") and the characters, or the picture
// ("129=battery.png@-2") and its place as written. Nothing for one of the
// table's own font, and for one the settings parser will refuse (it says
// why). The file is everything before the last ':', as ParseGlyphSource reads it.
struct GlyphSettingFile {
    std::string codes, file, characters;
    bool picture = false;
    std::string Setting() const { return codes + "=" + file + (picture ? "" : ":") + characters; }
};
std::optional<GlyphSettingFile> GlyphSettingFileOf(std::string_view setting);

// "U+00B0".
std::string CodePointName(char32_t c);

// What the include file's comment says of a glyph drawn from elsewhere:
// "from U+00B0" or "from U+F240 of icons.ttf" (the file's name without its
// folder), "from battery.png", "from cell 2 of 4 of icons.png"; 8-bit in
// the code page.
std::string GlyphSourceNote(const GlyphSource& source, int codePage);

// `base` with the sources' codes drawn from their characters: each source
// font is opened with `opener` at the base request's size and style, its
// glyph's advance taken and its baseline put on the base font's. A fresh
// font is opened for the sources of each file: a font keeps its rendered
// glyphs by code, and these codes draw other characters than the font's
// own. A picture is read whole, once a file, and cut into its cells; its
// advance is its cell's width. Throws Error, naming the setting, when a
// file is no font or lacks the character, or is no picture that can be
// read, or does not cut into the cells, or is placed above the font's top.
std::shared_ptr<CanvasFont> WithGlyphSources(std::shared_ptr<CanvasFont> base, const FontRequest& request,
                                             const std::vector<GlyphSource>& sources,
                                             const FontOpener& opener = OpenFontUncached);

}  // namespace fc
