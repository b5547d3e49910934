#include "core/Converter.h"

#include "core/Text.h"

#include <algorithm>
#include <array>
#include <bit>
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

} // namespace

std::string GlyphComment(std::uint8_t code)
{
    std::string middle = code == 32 ? "' Code for space" : "' Code for " + std::string(1, static_cast<char>(code));
    return "'\r\n" + middle + "\r\n'";
}

GlyphSet MeasureGlyphs(CanvasFont& font, const CodeSet& codes, int codePage, bool fixedWidth, GlyphBitmap& bitmap)
{
    GlyphSet set;
    // First pass: extents.
    for (int code = 32; code <= 255; ++code) {
        if (!codes[static_cast<std::size_t>(code)]) continue;
        TItem item;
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

    // Second pass: ink, inside the extent box.
    int maxX = 0;
    int maxY = 0;
    set.TopRow = INT32_MAX;
    bitmap.SetSize(set.CellWidth, set.CellHeight);
    {
        BoxOnly boxOnly(bitmap);
        for (TItem& item : set.Items) {
            item.Width = fixedWidth ? set.CellWidth - 1 : 0;
            bitmap.FillWhite();
            font.Draw(bitmap, 0, 0, item.Drawn());
            // The bitmap's ink box is exact: its top row, bottom row and right
            // column each hold a black pixel, and nothing outside it is black. So
            // it gives what a scan of every pixel of the box would.
            if (bitmap.InkLeft() <= bitmap.InkRight()) {
                set.TopRow = std::min(set.TopRow, bitmap.InkTop());
                maxX = std::max(maxX, bitmap.InkRight());
                maxY = std::max(maxY, bitmap.InkBottom());
                item.Width = std::max(item.Width, bitmap.InkRight());
            }
            item.Width += fixedWidth ? 1 : 2;
        }
    }

    if (set.TopRow == INT32_MAX) {
        // Not one black pixel: there is no height to speak of.
        set.TopRow = 0;
        set.CellWidth = set.CellHeight = 0;
        set.Outcome = MeasureOutcome::NoInk;
        return set;
    }

    const int h = maxY + 1 - set.TopRow;
    for (TItem& item : set.Items) item.Height = h;
    set.CellWidth = maxX + 1;
    set.CellHeight = h;

    bool fits = true;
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
        for (const TItem& item : set.Items)
            if (item.Width > kMaxCell) fits = false;
    set.Outcome = fits ? MeasureOutcome::Fits : MeasureOutcome::TooLarge;
    return set;
}

void DrawGlyph(CanvasFont& font, const GlyphSet& set, const TItem& item, GlyphBitmap& bitmap)
{
    bitmap.FillWhite();
    font.Draw(bitmap, 0, -set.TopRow, item.Drawn());
}

namespace {

// Packs eight pixels (bytes of 0 or 1) into one byte, the first in bit 7.
// The multiplier moves byte i of the little-endian word to bit 63 - i with
// no carries between the terms.
std::uint8_t PackEight(const std::uint8_t* pixels)
{
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, pixels, 8);
    } else {
        for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(pixels[i]) << (8 * i);
    }
    return static_cast<std::uint8_t>((word * 0x8040201008040201ULL) >> 56);
}

// "$ww" followed by ",$xx" for every byte, written into a string sized once.
std::string DataString(int width, const std::uint8_t* bytes, std::size_t count)
{
    // ",$00" to ",$FF", four characters each.
    static const std::array<std::array<char, 4>, 256> kElements = [] {
        std::array<std::array<char, 4>, 256> table{};
        for (int v = 0; v < 256; ++v) {
            table[static_cast<std::size_t>(v)][0] = ',';
            PutHexByte(table[static_cast<std::size_t>(v)].data() + 1, static_cast<std::uint8_t>(v));
        }
        return table;
    }();
    std::string s;
    AppendHexText(s, static_cast<std::uint32_t>(width));
    const std::size_t head = s.size();
    s.resize(head + count * 4);
    char* out = s.data() + head;
    for (std::size_t i = 0; i < count; ++i, out += 4) std::memcpy(out, kElements[bytes[i]].data(), 4);
    return s;
}

} // namespace

std::string EncodeRows(const GlyphBitmap& bitmap, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    const int perRow = (width + 7) / 8;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(height) * perRow, 0);
    const int inside = std::min(width, bitmap.Width());  // pixels past the bitmap are white
    for (int y = 0; y < std::min(height, bitmap.Height()); ++y) {
        const std::uint8_t* row = bitmap.Row(y);
        std::uint8_t* out = bytes.data() + static_cast<std::size_t>(y) * perRow;
        int x = 0;
        for (; x + 8 <= inside; x += 8) out[x / 8] = PackEight(row + x);
        for (; x < inside; ++x) out[x / 8] |= static_cast<std::uint8_t>(row[x] << (7 - x % 8));
    }
    return DataString(width, bytes.data(), bytes.size());
}

std::string EncodeColumns(const GlyphBitmap& bitmap, int width, int cellHeight)
{
    // Each column starts a fresh byte; byte k holds rows 8k to 8k + 7 with
    // the first in bit 0, so a partial last band is aligned to bit 0 and its
    // bits past the cell's last row are 0. Scanned row by row, which reads
    // the bitmap in memory order and sets the same bits as shifting each
    // column's pixels in from the top.
    width = std::max(0, width);
    cellHeight = std::max(0, cellHeight);
    const int bands = (cellHeight + 7) / 8;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * bands, 0);
    const int inside = std::min(width, bitmap.Width());
    const int rowsInside = std::min(cellHeight, bitmap.Height());
    // Rows below the bitmap (or the cell) read as a blank row.
    const std::vector<std::uint8_t> blank(static_cast<std::size_t>(std::max(0, inside)), 0);
    for (int k = 0; k < bands; ++k) {
        const std::uint8_t* r[8];
        for (int i = 0; i < 8; ++i) r[i] = 8 * k + i < rowsInside ? bitmap.Row(8 * k + i) : blank.data();
        std::uint8_t* out = bytes.data() + k;
        for (int x = 0; x < inside; ++x)
            out[static_cast<std::size_t>(x) * bands] = static_cast<std::uint8_t>(
                r[0][x] | r[1][x] << 1 | r[2][x] << 2 | r[3][x] << 3 | r[4][x] << 4 | r[5][x] << 5 |
                r[6][x] << 6 | r[7][x] << 7);
    }
    return DataString(width, bytes.data(), bytes.size());
}

EncodedGlyph EncodeGlyph(const GlyphBitmap& drawn, const TItem& item, std::int32_t cellHeight, Scan scan)
{
    EncodedGlyph g;
    g.Code = item.Code;
    g.Width = item.Width;
    const int width = std::max(0, item.Width);
    if (scan == Scan::Columns) {
        g.Data = EncodeColumns(drawn, item.Width, cellHeight);
        g.DataCount = 1 + width * ((std::max(0, cellHeight) + 7) / 8);
    } else {
        g.Data = EncodeRows(drawn, item.Width, item.Height);
        g.DataCount = 1 + std::max(0, item.Height) * ((width + 7) / 8);
    }
    return g;
}

} // namespace fc
