// The converter's core as values: the glyph set of a font and range
// (MeasureGlyphs), and each glyph's bytes in the table's scan (EncodeGlyph).
// No state lives here between calls; the run keeps what a conversion needs.
#pragma once

#include "core/TableFormat.h"
#include "core/font/Font.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// The table's first line: "Dim Name As Code = ..." or "Name: Cdata ...".
enum class TableForm { Code, Cdata };
// The scan (Scan), kMaxCell and the bytes a glyph takes are the table format's (core/TableFormat.h).

// The settings of the table besides the font and the range.
struct Options {
    TableForm form = TableForm::Code;
    Scan scan = Scan::Columns;
    bool fixedWidth = false;  // every glyph as wide as the widest advance
    bool tabularDigits = false;  // 0 to 9 as wide as the widest of them (a counter keeps its place)
    bool invert = false;  // every pixel of each glyph's encoded cell flipped (a highlighted line)
    bool operator==(const Options&) const = default;
};

// One character of the glyph set, as measured.
struct MeasuredGlyph {
    std::uint8_t Code = 0;
    char32_t Char = 0;  // the character of Code in the code page
    std::int32_t Width = 0;  // encoded pixel columns
    std::int32_t Height = 0;  // pixel rows; the unclipped height when the cell was clipped
    FontChar Drawn() const { return {Code, Char}; }
};

// How a measurement ended. Only Fits lets a run start.
enum class MeasureOutcome {
    Fits,  // the cell is at most 50 x 50
    TooLarge,  // clipped to 50: the table cannot hold it
    NoCharacters,  // the range selects no code
    NoInk,  // no glyph of the set has a single black pixel
};

// The glyph set of one font and range, and the common cell every glyph is
// encoded in: rows above TopRow and below the lowest ink row of the whole
// set are dropped from every glyph.
struct GlyphSet {
    std::vector<MeasuredGlyph> Items;  // ascending codes
    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    std::int32_t TopRow = 0;
    MeasureOutcome Outcome = MeasureOutcome::NoCharacters;
    bool SizeOk() const { return Outcome == MeasureOutcome::Fits; }
};

// Which codes the range selects and the character each stands for.
using CodeSet = std::array<bool, 256>;

// Builds the glyph set of the selected codes 32 to 255 in the font: every
// glyph's advance, then its ink, drawn into `bitmap` (resized and left
// white). Throws Error when the font's character cell is too large to draw
// at all; a set that does not fit the table comes back with its outcome.
GlyphSet MeasureGlyphs(CanvasFont& font, const CodeSet& codes, int codePage, bool fixedWidth, GlyphBitmap& bitmap);

// Draws a glyph of the set into the bitmap (the measurement's size) shifted
// up by the top row, so that bitmap row 0 is the cell's top row.
void DrawGlyph(CanvasFont& font, const GlyphSet& set, const MeasuredGlyph& item, GlyphBitmap& bitmap);

// A glyph's bytes as the table writes them.
struct EncodedGlyph {
    std::uint8_t Code = 0;
    std::int32_t Width = 0;
    std::string Data;  // "$ww,$..": the width element, then the bytes
    std::int32_t DataCount = 0;  // elements of Data
    std::string Source;  // a glyph drawn from elsewhere: its comment's note ("from U+00B0"); else ""
};

// The bytes of the glyph drawn in the bitmap, in the scan given: a pure
// function of the pixels.
EncodedGlyph EncodeGlyph(const GlyphBitmap& drawn, const MeasuredGlyph& item, std::int32_t cellHeight, Scan scan);

// Column scan of `width` columns and `cellHeight` rows of the bitmap: the
// data string ("$ww,$..") with the top row of each 8-row band in bit 0.
std::string EncodeColumns(const GlyphBitmap& bitmap, int width, int cellHeight);
// Row scan of the same pixels: "$ww" and, for each of `height` rows, the
// row's pixels packed from the left, leftmost in bit 7, low bits past the
// width 0.
std::string EncodeRows(const GlyphBitmap& bitmap, int width, int height);

// The comment written before a glyph's data: "'", "' Code for c", "'".
std::string GlyphComment(std::uint8_t code);
// The same with the last line naming where the glyph was drawn from
// ("' from U+F240 of icons.ttf"); a comment line the reader passes over.
std::string GlyphComment(std::uint8_t code, std::string_view note);

// Gives the digits 0 to 9 of the set the width of the widest of them; every
// other glyph keeps its own. A fixed-width set is left as it is.
void EvenDigitWidths(GlyphSet& set);

}  // namespace fc
