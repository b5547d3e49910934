#include "core/Converter.h"

#include "core/Text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace fc {
namespace {

// Beyond this many pixels the extent box stems from a broken font, or from an
// em so large that no cell of 50 x 50 could come out of it; refuse it rather
// than allocate it and draw every glyph into it (a real font at the largest
// em, 1000 pixels, has a box of one to two million pixels).
constexpr std::int64_t kMaxExtentPixels = 1024 * 1024;

// Only the ink box is wanted while measuring: drawing writes no pixel, and
// the bitmap is left white for the conversion, however the pass ends.
class BoxOnly {
public:
    explicit BoxOnly(GlyphBitmap& bitmap) : bitmap_(bitmap) { bitmap_.SetBoxOnly(true); }
    ~BoxOnly() { bitmap_.SetBoxOnly(false); }
    BoxOnly(const BoxOnly&) = delete;
    BoxOnly& operator=(const BoxOnly&) = delete;

private:
    GlyphBitmap& bitmap_;
};

}  // namespace

std::string GlyphComment(std::uint8_t code)
{
    std::string comment = "'\r\n' Code for ";
    if (code == 32)
        comment += "space";
    else
        comment += static_cast<char>(code);
    comment += "\r\n'";
    return comment;
}

std::string GlyphComment(std::uint8_t code, std::string_view note)
{
    std::string comment = GlyphComment(code);
    if (!note.empty()) {
        comment += ' ';
        comment += note;
    }
    return comment;
}

void EvenDigitWidths(GlyphSet& set)
{
    std::int32_t widest = 0;
    for (const MeasuredGlyph& item : set.Items)
        if (item.Code >= '0' && item.Code <= '9') widest = std::max(widest, item.Width);
    for (MeasuredGlyph& item : set.Items)
        if (item.Code >= '0' && item.Code <= '9') item.Width = widest;
}

GlyphSet MeasureGlyphs(CanvasFont& font, const CodeSet& codes, int codePage, bool fixedWidth, GlyphBitmap& bitmap)
{
    GlyphSet set;
    // First pass: extents.
    for (int code = 32; code <= 255; ++code) {
        if (!codes[static_cast<std::size_t>(code)]) continue;
        MeasuredGlyph item;
        item.Code = static_cast<std::uint8_t>(code);
        item.Char = CodePageToUnicode(item.Code, codePage);
        const TextExtent extent = font.Extent(item.Drawn());
        int w = extent.width;
        if (!fixedWidth) w += 1;
        item.Width = w;
        item.Height = extent.height;
        set.CellWidth = std::max(set.CellWidth, item.Width);
        set.CellHeight = std::max(set.CellHeight, item.Height);
        set.Items.push_back(item);
    }
    if (!fixedWidth) set.CellWidth += 1;
    if (static_cast<std::int64_t>(set.CellWidth) * set.CellHeight > kMaxExtentPixels)
        throw Error("The font's character cell of " + std::to_string(set.CellWidth) + " x " +
                    std::to_string(set.CellHeight) + " pixels is too large to measure");

    if (set.Items.empty()) {
        set.CellWidth = set.CellHeight = 0;
        set.TopRow = 0;
        set.Outcome = MeasureOutcome::NoCharacters;
        return set;
    }

    // Second pass: ink. The glyphs are drawn at the origin of the extent box
    // with a margin on every side, so that ink above the ascent, below the
    // descent, left of the origin or right of the box is seen too: a font
    // whose ink lies inside its box measures exactly as in the box alone.
    const int extentWidth = set.CellWidth;
    const int extentHeight = set.CellHeight;
    const int margin = kMaxCell + 1;
    int maxX = 0;
    int maxY = 0;
    int shiftedMaxX = 0;  // the rightmost ink column once each glyph is moved right of its origin
    bool outside = false;  // some ink lies outside the extent box
    bool clipped = false;  // some ink reaches the margin's edge: more may lie beyond
    set.TopRow = INT32_MAX;
    bitmap.SetSize(extentWidth + 2 * margin, extentHeight + 2 * margin);
    {
        BoxOnly boxOnly(bitmap);
        for (MeasuredGlyph& item : set.Items) {
            item.Width = fixedWidth ? extentWidth - 1 : 0;
            bitmap.FillWhite();
            font.Draw(bitmap, margin, margin, item.Drawn());
            // The bitmap's ink box is exact: its top row, bottom row and right
            // column each hold a black pixel, and nothing outside it is black. So
            // it gives what a scan of every pixel of the box would.
            if (bitmap.InkLeft() <= bitmap.InkRight()) {
                const int left = bitmap.InkLeft() - margin, right = bitmap.InkRight() - margin;
                const int top = bitmap.InkTop() - margin, bottom = bitmap.InkBottom() - margin;
                if (left < 0 || top < 0 || right >= extentWidth || bottom >= extentHeight) outside = true;
                if (bitmap.InkLeft() == 0 || bitmap.InkTop() == 0 || bitmap.InkRight() == bitmap.Width() - 1 ||
                    bitmap.InkBottom() == bitmap.Height() - 1)
                    clipped = true;
                // Ink left of the origin: the glyph moves right until its
                // leftmost ink is in column 0.
                item.Shift = std::max(0, -left);
                set.TopRow = std::min(set.TopRow, top);
                maxX = std::max(maxX, right);
                maxY = std::max(maxY, bottom);
                shiftedMaxX = std::max(shiftedMaxX, right + item.Shift);
                item.Width = std::max(item.Width, right + item.Shift);
            }
            item.Width += fixedWidth ? 1 : 2;
        }
    }
    // The conversion draws into the extent box, or into the cell where the
    // cell reaches past it.
    bitmap.SetSize(extentWidth, extentHeight);

    if (set.TopRow == INT32_MAX) {
        // Not one black pixel: there is no height to speak of.
        set.TopRow = 0;
        set.CellWidth = set.CellHeight = 0;
        set.Outcome = MeasureOutcome::NoInk;
        return set;
    }
    if (outside) {
        maxX = shiftedMaxX;
        // A fixed-width table keeps one width for every glyph: the widest
        // advance, or the widest ink where a glyph reaches past it.
        if (fixedWidth) {
            int widest = extentWidth;
            for (const MeasuredGlyph& item : set.Items) widest = std::max(widest, item.Width);
            for (MeasuredGlyph& item : set.Items) item.Width = widest;
        }
        bitmap.SetSize(std::max(extentWidth, maxX + 1), std::max(extentHeight, maxY + 1 - set.TopRow));
    }

    const int h = maxY + 1 - set.TopRow;
    for (MeasuredGlyph& item : set.Items) item.Height = h;
    set.CellWidth = maxX + 1;
    set.CellHeight = h;

    bool fits = !clipped;
    if (set.CellWidth > kMaxCell) {
        set.CellWidth = kMaxCell;
        fits = false;
    }
    if (set.CellHeight > kMaxCell) {
        set.CellHeight = kMaxCell;
        fits = false;
    }
    // In fixed-width mode every glyph is as wide as the widest advance, which
    // the ink cell does not bound: a glyph wider than the table takes is
    // refused like a cell that is too large.
    if (fixedWidth)
        for (const MeasuredGlyph& item : set.Items)
            if (item.Width > kMaxCell) fits = false;
    set.Outcome = fits ? MeasureOutcome::Fits : MeasureOutcome::TooLarge;
    return set;
}

void DrawGlyph(CanvasFont& font, const GlyphSet& set, const MeasuredGlyph& item, GlyphBitmap& bitmap)
{
    bitmap.FillWhite();
    font.Draw(bitmap, item.Shift, -set.TopRow, item.Drawn());
}

namespace {

// An 8 x 8 block of pixels turned from rows into columns. In: byte r holds
// row r, column c in bit 7 - c (the bitmap's packed row). Out: byte c holds
// column c, row r in bit r (the column scan's byte). The three swaps
// transpose the block as a bit matrix (bit 8i + j to bit 8j + i), which
// leaves column c in byte 7 - c; the byte swap puts it in byte c.
std::uint64_t RowsToColumns(std::uint64_t x)
{
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAULL;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCULL;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ULL;
    x ^= t ^ (t << 28);
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(x);
#else
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped |= ((x >> (8 * i)) & 0xFF) << (8 * (7 - i));
    return swapped;
#endif
}

// The data text of a glyph: "$ww", then ",$00" for each of its bytes until
// Put writes another value; most bytes of a glyph are blank.
class DataText {
public:
    DataText(int width, std::size_t count)
    {
        AppendHexText(text_, static_cast<std::uint32_t>(width));
        head_ = text_.size();
        text_.resize(head_ + count * 4);
        char* out = text_.data() + head_;
        for (std::size_t i = 0; i < count; ++i, out += 4) std::memcpy(out, ",$00", 4);
    }
    // Byte i of the glyph (the first after the width is 0).
    void Put(std::size_t i, std::uint8_t v)
    {
        constexpr char kDigits[] = "0123456789ABCDEF";
        char* out = text_.data() + head_ + 4 * i + 2;
        out[0] = kDigits[v >> 4];
        out[1] = kDigits[v & 0xF];
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
    std::size_t head_ = 0;
};

}  // namespace

std::string EncodeRows(const GlyphBitmap& bitmap, int width, int height)
{
    // The bitmap's packed rows are the row scan's bytes already; only the
    // bits past the width (or the bitmap) are cleared. Rows outside the ink
    // box are blank.
    width = std::max(0, width);
    height = std::max(0, height);
    const int perRow = (width + 7) / 8;
    DataText text(width, static_cast<std::size_t>(height) * perRow);
    const int inside = std::min(width, bitmap.Width());  // pixels past the bitmap are white
    const int whole = inside / 8;
    const int part = inside % 8;
    const int bytes = whole + (part != 0 ? 1 : 0);
    const int firstRow = std::max(0, bitmap.InkTop());
    const int endRow = std::min({height, bitmap.Height(), bitmap.InkBottom() + 1});
    for (int y = firstRow; y < endRow; ++y) {
        const std::uint8_t* row = bitmap.RowBits(y);
        const std::size_t at = static_cast<std::size_t>(y) * perRow;
        for (int k = 0; k < bytes; ++k) {
            const auto v = static_cast<std::uint8_t>(k < whole ? row[k] : row[k] & (0xFF00u >> part));
            if (v != 0) text.Put(at + k, v);
        }
    }
    return text.Take();
}

std::string EncodeColumns(const GlyphBitmap& bitmap, int width, int cellHeight)
{
    // Each column starts a fresh byte; byte k holds rows 8k to 8k + 7 with
    // the first in bit 0, so a partial last band is aligned to bit 0 and its
    // bits past the cell's last row are 0. Eight rows by eight columns of
    // the packed bitmap turn into eight column bytes at once; blocks outside
    // the ink box are blank.
    width = std::max(0, width);
    cellHeight = std::max(0, cellHeight);
    const int bands = (cellHeight + 7) / 8;
    DataText text(width, static_cast<std::size_t>(width) * bands);
    const int inside = std::min({width, bitmap.Width(), bitmap.InkRight() + 1});  // columns past it are white
    const int rowsInside = std::min({cellHeight, bitmap.Height(), bitmap.InkBottom() + 1});  // and rows below it
    const int firstRow = std::max(0, bitmap.InkTop());
    const int firstGroup = std::max(0, bitmap.InkLeft()) / 8;
    for (int k = firstRow / 8; 8 * k < rowsInside; ++k) {
        const int fromRow = std::max(8 * k, firstRow);
        const int toRow = std::min(8 * k + 8, rowsInside);
        for (int group = firstGroup; 8 * group < inside; ++group) {
            const int columns = std::min(8, inside - 8 * group);
            std::uint64_t block = 0;
            for (int y = fromRow; y < toRow; ++y)
                block |= static_cast<std::uint64_t>(bitmap.RowBits(y)[group]) << (8 * (y - 8 * k));
            // Only the columns inside the width count.
            block &= 0x0101010101010101ULL * ((0xFF00u >> columns) & 0xFFu);
            if (block == 0) continue;
            const std::uint64_t turned = RowsToColumns(block);
            for (int c = 0; c < columns; ++c) {
                const auto v = static_cast<std::uint8_t>(turned >> (8 * c));
                if (v != 0) text.Put(static_cast<std::size_t>(8 * group + c) * bands + k, v);
            }
        }
    }
    return text.Take();
}

EncodedGlyph EncodeGlyph(const GlyphBitmap& drawn, const MeasuredGlyph& item, std::int32_t cellHeight, Scan scan)
{
    EncodedGlyph g;
    g.Code = item.Code;
    g.Width = item.Width;
    if (scan == Scan::Columns) {
        g.Data = EncodeColumns(drawn, item.Width, cellHeight);
        g.DataCount = GlyphBytes(scan, cellHeight, item.Width);
    } else {
        g.Data = EncodeRows(drawn, item.Width, item.Height);
        g.DataCount = GlyphBytes(scan, item.Height, item.Width);
    }
    return g;
}

}  // namespace fc
