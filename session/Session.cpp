/*
 * Takes a conversion from measurement to finished table and words what happens on the way.
 * MeasureToConvert gives a measurement that allows a run or throws with advice on the size.
 * SettleFixes then draws the project's fixes into that measurement, and the caller should check
 * Stops before building a RunSession from it. Step converts through the run it owns, keeping the
 * status, the done flag and the over-budget flag in line with the result, including when an error
 * is thrown. The remaining functions turn these results into notes, pictures and preview grids.
 */
#include "session/Session.h"

#include "core/Range.h"
#include "core/Text.h"
#include "writer/Reader.h"

#include <algorithm>
#include <functional>

namespace fc {
namespace {

std::string Counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool Has(const std::vector<int>& codes, int code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Whether a trial size's cell fits; a size the font cannot be drawn at does not.
bool Fits(const ConversionRequest& trial, const FontOpener& opener)
{
    try {
        // Only TooLarge counts as not fitting; any other outcome passes.
        return Measure(trial, opener).set.Outcome != MeasureOutcome::TooLarge;
    } catch (const std::exception&) {
        return false;
    }
}

// The largest n below `tooLarge` for which `fits(n)` holds, 0 when none;
// the cell grows with the size.
int LargestBelow(int tooLarge, const std::function<bool(int)>& fits)
{
    // Halves the gap between a size that fits (or 0) and one that does not, until they are
    // neighbours. With 50 too large and 37 the answer, it tries 25, 37, 43, 40 and 38. The
    // starting `tooLarge` is never tried itself, and a start of 1 or less gives 0 at once.
    int fitting = 0;
    while (tooLarge - fitting > 1) {
        const int mid = fitting + (tooLarge - fitting) / 2;
        (fits(mid) ? fitting : tooLarge) = mid;
    }
    return fitting;
}

// The largest size of the request's font that fits, in the words of the
// size box: a bitmap font's strikes, else pixels or points as asked.
std::optional<std::string> LargestFittingSize(const ConversionRequest& request, const FontOpener& opener)
{
    if (!request.font.file.empty()) {
        try {
            FontFileSizes sizes = FontFilePixelSizes(request.font.file);
            if (!sizes.scalable) {
                // Sorting through reverse iterators puts the largest strike first, so the first
                // one that fits is the answer.
                std::sort(sizes.pixels.rbegin(), sizes.pixels.rend());
                for (const int px : sizes.pixels) {
                    // Only strikes below the height asked for are of use. When the size was asked
                    // in points, pixelHeight is not positive and every strike is a candidate.
                    if (request.pixelHeight > 0 && px >= request.pixelHeight) continue;
                    ConversionRequest trial = request;
                    trial.pixelHeight = px;
                    if (Fits(trial, opener)) return std::to_string(px) + " pixels";
                }
                return std::nullopt;
            }
        } catch (const std::exception&) {
            // A font file whose sizes cannot be read gives no suggestion, rather than an error
            // that would hide the message being built.
            return std::nullopt;
        }
    }
    if (request.pixelHeight > 0) {
        const int px = LargestBelow(request.pixelHeight, [&](int n) {
            ConversionRequest trial = request;
            trial.pixelHeight = n;
            return Fits(trial, opener);
        });
        if (px == 0) return std::nullopt;
        return std::to_string(px) + (px == 1 ? " pixel" : " pixels");
    }
    // The size was asked in points, so the search runs over whole points, with the request's dpi
    // and other settings unchanged.
    const int points = LargestBelow(request.font.points, [&](int n) {
        ConversionRequest trial = request;
        trial.font.points = n;
        return Fits(trial, opener);
    });
    if (points == 0) return std::nullopt;
    return std::to_string(points) + (points == 1 ? " point" : " points") + " at " + std::to_string(request.font.dpi) +
           " dpi";
}

}  // namespace

// ---- measuring ----

std::string MeasureMessage(const Measurement& measured, const FontOpener& opener)
{
    const MeasureOutcome outcome = measured.set.Outcome;
    const std::string problem = MeasureProblem(outcome);
    // Only a size that is too large is worth the search, which measures the font again for each
    // trial.
    if (outcome != MeasureOutcome::TooLarge) return problem;
    const std::optional<std::string> largest = LargestFittingSize(measured.request, opener);
    return problem + (largest ? ": the largest size that fits is " + *largest : ": no smaller size of this font fits");
}

Measurement MeasureToConvert(const ConversionRequest& request, const FontOpener& opener)
{
    Measurement measured = Measure(request, opener);
    if (!measured.set.SizeOk()) {
        // The search starts from what was asked: a size in pixels has its em in the measurement.
        Measurement asked = measured;
        // Only the request is put back. The outcome stays, and MeasureMessage needs it to choose
        // its words.
        asked.request = request;
        throw MeasureError(MeasureMessage(asked, opener), measured.set.Outcome == MeasureOutcome::TooLarge);
    }
    return measured;
}

// ---- fixes and their conflicts ----

SettledFixes SettleFixes(Measurement& measurement, const std::vector<GlyphFix>& fixes, const FixAnswers& answers)
{
    SettledFixes settled;
    settled.fixes = fixes;
    if (fixes.empty()) return settled;
    // The fixes are first tried on a copy, so that the conflicts are known while the caller's
    // measurement is still untouched.
    Measurement probe = measurement;
    settled.outcome = ApplyFixes(probe, fixes, ConflictChoice::Stop);
    settled.conflicts = settled.outcome.conflicts;
    // (A fix of a code the range leaves out waits in the project for the
    // range that brings it back: it is no conflict.)
    for (const FixConflict& conflict : settled.conflicts) {
        const int code = conflict.fix.code;
        // The order of the tests decides between answers that disagree: keeping everything beats
        // the drop list, and a code in the keep list is kept even when everything else is to be
        // dropped.
        if (answers.all == ConflictChoice::KeepFixes || Has(answers.keep, code))
            settled.kept.push_back(code);
        else if (answers.all == ConflictChoice::DropFixes || Has(answers.drop, code))
            settled.dropped.push_back(code);
        else
            settled.open.push_back(conflict);
    }
    // Also taken when the trial itself met problems. The measurement is unchanged and
    // settled.fixes still holds all the fixes given.
    if (settled.Stops()) return settled;
    std::erase_if(settled.fixes, [&](const GlyphFix& fix) { return Has(settled.dropped, fix.code); });
    if (!settled.kept.empty()) {
        // Kept over the new drawing: made anew against it, so that these
        // settings draw them without asking again.
        Measurement keeping = measurement;
        // Drawn on a second copy, because a kept fix may still turn out impossible to draw. In
        // that case the given fixes are returned and nothing reaches the caller's measurement.
        const FixOutcome kept = ApplyFixes(keeping, settled.fixes, ConflictChoice::KeepFixes);
        if (!kept.problems.empty()) {
            settled.outcome.problems = kept.problems;
            settled.fixes = fixes;
            return settled;
        }
        for (GlyphFix& fix : settled.fixes)
            if (Has(settled.kept, fix.code)) fix = RebasedFix(keeping, fix);
    }
    // This is the only drawing into the caller's measurement. It comes after the dropped fixes are
    // erased and the kept ones rebased, so the conflicts have been answered by now.
    FixOutcome drawn = ApplyFixes(measurement, settled.fixes, ConflictChoice::KeepFixes);
    // The conflicts are those found before they were settled.
    drawn.conflicts = settled.conflicts;
    settled.outcome = std::move(drawn);
    // The project's list must not change when its fixes could not be drawn, so the given ones are
    // put back.
    if (!settled.outcome.problems.empty()) settled.fixes = fixes;
    return settled;
}

std::string FirstLine(const std::string& text)
{
    // Without a line end, find gives npos and substr returns the whole text.
    return text.substr(0, text.find('\n'));
}

std::vector<FixLine> FixLines(const SettledFixes& settled)
{
    std::vector<FixLine> lines;
    for (const FixConflict& conflict : settled.conflicts) {
        std::string text = ConflictText(conflict);
        // One line end is taken off, since the caller gets separate lines and ends them itself.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const int code = conflict.fix.code;
        if (Has(settled.kept, code))
            lines.push_back({false, "fix kept all the same: " + text});
        else if (Has(settled.dropped, code))
            lines.push_back({false, "fix dropped: " + text});
        else
            lines.push_back({true, "fix conflict: " + text});
    }
    if (!settled.outcome.waiting.empty()) lines.push_back({false, WaitingFixesNote(settled.outcome.waiting)});
    return lines;
}

std::string ConflictCount(std::size_t conflicts)
{
    return Counted(conflicts, "fix conflicts", "fixes conflict");
}

std::string FixCodesText(const std::vector<GlyphFix>& fixes)
{
    std::vector<int> codes;
    for (const GlyphFix& fix : fixes) codes.push_back(fix.code);
    return CodeRangesText(codes);
}

std::string FixesNote(const SettledFixes& settled)
{
    // Up to three parts are joined with ", ", and each part adds the comma only when something
    // stands before it.
    std::string note;
    const std::vector<int>& applied = settled.outcome.applied;
    if (!applied.empty())
        note = Counted(applied.size(), "fixed glyph", "fixed glyphs") + " drawn in (" +
               (applied.size() == 1 ? "code " : "codes ") + CodeRangesText(applied) + ")";
    if (!settled.dropped.empty())
        note += std::string(note.empty() ? "" : ", ") + Counted(settled.dropped.size(), "fix", "fixes") +
                " dropped for the new drawing";
    if (!settled.outcome.waiting.empty())
        note += std::string(note.empty() ? "" : ", ") + Counted(settled.outcome.waiting.size(), "fix", "fixes") +
                " kept for codes outside the range";
    return note;
}

ConflictPictures PicturesOf(const FixConflict& conflict)
{
    const GlyphFix& fix = conflict.fix;
    // Levels are counted from the baseline, negative above it. A fix 13 high with baseline 10
    // covers -10 to 2, and a drawing 14 high with baseline 11 covers -11 to 2. Together they need
    // 14 rows with 11 above the baseline.
    const bool drawn = conflict.drawn.height > 0;
    // The levels either picture reaches, against the baseline (row - baseline).
    int top = -fix.baseline, bottom = fix.to.height - fix.baseline - 1;
    if (drawn) {
        top = std::min(top, -conflict.drawnBaseline);
        bottom = std::max(bottom, conflict.drawn.height - conflict.drawnBaseline - 1);
    }
    ConflictPictures out;
    out.baseline = -top;
    const int rows = bottom - top + 1;
    // Copies a picture into the common rows, shifted so that its baseline lands on row -top. In
    // the example above, row 0 asks for the fix's row -1, just above its picture, and row 1 for
    // its row 0.
    const auto placed = [&](const GlyphPixels& p, int baseline) {
        GlyphPixels q(p.width, rows);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < p.width; ++x) q.Set(x, y, p.Ink(x, y + top + baseline));
        return q;
    };
    if (drawn) out.drawn = placed(conflict.drawn, conflict.drawnBaseline);
    out.fixed = placed(fix.to, fix.baseline);
    return out;
}

// ---- a table edited by hand, taken as fixes ----

std::vector<GlyphFix> FixesOfEditedTable(const Measurement& measurement, const SettledFixes& settled,
                                         const DecodedTable& edited)
{
    // The fresh table is written out and read back, so the comparison is between two decoded
    // tables, and the differences come from the edited one.
    const DecodedTable converted = ReadIncludeFile(ConvertMeasured(measurement).text);
    return FixesFromEdits(measurement, settled.fixes, converted, edited);
}

// ---- the run, glyph by glyph ----

std::string ConvertingStatus(std::uint8_t code, int index, int count)
{
    // The index counts from 0, the text from 1.
    return "Converting - character $" + Hex2(code) + " (" + std::to_string(index + 1) + " of " + std::to_string(count) +
           ")";
}

std::string OverBudgetStatus(std::size_t bytes, int budget)
{
    return "Not delivered: the table takes " + GroupedNumber(bytes) + " bytes, over its budget of " +
           GroupedNumber(static_cast<std::size_t>(budget));
}

std::string TableBytesText(std::size_t bytes, int budget, bool overBudget)
{
    // The refusal is tested first, because a table over its budget has a budget too and would
    // otherwise read as an ordinary "of" line.
    if (overBudget)
        return ", " + GroupedNumber(bytes) + " bytes, over the budget of " +
               GroupedNumber(static_cast<std::size_t>(budget)) + ": not delivered";
    if (budget > 0)
        return ", " + GroupedNumber(bytes) + " of " + GroupedNumber(static_cast<std::size_t>(budget)) + " bytes";
    return ", " + GroupedNumber(bytes) + (bytes == 1 ? " byte" : " bytes");
}

Grid UnscannedGrid(const GlyphSet& set)
{
    Grid grid;
    // Negative cell sides become 0, giving an empty grid; a negative value would turn into a huge
    // count in the cast below.
    grid.cols = std::max(0, set.CellWidth);
    grid.rows = std::max(0, set.CellHeight);
    grid.marks.assign(static_cast<std::size_t>(grid.cols) * grid.rows, GridMark::Unscanned);
    return grid;
}

RunSession::Tick RunSession::Step()
{
    // The run's own set: fixes drawn into it may change widths and the cell.
    const GlyphSet& set = run_.Measured().set;
    // A set that allows no run ends the session before the first glyph is asked for.
    if (!set.SizeOk() || set.Items.empty()) {
        status_ = "Conversion aborted";
        done_ = true;
        return Tick::Aborted;
    }
    // Read before the conversion, so the status names the glyph about to be converted. Once the
    // index has reached the count, the last status stays.
    const int index = run_.CurrentIndex();
    if (index < run_.Count())
        status_ = ConvertingStatus(set.Items[static_cast<std::size_t>(index)].Code, index, run_.Count());
    ConversionRun::Tick tick;
    try {
        tick = run_.ConvertNextGlyph();
    } catch (const Error& e) {
        done_ = true;
        const int budget = run_.Measured().request.budget;
        // An error is put down to the budget only when a budget is set, all glyphs are converted
        // and their bytes exceed it. An error halfway through the glyphs is reported in its own
        // words, even with a budget set.
        if (budget > 0 && run_.CurrentIndex() >= run_.Count() && Bytes() > static_cast<std::size_t>(budget)) {
            overBudget_ = true;
            status_ = OverBudgetStatus(Bytes(), budget);
        } else {
            // Any other failure (a table past its 16-bit index, a font file
            // changed under the run) ends the run too: the status must not
            // go on saying it converts.
            status_ = "Conversion failed: " + FirstLine(e.what());
        }
        // Thrown on after the flags and status are set, so a caller that catches it can read why
        // the run ended.
        throw;
    }
    switch (tick) {
    case ConversionRun::Tick::Converted: return Tick::Converted;
    // The status is not changed here, so it still holds the text set last.
    case ConversionRun::Tick::Completed: done_ = true; return Tick::Completed;
    case ConversionRun::Tick::Aborted: break;
    }
    done_ = true;
    status_ = "Conversion aborted";
    return Tick::Aborted;
}

std::string RunSession::LastGlyphStatus() const
{
    const GlyphProgress progress = run_.Progress();
    // A negative index means that no glyph has been converted yet.
    return progress.index >= 0 ? ConvertingStatus(progress.code, progress.index, progress.count) : std::string();
}

Grid RunSession::GridNow() const
{
    const GlyphSet& set = run_.Measured().set;
    Grid grid = UnscannedGrid(set);
    const GlyphProgress progress = run_.Progress();
    // Before the first glyph there is nothing to draw, and the whole cell stays unscanned.
    if (progress.index < 0 || !progress.drawn) return grid;
    const MeasuredGlyph& item = set.Items[static_cast<std::size_t>(progress.index)];
    const GlyphBitmap& drawn = *progress.drawn;
    // Held to the grid's columns, so that filling a row cannot run into the next one.
    const int width = std::min(std::max(0, item.Width), grid.cols);
    // The bitmap may be narrower than the glyph's width. With 8 columns, width 6 and a bitmap 5
    // wide, columns 0 to 4 follow the bitmap, 5 is empty, and 6 and 7 stay unscanned.
    const int inside = std::min(width, drawn.Width());
    for (int y = 0; y < grid.rows; ++y) {
        GridMark* row = grid.marks.data() + static_cast<std::size_t>(y) * grid.cols;
        // Blanked over the full width first, so rows below the bitmap's end show as scanned and
        // empty.
        std::fill(row, row + width, GridMark::Empty);
        if (y < drawn.Height())
            for (int x = 0; x < inside; ++x)
                if (drawn.IsInk(x, y)) row[x] = GridMark::Ink;
    }
    return grid;
}

}  // namespace fc
