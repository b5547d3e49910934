// The conversion run: a validated request is measured, then converted one
// glyph at a time, and the table written at the end. The desktop program
// drives it from a timer, the command line and the web page in a loop:
// all go through this one path.
#pragma once

#include "core/Converter.h"
#include "run/GlyphFix.h"
#include "run/Settings.h"
#include "writer/Writer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fc {

// A request's font opened and its glyph set measured.
struct Measurement {
    ConversionRequest request;
    std::shared_ptr<CanvasFont> font;
    GlyphSet set;
    // The name the table carries: the asked family, or a font file's own.
    std::string fontName;
    // Codes of the set the font has no glyph for (they draw its missing-glyph box).
    std::vector<std::uint8_t> missing;
    // Hand fixes the run draws in place of the font's glyphs (ApplyFixes),
    // ascending codes; the set's item of each has the fix's width.
    struct DrawnFix {
        GlyphFix fix;
        std::int32_t freshWidth = 0;  // the item's width as the font drew it
    };
    std::vector<DrawnFix> fixes;
    const DrawnFix* FixOf(int code) const;
    // Rows of the cell above the baseline.
    int CellBaseline() const;
};

// Opens the font and measures. Throws Error when the font cannot be opened
// or its cell cannot be drawn; a set that does not fit comes back measured,
// with its outcome. A size in pixels is measured at the largest em whose
// table is at most that high (a bitmap font at its own sizes); the
// measurement's request then holds that em as points at 72 dpi.
Measurement Measure(const ConversionRequest& request, const FontOpener& opener = OpenFont);

// A plain-words account of a measurement that does not allow a run, for the
// size line and for error messages; empty for Fits.
std::string MeasureProblem(MeasureOutcome outcome);

// The names a measured request's table is written with.
TableNames NamesOf(const Measurement& measurement);

// Where a run stands after a glyph.
struct GlyphProgress {
    int index = 0;  // 0-based index of the glyph just converted
    int count = 0;  // glyphs in the set
    std::uint8_t code = 0;
    const GlyphBitmap* drawn = nullptr;  // the glyph's pixels, cell row 0 at bitmap row 0
};

// One run over a measured glyph set, fed glyph by glyph.
class ConversionRun {
public:
    explicit ConversionRun(Measurement measurement);

    enum class Tick {
        Converted,  // one glyph converted, more to come
        Completed,  // last glyph converted; the include text is written
        Aborted,  // the cell does not fit (or there is nothing to convert)
    };
    // Draws and encodes the glyph at CurrentIndex() and moves on; after the
    // last one writes the include file. Throws Error when the table cannot
    // be written (its offsets would overflow the 16-bit index, or it takes
    // more bytes than the request's budget).
    Tick ConvertNextGlyph();

    int CurrentIndex() const { return currentIndex_; }
    int Count() const { return static_cast<int>(measurement_.set.Items.size()); }
    // The glyph ConvertNextGlyph converted last, and where the run stands.
    GlyphProgress Progress() const;
    const Measurement& Measured() const { return measurement_; }
    // The glyphs encoded so far, in the table's scan.
    const std::vector<EncodedGlyph>& Glyphs() const { return table_.glyphs; }
    // The include text (8-bit, CR LF), once completed.
    const std::string& Text() const { return text_; }
    // The same text moved out (the run keeps none): for a caller that is
    // done with the run, without a copy of the table.
    std::string TakeText() { return std::move(text_); }
    const TableNames& Names() const { return table_.names; }

private:
    Measurement measurement_;
    GlyphBitmap bitmap_;
    EncodedTable table_;
    int currentIndex_ = 0;
    std::string text_;
};

// The bytes the compiler stores for a table of these glyphs: the two header
// bytes, two index bytes a glyph and every glyph's bytes, its width included.
std::size_t TableBytes(const std::vector<EncodedGlyph>& glyphs);
// The message for a table over its budget: its size, the budget, and the
// widest glyphs, whose dropping saves the most.
std::string BudgetProblem(const std::vector<EncodedGlyph>& glyphs, int budget, int codePage);

// A whole conversion, for the command line and the web page.
struct Conversion {
    std::string text;  // the include file: 8-bit in the code page, CR LF
    TableNames names;
    std::string fontName;  // the canvas font's name (UTF-8)
    std::vector<std::string> warnings;  // what the person should know of a table written all the same
    std::size_t bytes = 0;  // the table's size in flash (TableBytes)
};
using ProgressCallback = std::function<void(const GlyphProgress&)>;
// Measures and converts every glyph. Throws Error with a message for the
// person (a font that cannot be opened, a cell that does not fit, a range
// that selects nothing, a table too large for its index or over its budget).
Conversion Convert(const ConversionRequest& request, const FontOpener& opener = OpenFont,
                   const ProgressCallback& progress = {});

// The conversion of a measurement that fits (its fixes drawn in), as Convert
// makes it after measuring.
Conversion ConvertMeasured(Measurement measured, const ProgressCallback& progress = {});

// The warnings that go with a measured table: codes the font has no glyph
// for, and a family drawn by a substitute.
std::vector<std::string> MeasureWarnings(const Measurement& measurement);

}  // namespace fc
