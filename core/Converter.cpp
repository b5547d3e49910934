#include "core/Converter.h"

#include "core/Text.h"

#include <algorithm>
#include <climits>

namespace fc {
namespace {

// Beyond this many pixels the extent box stems from a broken font, not a
// real character cell; refuse it rather than allocate it.
constexpr std::int64_t kMaxExtentPixels = 16 * 1024 * 1024;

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

void PreviewMap::Set(int col, int row, Mark mark)
{
    if (col < 0 || row < 0) return;
    if (col >= stride_ || row >= storedRows_) {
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

void PreviewMap::Fill(int cols, int rows, Mark mark)
{
    if (cols <= 0 || rows <= 0) return;
    Set(cols - 1, rows - 1, At(cols - 1, rows - 1));  // make room once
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
    for (int code = 32; code <= 255; ++code) {
        if (!InRange(RangeText, code)) continue;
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
    for (TItem& item : Items) {
        item.Width = Opt.FixedWidth == 1 ? CellWidth - 1 : 0;
        bitmap_.FillWhite();
        font->Draw(bitmap_, 0, 0, item.Code);
        for (int y = 0; y < CellHeight; ++y) {
            for (int x = 0; x < CellWidth; ++x) {
                if (!bitmap_.IsInk(x, y)) continue;
                TopRow = std::min(TopRow, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                item.Width = std::max(item.Width, x);
            }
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
    return finish(fits ? MeasureOutcome::Fits : MeasureOutcome::TooLarge);
}

std::string EncodeColumns(const GlyphBitmap& bitmap, int width, int cellHeight, PreviewMap* preview)
{
    std::string s = HexText(static_cast<std::uint32_t>(width));
    const int bands = (cellHeight + 7) / 8;
    s.reserve(s.size() + static_cast<std::size_t>(std::max(0, width)) * bands * 4);
    std::uint8_t acc = 0;
    int n = 0;
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < cellHeight; ++y) {
            acc = static_cast<std::uint8_t>(acc >> 1);
            const bool ink = bitmap.IsInk(x, y);
            if (ink) acc |= 0x80;
            if (preview) preview->Set(x, y, ink ? Mark::Ink : Mark::Empty);
            if (++n == 8) {
                s += ",$" + Hex2(acc);
                acc = 0;
                n = 0;
            }
        }
        if (n > 0) {
            // Align a partial band so its first row sits in bit 0.
            acc = static_cast<std::uint8_t>(acc >> (8 - n));
            s += ",$" + Hex2(acc);
            acc = 0;
            n = 0;
        }
    }
    return s;
}

void Converter::ConvertNextGlyph()
{
    if (CurrentIndex < 0 || CurrentIndex >= static_cast<std::int32_t>(Items.size()))
        throw Error("There is no glyph left to convert");
    TItem& g = Items[static_cast<std::size_t>(CurrentIndex)];

    Status("Converting - character $" + Hex2(g.Code) + " (" + std::to_string(CurrentIndex + 1) + " of " +
           std::to_string(Items.size()) + ")");

    const std::shared_ptr<CanvasFont> font = Open();
    bitmap_.FillWhite();
    font->Draw(bitmap_, 0, -TopRow, g.Code);

    Preview.Fill(CellWidth, CellHeight, Mark::Unscanned);
    SetColumnData(g, EncodeColumns(bitmap_, g.Width, CellHeight, &Preview));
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

    // Unpack the column bytes into pixels, least significant bit (top row) first.
    std::vector<std::uint8_t> p;
    p.reserve((elements.size() - 1) * 8);
    for (std::size_t i = 1; i < elements.size(); ++i) {
        const auto byte = static_cast<std::uint32_t>(TryStrToInt(elements[i]).value_or(0));
        for (int bit = 0; bit < 8; ++bit) p.push_back(static_cast<std::uint8_t>((byte >> bit) & 1));
    }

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
    const int width = item.Width;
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
    std::string text = HexText(static_cast<std::uint32_t>(width)) + ",";
    text.reserve(text.size() + static_cast<std::size_t>(count) * 4);
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t byte = static_cast<std::size_t>(i) < packed.size() ? packed[static_cast<std::size_t>(i)] : 0;
        text += "$" + Hex2(byte) + ",";
    }
    text.pop_back();
    item.RowData = std::move(text);
    item.RowDataCount = static_cast<std::int32_t>(count + 1);
}

} // namespace fc
