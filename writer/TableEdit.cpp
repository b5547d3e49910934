/*
 * Changes one glyph of a font table inside the text that the table was read from, and supplies the
 * pixel operations that prepare such a change. The central path checks that the table, the glyph
 * and the text fit together, encodes the pixels, and replaces the glyph's data lines and, if its
 * byte count changed, the index lines. It works on copies and reports failure by throwing, so the
 * caller's text and table stay as they were. A decoded table describes one exact text: after an
 * edit the result has to be read again before the next one.
 */
#include "writer/TableEdit.h"

#include "core/Converter.h"
#include "core/Text.h"
#include "writer/Writer.h"

#include <algorithm>

namespace fc {

std::vector<std::string_view> TextLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Only a CR that stands before an LF goes; one at the very end of a text without a final
        // LF stays part of its line.
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

namespace {

// The text's lines without their line ends, as strings to rewrite.
std::vector<std::string> Lines(std::string_view text)
{
    const std::vector<std::string_view> views = TextLines(text);
    return {views.begin(), views.end()};
}

}  // namespace

// The encoders are given the glyph's own height, not the table's, so the two must already agree;
// RewriteGlyphLines checks that before it calls.
std::string EncodeGlyphPixels(const GlyphPixels& glyph, const DecodedTable& table)
{
    GlyphBitmap bitmap;
    bitmap.SetSize(glyph.width, glyph.height);
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.Ink(x, y)) bitmap.SetInk(x, y);
    return table.rowScan ? EncodeRows(bitmap, glyph.width, glyph.height)
                         : EncodeColumns(bitmap, glyph.width, glyph.height);
}

int GlyphElements(const DecodedTable& table, int width)
{
    return GlyphBytes(table.rowScan ? Scan::Rows : Scan::Columns, table.height, width);
}

// Gives the first reason found. An empty result also guarantees at least one glyph, which the
// width limits below rely on, and a code of 0 or more for each glyph, which the index rebuild
// casts to a byte.
std::string EditRefusal(const DecodedTable& table)
{
    if (!table.Valid()) return "the table has problems: mend them in the text first";
    if (table.glyphs.empty()) return "the table has no glyph";
    for (const DecodedGlyph& g : table.glyphs)
        if (g.code < 0) return "a glyph has no \"' Code for\" comment before its data, so its lines are not known";
    if (!table.ownLayout)
        return "the header bytes and the index do not stand on lines of their own, as this program writes them";
    return "";
}

// Reads the first glyph of a fixed-width table, so such a table must not be empty.
int MinGlyphWidth(const DecodedTable& table)
{
    return table.fixedWidth ? table.glyphs.front().width : 1;
}

// In a row-scan table the second header byte is the maximum width: 20 there allows glyphs up to 21
// columns, the last one blank.
int MaxGlyphWidth(const DecodedTable& table)
{
    if (table.fixedWidth) return table.glyphs.front().width;
    return table.rowScan ? table.second + 1 : kMaxCell + 1;
}

int InkColumns(const DecodedTable& table)
{
    return table.rowScan ? std::min(table.second, kMaxCell) : kMaxCell;
}

GlyphRewrite RewriteGlyphLines(std::string_view text, const DecodedTable& table, std::size_t index,
                               const GlyphPixels& pixels)
{
    // Must come first: the width checks below take the first glyph of a fixed-width table without
    // looking whether there is one.
    if (const std::string refusal = EditRefusal(table); !refusal.empty())
        throw Error("The glyphs cannot be edited: " + refusal);
    if (index >= table.glyphs.size()) throw Error("There is no glyph " + std::to_string(index + 1) + " to edit");
    const DecodedGlyph& glyph = table.glyphs[index];
    if (pixels.height != table.height)
        throw Error("A glyph of this table is " + std::to_string(table.height) + " pixels high");
    if (pixels.width < MinGlyphWidth(table) || pixels.width > MaxGlyphWidth(table))
        throw Error(table.fixedWidth
                        ? "Every glyph of a fixed-width table is " + std::to_string(MinGlyphWidth(table)) +
                              " pixels wide"
                        : "A glyph of this table is 1 to " + std::to_string(MaxGlyphWidth(table)) + " pixels wide");
    if (static_cast<int>(pixels.pixels.size()) != pixels.width * pixels.height)
        throw Error("The glyph's pixels do not fill its box");

    std::vector<std::string> lines = Lines(text);
    // A table read from another text would rewrite lines that are not its
    // own: the index before the glyph, both inside the text.
    const int count = static_cast<int>(lines.size());
    // Passing this also keeps both replaced ranges inside the vector and apart from each other.
    if (table.indexFirstLine < 1 || table.indexFirstLine > table.indexLastLine || table.indexLastLine >= glyph.line ||
        glyph.line > glyph.lastLine || glyph.lastLine > count)
        throw Error("The table's lines are not those of its text: read the text again");

    GlyphRewrite out;
    // The glyph's lines, below the index: replaced first, so the index's
    // line numbers still hold.
    std::string data = WrapData(EncodeGlyphPixels(pixels, table));
    // The last glyph ends the table: no continuation after it.
    if (index + 1 == table.glyphs.size() && data.size() >= 2) data.resize(data.size() - 2);
    out.data = {glyph.line - 1, glyph.lastLine - glyph.line + 1, SplitCrLf(data)};

    const int elements = GlyphElements(table, pixels.width);
    // Index offsets are running sums of the byte counts, so a change moves each later glyph. With
    // three glyphs the data starts at byte 6; if the first grows from 10 to 12 bytes, the second
    // moves from 16 to 18.
    if (elements != glyph.elements) {
        std::vector<EncodedGlyph> sizes(table.glyphs.size());
        for (std::size_t k = 0; k < sizes.size(); ++k) {
            sizes[k].Code = static_cast<std::uint8_t>(table.glyphs[k].code);
            sizes[k].Width = k == index ? pixels.width : table.glyphs[k].width;
            sizes[k].DataCount = k == index ? elements : table.glyphs[k].elements;
        }
        // BuildIndex throws when an offset passes the 16-bit limit.
        out.index =
            LineChange{table.indexFirstLine - 1, table.indexLastLine - table.indexFirstLine + 1, BuildIndex(sizes)};
    }
    // From the last change up: each is counted in the lines before both.
    for (const LineChange* c : {&out.data, out.index ? &*out.index : nullptr}) {
        if (!c) continue;
        // Taken anew for each change, since the erase and insert of the previous one invalidate
        // iterators.
        const auto first = lines.begin() + c->first;
        lines.erase(first, first + c->removed);
        lines.insert(lines.begin() + c->first, c->lines.begin(), c->lines.end());
    }
    // A text that ended with a line end has an empty last line here, so joining gives it its final
    // CR LF back.
    out.text = JoinCrLf(lines);
    return out;
}

std::string RewriteGlyph(std::string_view text, const DecodedTable& table, std::size_t index, const GlyphPixels& pixels)
{
    return RewriteGlyphLines(text, table, index, pixels).text;
}

GlyphPixels WithWidth(const GlyphPixels& glyph, int width)
{
    // A negative width counts as 0 and gives a box without columns.
    GlyphPixels out(std::max(0, width), glyph.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < std::min(out.width, glyph.width); ++x) out.Set(x, y, glyph.Ink(x, y));
    return out;
}

GlyphPixels Shifted(const GlyphPixels& glyph, int dx, int dy)
{
    GlyphPixels out(glyph.width, glyph.height);
    // Ink is read from the source and set in a separate glyph, so the order of the loops does not
    // matter and no pixel moves twice.
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            if (glyph.Ink(x, y)) out.Set(x + dx, y + dy, true);
    return out;
}

GlyphPixels Cleared(const GlyphPixels& glyph)
{
    return GlyphPixels(glyph.width, glyph.height);
}

GlyphPixels Pasted(const GlyphPixels& source, const GlyphPixels& target, bool takeWidth)
{
    // Width is settled first, height after it. A source 12 wide and 16 high pasted into a box of 8
    // by 20 without takeWidth loses its 4 right columns here and gains 4 blank rows at the bottom
    // below.
    GlyphPixels out = WithWidth(source, takeWidth ? source.width : target.width);
    if (out.height == target.height) return out;
    // Tables of one height only: a source of another is cut or padded below.
    GlyphPixels fitted(out.width, target.height);
    for (int y = 0; y < std::min(out.height, fitted.height); ++y)
        for (int x = 0; x < out.width; ++x) fitted.Set(x, y, out.Ink(x, y));
    return fitted;
}

}  // namespace fc
