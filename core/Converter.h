// The converter's state and its two core operations: measuring the glyph set
// and converting one glyph into its column and row data.
#pragma once

#include "core/Canvas.h"
#include "core/Range.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fc {

// Largest cell, in pixels either way, that the table format and the preview take.
inline constexpr int kMaxCell = 50;

// One character of the glyph set.
struct TItem {
    std::uint8_t Code = 0;
    std::int32_t Width = 0;   // encoded pixel columns
    std::int32_t Height = 0;  // pixel rows; the unclipped height when the cell was clipped
    std::string RowData;      // "$ww,$..": row-scan data string
    std::string ColumnData;   // "$ww,$..": column-scan data string
    std::string Comment;      // three lines joined with CR LF
    std::int32_t RowDataCount = 0;
    std::int32_t ColumnDataCount = 0;
};

// The option flags, one byte each holding 0 or 1. All are 0 until the main
// window's first activation sets the defaults.
struct Options {
    std::uint8_t ScanAlongX = 0;
    std::uint8_t CdataTable = 0;
    std::uint8_t CodeTable = 0;
    std::uint8_t FixedWidth = 0;
    std::uint8_t HeaderDone = 0;
    void SetDefaults() { ScanAlongX = 0; CdataTable = 0; CodeTable = 1; HeaderDone = 0; FixedWidth = 0; }
};

// What a cell of the preview grid shows.
// Empty and Ink have the values of a blank and an inked bitmap pixel, so a
// scanned bitmap row can be copied onto the preview as it stands.
enum class Mark : std::uint8_t {
    Empty = 0,      // ""  : a scanned blank pixel or a cleared cell (white)
    Ink = 1,        // "@" : an ink pixel (black)
    Unscanned = 2,  // "..": part of the cell not scanned yet (button face)
};
const char* MarkText(Mark mark);

// The preview grid's cells. Its visible size is the cell; marks written
// outside it are kept but never shown.
class PreviewMap {
public:
    int Cols() const { return cols_; }
    int Rows() const { return rows_; }
    void SetVisibleSize(int cols, int rows) { cols_ = cols; rows_ = rows; }
    Mark At(int col, int row) const;
    void Set(int col, int row, Mark mark) {
        if (col >= 0 && row >= 0 && col < stride_ && row < storedRows_)
            marks_[static_cast<std::size_t>(row) * stride_ + col] = mark;
        else
            Grow(col, row, mark);
    }
    // Sets every cell of the cols x rows area from (0, 0).
    void Fill(int cols, int rows, Mark mark);
    // Makes room for cols x rows cells; then Cell(col, row) may be written for them.
    void Reserve(int cols, int rows);
    Mark& Cell(int col, int row) { return marks_[static_cast<std::size_t>(row) * stride_ + col]; }

private:
    void Grow(int col, int row, Mark mark);

    int cols_ = 0;
    int rows_ = 0;
    int stride_ = 0;
    int storedRows_ = 0;
    std::vector<Mark> marks_;
};

// How a measurement ended. Only Fits lets a run start.
enum class MeasureOutcome {
    Fits,          // the cell is at most 50 x 50
    TooLarge,      // clipped to 50: the table cannot hold it
    NoCharacters,  // the range selects no code
    NoInk,         // no glyph of the set has a single black pixel
};

// The window (or a test) that shows the state: the status texts and the preview.
class ConverterView {
public:
    virtual ~ConverterView() = default;
    virtual void ShowStatus(const std::string& message) = 0;
    // Let pending window updates paint now (so "Working..." is seen).
    virtual void PaintPending() {}
    virtual void SetBusy(bool /*busy*/) {}
    // The measurement sized the preview: cols x rows cells.
    virtual void PreviewResized(int /*cols*/, int /*rows*/) {}
    // Marks of the preview changed.
    virtual void PreviewChanged() {}
};

class Converter {
public:
    explicit Converter(ConverterView* view = nullptr, FontOpener opener = OpenFont);

    // ---- state ----
    std::vector<std::string> IndexLines;
    std::vector<TItem> Items;
    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    std::int32_t TopRow = 0;
    std::int32_t CurrentIndex = 0;
    bool SizeOk = true;
    MeasureOutcome LastMeasure = MeasureOutcome::Fits;
    Options Opt;
    PreviewMap Preview;
    std::string RangeText = kDefaultRangeText;
    // Encode only the scan the table is written in (Opt.ScanAlongX), leaving
    // the other data string empty and its count 0, and leave the preview
    // alone. For runs nobody watches (the command line).
    bool WrittenScanOnly = false;

    // The canvas font as requested: name, style and size are set one by one,
    // like a GDI canvas font; the face is opened by the next measurement.
    FontRequest Font;
    // Sets the size in points; throws Error when the em it gives is below 1
    // or above kMaxPixelsPerEm pixels.
    void SetFontSize(int points);
    // The canvas font's name: the asked name, or the family of a font file.
    std::string CanvasFontName() const;

    // Bitmap size 200 x 100, cell 0 x 0.
    void ResetBitmap();
    void ClearItems() { Items.clear(); }
    void ClearGrid();  // current cell area to ""

    // Builds the glyph set of the range in the canvas font and the common
    // cell. Opens the font first: when that throws, nothing has changed.
    // Sets SizeOk and LastMeasure and returns the outcome.
    MeasureOutcome MeasureGlyphs();

    // Draws Items[CurrentIndex] shifted up by TopRow, encodes its columns and
    // rows, shows it on the preview and moves CurrentIndex on.
    void ConvertNextGlyph();

    // Stores column data, counts its elements and derives the row data.
    static void SetColumnData(TItem& item, std::string data);
    static void BuildRowData(TItem& item);

    const GlyphBitmap& Bitmap() const { return bitmap_; }
    ConverterView* View() const { return view_; }
    void SetView(ConverterView* view) { view_ = view; }

private:
    void Status(const std::string& message);
    std::shared_ptr<CanvasFont> Open();

    ConverterView* view_;
    FontOpener opener_;
    std::shared_ptr<CanvasFont> font_;  // the face of the last measurement
    FontRequest fontRequest_;           // what font_ was opened for
    GlyphBitmap bitmap_;
};

// The comment written before a glyph's data: "'", "' Code for c", "'".
std::string GlyphComment(std::uint8_t code);

// Column scan of `width` columns and `cellHeight` rows of the bitmap: the
// data string ("$ww,$..") with the top row of each 8-row band in bit 0.
// Marks each scanned pixel on the preview when one is given.
std::string EncodeColumns(const GlyphBitmap& bitmap, int width, int cellHeight, PreviewMap* preview);
// Row scan of the same pixels: "$ww" and, for each of `height` rows, the
// row's pixels packed from the left, leftmost in bit 7, low bits past the
// width 0. Equal to what BuildRowData derives from the column data.
std::string EncodeRows(const GlyphBitmap& bitmap, int width, int height);

} // namespace fc
