// Editing a table's glyphs in its own text: the include file stays the
// document. An edit rewrites the glyph's data lines with the writer's own
// encoders and, when the glyph's byte count changes, the index lines after
// it; the comments, names and layout stand as they were.
#pragma once

#include "writer/Reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// A glyph's pixels as an edit leaves them are the format's GlyphPixels (core/TableFormat.h).

// Lines of a text as the reader counts them: up to each LF, a CR before it
// dropped; a text that ends with a line end has an empty last line.
std::vector<std::string_view> TextLines(std::string_view text);

// Why the glyphs of a table read from its text cannot be edited there, or
// "" when they can: the table reads back without errors, every glyph names
// its code in its "' Code for" comment, and the header bytes and the index
// stand on lines of their own, as this program writes them.
std::string EditRefusal(const DecodedTable& table);

// The widths a glyph of the table may take: a fixed-width table's glyphs
// keep the table's width; a proportional glyph is 1 column up to the cell
// and its blank column (or, in a row-scan table, up to the maximum width
// and its blank column).
int MinGlyphWidth(const DecodedTable& table);
int MaxGlyphWidth(const DecodedTable& table);
// The columns a glyph's ink may take, from the left: the 50-pixel cell, in
// a row-scan table its maximum width. A glyph as wide as MaxGlyphWidth
// keeps its last column, the blank one after the cell, blank: the reader
// refuses ink there.
int InkColumns(const DecodedTable& table);

// `removed` lines from line `first` (0-based) replaced by `lines` (8-bit,
// without line ends).
struct LineChange {
    int first = 0;
    int removed = 0;
    std::vector<std::string> lines;
    bool operator==(const LineChange&) const = default;
};

// A glyph rewritten in its table's text: the whole text after, and the two
// places it changed, each counted in the text before, so that whoever keeps
// the table's line numbers moves them by what each place gained or lost.
struct GlyphRewrite {
    std::string text;  // CR LF line ends
    std::optional<LineChange> index;  // every index line, when the glyph's byte count changed
    LineChange data;  // the glyph's data lines
};

// The text with glyph `index` holding these pixels: its data lines written
// anew, in the table's scan, and when its byte count changed the index too,
// one entry a line, whatever lines it took before (comment lines among
// them go). Lines are read up to LF (a CR before it dropped) and written
// with CR LF. `table` must be the text's reading. Throws Error when the edit
// cannot be made: the table is one EditRefusal refuses, its lines are not
// the text's, the pixels' height is not the table's, their width one the
// table does not take, or the offsets would pass the 16-bit index.
GlyphRewrite RewriteGlyphLines(std::string_view text, const DecodedTable& table, std::size_t index,
                               const GlyphPixels& pixels);
// The same, the text alone.
std::string RewriteGlyph(std::string_view text, const DecodedTable& table, std::size_t index,
                         const GlyphPixels& pixels);

// A glyph's bytes as the table stores them, through the encoders a
// conversion uses, in the table's scan: "$06,$7E,$09,...", its width first.
std::string EncodeGlyphPixels(const GlyphPixels& glyph, const DecodedTable& table);
// How many bytes a glyph `width` columns wide takes in the table, its width
// byte included: the format's GlyphBytes in the table's scan and height.
int GlyphElements(const DecodedTable& table, int width);

// ---- edits of a glyph's pixels ----
// Columns added blank at the right, or taken away from it.
GlyphPixels WithWidth(const GlyphPixels& glyph, int width);
// Every pixel moved by (dx, dy); what leaves the box is gone, what comes in is blank.
GlyphPixels Shifted(const GlyphPixels& glyph, int dx, int dy);
GlyphPixels Cleared(const GlyphPixels& glyph);
// Another glyph's pixels in this glyph's box: with `takeWidth` (a
// proportional table) the box takes the source's width, else the source is
// cut or padded at the right to the target's.
GlyphPixels Pasted(const GlyphPixels& source, const GlyphPixels& target, bool takeWidth);

}  // namespace fc
