// The conversion session every front end drives: the desktop program from a
// timer, the command line and the web page in a loop. What a person reads of
// a conversion is made here once: the message for a size that does not fit
// (with the largest size that does), the status of each glyph, the refusal
// of a table over its budget, the preview grid's marks, and how a project's
// fixes are drawn in and their conflicts settled. The front ends only turn
// it into widgets, exit codes or JavaScript objects.
#pragma once

#include "run/Project.h"
#include "run/Run.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fc {

// ---- measuring ----

// A measurement that allows no run, said for a message: the size line's own
// words, and for a size too large the largest size of this font, at these
// settings, that fits ("Font size is too large, maximum pixels is 50 x 50:
// the largest size that fits is 37 points at 96 dpi"). Empty when it fits.
std::string MeasureMessage(const Measurement& measured, const FontOpener& opener = OpenFont);

// Thrown for a measurement that allows no run, with MeasureMessage; `size`
// when the size is what a person must change.
class MeasureError : public Error {
public:
    MeasureError(const std::string& message, bool size) : Error(message), size_(size) {}
    bool SizeTooLarge() const { return size_; }

private:
    bool size_;
};

// Measures for a run: throws Error when the font cannot be opened and
// MeasureError when its cell does not allow a run.
Measurement MeasureToConvert(const ConversionRequest& request, const FontOpener& opener = OpenFont);

// ---- fixes and their conflicts ----

// How a front end answers conflicts: all at once (--keep-fixes,
// --drop-fixes), or code by code (the desktop's dialog, the page's choices).
struct FixAnswers {
    ConflictChoice all = ConflictChoice::Stop;
    std::vector<int> keep, drop;
};

// What became of a project's fixes in one measurement.
struct SettledFixes {
    std::vector<FixConflict> conflicts;  // every conflict found
    std::vector<FixConflict> open;  // those no answer covers: then nothing is drawn in
    std::vector<int> kept, dropped;  // conflicting codes as answered
    // The project's fixes after this conversion: a dropped one gone, a kept
    // one made anew over the new drawing (RebasedFix), so that the project
    // converts again without asking.
    std::vector<GlyphFix> fixes;
    FixOutcome outcome;  // of drawing `fixes` in: applied, waiting, problems
    // Whether the run must not go on: a conflict unanswered, or a fix that
    // cannot be drawn even kept.
    bool Stops() const { return !open.empty() || !outcome.problems.empty(); }
    bool Changed(const std::vector<GlyphFix>& before) const { return !(fixes == before); }
};

// Draws the fixes into the measurement as the answers say. When it stops,
// the measurement is as it was.
SettledFixes SettleFixes(Measurement& measurement, const std::vector<GlyphFix>& fixes, const FixAnswers& answers);

// The lines a conversion says of its fixes, in order: each conflict as
// "fix conflict: ..." (open), "fix kept all the same: ..." or "fix dropped:
// ...", with its pictures (ConflictText, its last line end taken off), then
// the fixes that wait for another range.
struct FixLine {
    bool error = false;  // an open conflict: no table
    std::string text;
};
std::vector<FixLine> FixLines(const SettledFixes& settled);
// Each line's first line, for a front end that shows the pictures itself.
std::string FirstLine(const std::string& text);

// "1 fix conflicts", "2 fixes conflict".
std::string ConflictCount(std::size_t conflicts);

// What a run did with the fixes, for a status line: "2 fixed glyphs drawn
// in (codes 65-66), 1 fix dropped for the new drawing"; empty when there
// were none.
std::string FixesNote(const SettledFixes& settled);

// "1 fixed glyph", "2 fixed glyphs", and the codes as ranges: "65-66, 200".
std::string FixCodesText(const std::vector<GlyphFix>& fixes);

// The two pictures of a conflict in the same rows, level with each other on
// the baseline: the glyph as the font draws it now (none when the range
// does not hold the code) and as the person fixed it.
struct ConflictPictures {
    GlyphPixels drawn;
    GlyphPixels fixed;
    int baseline = 0;  // rows above the baseline
};
ConflictPictures PicturesOf(const FixConflict& conflict);

// ---- a table edited by hand, taken as fixes ----

// The fixes a project holds once `edited` is taken: this program's table of
// `measurement`, whose project's fixes SettleFixes drew in, edited by hand.
// The fixes kept from before stay, a changed glyph is fixed anew from its
// fresh drawing, a glyph edited back to it is unfixed. Throws Error when
// `edited` is not that table edited (FixesFromEdits).
std::vector<GlyphFix> FixesOfEditedTable(const Measurement& measurement, const SettledFixes& settled,
                                         const DecodedTable& edited);

// ---- the run, glyph by glyph ----

// The preview grid's marks, the values of a blank and an inked bitmap pixel
// and the part of the cell not scanned.
enum class GridMark : std::uint8_t { Empty = 0, Ink = 1, Unscanned = 2 };
struct Grid {
    int cols = 0;
    int rows = 0;
    std::vector<GridMark> marks;  // row by row
    GridMark At(int col, int row) const { return marks[static_cast<std::size_t>(row) * cols + col]; }
};

// One run of a measured table: each Step converts one glyph; the status
// says where it stands and why it ended.
class RunSession {
public:
    explicit RunSession(Measurement measurement) : run_(std::move(measurement)) {}

    enum class Tick { Converted, Completed, Aborted };
    // Converts the next glyph. Aborted: the set does not fit (or is empty),
    // "Conversion aborted". Throws Error when the table cannot be written:
    // the status says why first ("Not delivered: ..." for a table over its
    // budget, "Conversion failed: ..." otherwise).
    Tick Step();
    bool Done() const { return done_; }
    // "Converting - character $41 (1 of 95)" for the glyph the next Step
    // converts, then what the run ended with.
    const std::string& Status() const { return status_; }
    // The status of the glyph converted last ("" before the first).
    std::string LastGlyphStatus() const;
    // Every glyph converted and the table over its budget: nothing is delivered.
    bool OverBudget() const { return overBudget_; }
    // The table's bytes in flash (TableBytes), of the glyphs converted so far.
    std::size_t Bytes() const { return TableBytes(run_.Glyphs()); }
    // The grid: the cell, with the glyph converted last filling its width
    // (blank or ink), the rest not scanned.
    Grid GridNow() const;
    const ConversionRun& Run() const { return run_; }
    ConversionRun& Run() { return run_; }

private:
    ConversionRun run_;
    std::string status_;
    bool done_ = false;
    bool overBudget_ = false;
};

// "Converting - character $41 (1 of 95)".
std::string ConvertingStatus(std::uint8_t code, int index, int count);
// "Not delivered: the table takes 2,104 bytes, over its budget of 2,000".
std::string OverBudgetStatus(std::size_t bytes, int budget);
// The size line's end after a run: ", 1,741 bytes", ", 1,741 of 2,000
// bytes", ", 2,104 bytes, over the budget of 2,000: not delivered".
std::string TableBytesText(std::size_t bytes, int budget, bool overBudget);
// An unscanned grid of the cell.
Grid UnscannedGrid(const GlyphSet& set);

}  // namespace fc
