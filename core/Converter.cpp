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

// Restores the cursor however the measurement ends.
class BusyScope {
public:
    explicit BusyScope(ConverterView* view) : view_(view) { if (view_) view_->SetBusy(true); }
    ~BusyScope() { if (view_) view_->SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    ConverterView* view_;
};

} // namespace

const char* MarkText(Mark mark)
{
    switch (mark) {
    case Mark::Unscanned: return "..";
    case Mark::Ink: return "@";
    case Mark::Empty: break;
    }
    return "";
}

Mark PreviewMap::At(int col, int row) const
{
    if (col < 0 || row < 0 || col >= stride_ || row >= storedRows_) return Mark::Empty;
    return marks_[static_cast<std::size_t>(row) * stride_ + col];
}

void PreviewMap::Grow(int col, int row, Mark mark)
{
    if (col < 0 || row < 0) return;
    {
        const int newStride = std::max(stride_, col + 1);
        const int newRows = std::max(storedRows_, row + 1);
        std::vector<Mark> grown(static_cast<std::size_t>(newStride) * newRows, Mark::Empty);
        for (int r = 0; r < storedRows_; ++r)
            std::copy_n(marks_.begin() + static_cast<std::ptrdiff_t>(r) * stride_, stride_,
                        grown.begin() + static_cast<std::ptrdiff_t>(r) * newStride);
        marks_ = std::move(grown);
        stride_ = newStride;
        storedRows_ = newRows;
    }
    marks_[static_cast<std::size_t>(row) * stride_ + col] = mark;
}

void PreviewMap::Reserve(int cols, int rows)
{
    if (cols > 0 && rows > 0 && (cols > stride_ || rows > storedRows_))
        Grow(cols - 1, rows - 1, At(cols - 1, rows - 1));
}

void PreviewMap::Fill(int cols, int rows, Mark mark)
{
    if (cols <= 0 || rows <= 0) return;
    Reserve(cols, rows);
    for (int r = 0; r < rows; ++r)
        std::fill_n(marks_.begin() + static_cast<std::ptrdiff_t>(r) * stride_, cols, mark);
}

std::string GlyphComment(std::uint8_t code)
{
    std::string middle = code == 32 ? "' Code for space" : "' Code for " + std::string(1, static_cast<char>(code));
    return "'\r\n" + middle + "\r\n'";
}

Converter::Converter(ConverterView* view, FontOpener opener)
    : view_(view), opener_(std::move(opener))
{
    ResetBitmap();
}

void Converter::SetFontSize(int points)
{
    const int ppem = PixelsPerEm(points, Font.dpi);
    if (points < 1)
        throw Error("Font size " + std::to_string(points) + " is not a size: it must be at least 1 point");
    if (ppem < 1 || ppem > kMaxPixelsPerEm)
        throw Error("Font size " + std::to_string(points) + " points is out of range: at " +
                    std::to_string(Font.dpi) + " dpi its em is " + std::to_string(ppem) +
                    " pixels, and it must be 1 to " + std::to_string(kMaxPixelsPerEm));
    Font.points = points;
}

std::string Converter::CanvasFontName() const
{
    if (Font.file.empty()) return Font.name;
    if (font_ && fontRequest_.file == Font.file) return font_->Name();
    return Font.file;
}

void Converter::ResetBitmap()
{
    bitmap_.SetSize(200, 100);
    CellHeight = 0;
    CellWidth = 0;
}

void Converter::ClearGrid()
{
    Preview.Fill(Preview.Cols(), Preview.Rows(), Mark::Empty);
    if (view_) view_->PreviewChanged();
}

void Converter::Status(const std::string& message)
{
    if (view_) view_->ShowStatus(message);
}

std::shared_ptr<CanvasFont> Converter::Open()
{
    if (!font_ || !(fontRequest_ == Font)) {
        auto font = opener_(Font);
        if (!font) throw Error("The font could not be opened");
        font_ = std::move(font);
        fontRequest_ = Font;
    }
    return font_;
}

MeasureOutcome Converter::MeasureGlyphs()
{
    BusyScope busy(view_);
    Status("Working...");
    if (view_) {
        view_->PaintPending();
        view_->PaintPending();
    }

    // Opening may fail (missing file, no such strike): do it before anything changes.
    const std::shared_ptr<CanvasFont> font = Open();

    // First pass: extents. Collected aside so a refused box leaves the old set.
    std::vector<TItem> items;
    std::int32_t cellWidth = 0;
    std::int32_t cellHeight = 0;
    const std::array<bool, 256> selected = RangeCodes(RangeText);
    for (int code = 32; code <= 255; ++code) {
        if (!selected[static_cast<std::size_t>(code)]) continue;
        const TextExtent extent = font->Extent(static_cast<std::uint8_t>(code));
        TItem item;
        item.Code = static_cast<std::uint8_t>(code);
        item.Comment = GlyphComment(item.Code);
        int w = extent.width;
        if (Opt.FixedWidth == 0) w += 1;
        item.Width = w;
        item.Height = extent.height;
        cellWidth = std::max(cellWidth, item.Width);
        cellHeight = std::max(cellHeight, item.Height);
        items.push_back(std::move(item));
    }
    if (Opt.FixedWidth == 0) cellWidth += 1;
    if (static_cast<std::int64_t>(cellWidth) * cellHeight > kMaxExtentPixels)
        throw Error("The font's character cell of " + std::to_string(cellWidth) + " x " +
                    std::to_string(cellHeight) + " pixels is too large to measure");

    ClearItems();
    Items = std::move(items);
    CellWidth = cellWidth;
    CellHeight = cellHeight;

    auto finish = [&](MeasureOutcome outcome) {
        Preview.SetVisibleSize(CellWidth, CellHeight);
        if (view_) view_->PreviewResized(CellWidth, CellHeight);
        Preview.Fill(CellWidth, CellHeight, Mark::Unscanned);
        if (view_) view_->PreviewChanged();
        LastMeasure = outcome;
        SizeOk = outcome == MeasureOutcome::Fits;
        return outcome;
    };

    if (Items.empty()) {
        CellWidth = CellHeight = 0;
        TopRow = 0;
        return finish(MeasureOutcome::NoCharacters);
    }

    // Second pass: ink, inside the extent box.
    int maxX = 0;
    int maxY = 0;
    TopRow = INT32_MAX;
    bitmap_.SetSize(CellWidth, CellHeight);
    // Only the ink box is wanted here: drawing writes no pixel, and the
    // bitmap is left white for the conversion, however the pass ends.
    struct BoxOnly {
        GlyphBitmap& bitmap;
        explicit BoxOnly(GlyphBitmap& b) : bitmap(b) { bitmap.SetBoxOnly(true); }
        ~BoxOnly() { bitmap.SetBoxOnly(false); }
        BoxOnly(const BoxOnly&) = delete;
        BoxOnly& operator=(const BoxOnly&) = delete;
    } boxOnly(bitmap_);
    for (TItem& item : Items) {
        item.Width = Opt.FixedWidth == 1 ? CellWidth - 1 : 0;
        bitmap_.FillWhite();
        font->Draw(bitmap_, 0, 0, item.Code);
        // The bitmap's ink box is exact: its top row, bottom row and right
        // column each hold a black pixel, and nothing outside it is black. So
        // it gives what a scan of every pixel of the box would.
        if (bitmap_.InkLeft() <= bitmap_.InkRight()) {
            TopRow = std::min(TopRow, bitmap_.InkTop());
            maxX = std::max(maxX, bitmap_.InkRight());
            maxY = std::max(maxY, bitmap_.InkBottom());
            item.Width = std::max(item.Width, bitmap_.InkRight());
        }
        item.Width += Opt.FixedWidth == 1 ? 1 : 2;
    }

    if (TopRow == INT32_MAX) {
        // Not one black pixel: there is no height to speak of.
        TopRow = 0;
        CellWidth = CellHeight = 0;
        return finish(MeasureOutcome::NoInk);
    }

    const int h = maxY + 1 - TopRow;
    for (TItem& item : Items) item.Height = h;
    CellWidth = maxX + 1;
    CellHeight = h;

    bool fits = true;
    if (CellWidth > kMaxCell) {
        CellWidth = kMaxCell;
        fits = false;
    }
    if (CellHeight > kMaxCell) {
        CellHeight = kMaxCell;
        fits = false;
    }
    // In fixed-width mode every glyph is as wide as the widest advance, which
    // the ink cell does not bound: a glyph wider than the table takes is
    // refused like a cell that is too large.
    if (Opt.FixedWidth == 1)
        for (const TItem& item : Items)
            if (item.Width > kMaxCell) fits = false;
    return finish(fits ? MeasureOutcome::Fits : MeasureOutcome::TooLarge);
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

std::string EncodeColumns(const GlyphBitmap& bitmap, int width, int cellHeight, PreviewMap* preview)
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
    if (preview) preview->Reserve(width, cellHeight);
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
    for (int y = 0; preview && y < cellHeight; ++y) {
        const std::uint8_t* row = y < bitmap.Height() ? bitmap.Row(y) : nullptr;
        const int inked = row ? inside : 0;
        Mark* marks = &preview->Cell(0, y);
        static_assert(static_cast<int>(Mark::Empty) == 0 && static_cast<int>(Mark::Ink) == 1);
        if (inked > 0) std::memcpy(marks, row, static_cast<std::size_t>(inked));
        std::fill(marks + inked, marks + width, Mark::Empty);
    }
    return DataString(width, bytes.data(), bytes.size());
}

void Converter::ConvertNextGlyph()
{
    if (CurrentIndex < 0 || CurrentIndex >= static_cast<std::int32_t>(Items.size()))
        throw Error("There is no glyph left to convert");
    TItem& g = Items[static_cast<std::size_t>(CurrentIndex)];

    if (view_)
        Status("Converting - character $" + Hex2(g.Code) + " (" + std::to_string(CurrentIndex + 1) + " of " +
               std::to_string(Items.size()) + ")");

    const std::shared_ptr<CanvasFont> font = Open();
    bitmap_.FillWhite();
    font->Draw(bitmap_, 0, -TopRow, g.Code);

    if (WrittenScanOnly && Opt.ScanAlongX == 1 && g.Height == CellHeight) {
        g.ColumnData.clear();
        g.ColumnDataCount = 0;
        g.RowData = EncodeRows(bitmap_, g.Width, g.Height);
        g.RowDataCount = 1 + std::max(0, g.Height) * ((std::max(0, g.Width) + 7) / 8);
        ++CurrentIndex;
        if (view_) view_->PreviewChanged();
        return;
    }
    PreviewMap* preview = WrittenScanOnly ? nullptr : &Preview;
    if (preview) preview->Fill(CellWidth, CellHeight, Mark::Unscanned);
    std::string columns = EncodeColumns(bitmap_, g.Width, CellHeight, preview);
    if (g.Height == CellHeight) {
        // The usual case: the column data holds exactly the bitmap's first
        // CellHeight rows, so the rows can be packed from the bitmap itself,
        // with the same result as unpacking and transposing the column bytes.
        g.ColumnDataCount = 1 + std::max(0, g.Width) * ((CellHeight + 7) / 8);
        g.ColumnData = std::move(columns);
        if (WrittenScanOnly && Opt.ScanAlongX == 0) {
            g.RowData.clear();
            g.RowDataCount = 0;
        } else {
            g.RowData = EncodeRows(bitmap_, g.Width, g.Height);
            g.RowDataCount = 1 + std::max(0, g.Height) * ((std::max(0, g.Width) + 7) / 8);
        }
    } else {
        SetColumnData(g, std::move(columns));
    }
    ++CurrentIndex;
    if (view_) view_->PreviewChanged();
}

void Converter::SetColumnData(TItem& item, std::string data)
{
    item.ColumnData = std::move(data);
    item.ColumnDataCount = static_cast<std::int32_t>(CommaTextSplit(item.ColumnData).size());
    BuildRowData(item);
}

void Converter::BuildRowData(TItem& item)
{
    const std::vector<std::string> elements = CommaTextSplit(item.ColumnData);
    if (elements.empty()) return;

    // Unpack the column bytes (every element after the width) into pixels,
    // least significant bit (top row) first.
    std::vector<std::uint8_t> p;
    p.reserve((elements.size() - 1) * 8);
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const auto byte = static_cast<std::uint32_t>(TryStrToInt(elements[i]).value_or(0));
        for (int bit = 0; bit < 8; ++bit) p.push_back(static_cast<std::uint8_t>((byte >> bit) & 1));
    }

    const int width = item.Width;
    // Transpose: each column is S pixels long, S the height rounded up to whole bands.
    const std::size_t s = static_cast<std::size_t>(std::max(0, (item.Height + 7) / 8)) * 8;
    std::vector<std::uint8_t> t(p.size(), 0);
    if (s > 0) {
        std::size_t d = 0;
        std::size_t r = 0;
        for (std::size_t k = 0; k < p.size(); ++k) {
            t[k] = d < p.size() ? p[d] : 0;
            d += s;
            if (d >= p.size()) {
                ++r;
                d = r;
            }
        }
    }

    // Pack each pixel row from the left, leftmost pixel in the top bit.
    std::vector<std::uint8_t> packed;
    packed.reserve(t.size() / 8 + 1);
    std::uint32_t acc = 0;
    int c = 0;
    for (std::uint8_t pixel : t) {
        acc = acc * 2 + pixel;
        ++c;
        if (c == width) {
            if (width % 8 != 0) acc <<= 8 - (width % 8);
            packed.push_back(static_cast<std::uint8_t>(acc & 0xFF));
            acc = 0;
            c = 0;
        } else if (c % 8 == 0) {
            packed.push_back(static_cast<std::uint8_t>(acc & 0xFF));
            acc = 0;
        }
    }

    const std::int64_t count =
        std::max<std::int64_t>(0, item.Height) * ((std::max(0, width) + 7) / 8);
    std::string text;
    text.reserve(static_cast<std::size_t>(count + 1) * 4);
    AppendHexText(text, static_cast<std::uint32_t>(width));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t byte = static_cast<std::size_t>(i) < packed.size() ? packed[static_cast<std::size_t>(i)] : 0;
        text += ',';
        AppendHexText(text, byte);
    }
    item.RowData = std::move(text);
    item.RowDataCount = static_cast<std::int32_t>(count + 1);
}

} // namespace fc
