// A project's fixes in a conversion: set into a measurement, their conflicts
// with the font's fresh drawing found and said, and the fixes a hand-edited
// table stands for.
#include "run/Project.h"

#include "core/Text.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace fc {
namespace {

// The extent of a picture's ink against the baseline: rows as levels (row -
// baseline) and the rightmost ink column; false when it has none.
struct InkBox {
    // The defaults are the empty extent: the first ink pixel replaces all three. Without ink top
    // stays INT_MAX and bottom INT_MIN, so Any must be asked before either is used in arithmetic.
    int top = INT_MAX, bottom = INT_MIN, right = -1;
    bool Any() const { return right >= 0; }
};
InkBox InkOf(const GlyphPixels& p, int baseline)
{
    InkBox box;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.Ink(x, y)) {
                // With a baseline of 10, row 3 is level -7 and row 10 is level 0. Levels let
                // pictures with different top rows be compared.
                box.top = std::min(box.top, y - baseline);
                box.bottom = std::max(box.bottom, y - baseline);
                box.right = std::max(box.right, x);
            }
    return box;
}

// The rows of a fix that hold ink in either picture, and only those: a fix
// is as long as the glyph, not as the cell it was made in.
GlyphFix Cropped(GlyphFix fix)
{
    // One range of rows is found for both pictures, and one baseline serves both, so they must
    // come in with the same height and the same top row.
    int first = fix.from.height, last = -1;
    for (int y = 0; y < fix.from.height; ++y)
        for (int x = 0; x < std::max(fix.from.width, fix.to.width); ++x)
            if (fix.from.Ink(x, y) || fix.to.Ink(x, y)) {
                first = std::min(first, y);
                last = std::max(last, y);
            }
    // Without ink in either picture one row is still kept, the one just above the baseline, held
    // inside the picture: baseline 12 in 16 rows keeps row 11.
    if (last < 0) first = last = std::clamp(fix.baseline - 1, 0, std::max(0, fix.from.height - 1));
    const auto crop = [&](const GlyphPixels& p) {
        GlyphPixels out(p.width, last - first + 1);
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < p.width; ++x) out.Set(x, y - first, p.Ink(x, y));
        return out;
    };
    fix.from = crop(fix.from);
    fix.to = crop(fix.to);
    // Every kept row keeps its level: with baseline 12 and first row 3 the baseline becomes 9, and
    // the top row is at level -9 before and after. For ink wholly below the baseline it goes
    // negative: 12 with first row 14 gives -2.
    fix.baseline -= first;
    return fix;
}

}  // namespace

GlyphPixels FreshDrawing(const Measurement& measurement, const MeasuredGlyph& item, int& baseline)
{
    const GlyphSet& set = measurement.set;
    // Once ApplyFixes has run, item.Width is the fix's width; the font's own width survives only
    // in freshWidth. Reading item.Width for a fixed glyph would compare its fix with a drawing of
    // the wrong width.
    const Measurement::DrawnFix* drawnFix = measurement.FixOf(item.Code);
    const int width = drawnFix ? drawnFix->freshWidth : item.Width;
    GlyphBitmap bitmap;
    // The bitmap takes the wider of cell and glyph, since a glyph's width may pass the cell's.
    bitmap.SetSize(std::max(set.CellWidth, width), set.CellHeight);
    DrawGlyph(*measurement.font, set, item, bitmap);
    GlyphPixels pixels(width, set.CellHeight);
    for (int y = 0; y < set.CellHeight; ++y)
        for (int x = 0; x < width; ++x) pixels.Set(x, y, bitmap.IsInk(x, y));
    baseline = measurement.CellBaseline();
    return pixels;
}

// Works in two passes: the first judges each fix against the fresh drawing and collects the ones
// to use, the second works out the cell they need. The measurement is written only after both, so
// a stop leaves it as it was.
FixOutcome ApplyFixes(Measurement& measurement, const std::vector<GlyphFix>& fixes, ConflictChoice choice)
{
    FixOutcome out;
    GlyphSet& set = measurement.set;
    // The empty outcome returned here does not count as a stop, so a caller has to check SizeOk
    // itself, as ConvertWithFixes does before calling.
    if (!set.SizeOk()) return out;
    const int cellBaseline = measurement.CellBaseline();

    // What the final step writes for one fix: the fix with the font's width for FreshDrawing to
    // use later, the index of its item, and the width the glyph gets.
    struct Placed {
        Measurement::DrawnFix drawn;
        std::size_t item;
        int width;
    };
    std::vector<Placed> placed;
    for (const GlyphFix& fix : fixes) {
        const auto item = std::find_if(set.Items.begin(), set.Items.end(),
                                       [&](const MeasuredGlyph& g) { return g.Code == fix.code; });
        if (item == set.Items.end()) {
            out.waiting.push_back(fix.code);
            continue;
        }
        int freshBaseline = 0;
        GlyphPixels fresh = FreshDrawing(measurement, *item, freshBaseline);
        // A fix that kept the glyph's width goes with the width drawn now (a
        // fixed-width table's, say); one that changed it needs the width it changed.
        const bool widthKept = fix.from.width == fix.to.width;
        // A fix made 8 to 8 wide on a glyph now 10 wide takes 10; one made 8 to 9 takes 9.
        const int width = widthKept ? item->Width : fix.to.width;
        const InkBox toInk = InkOf(fix.to, fix.baseline);
        std::string reason;
        // The first test that fails gives the reason. The last one can fail only where the width
        // was kept: a fix 10 wide with ink in column index 8 does not fit a glyph now 8 wide, and
        // the message counts that column as 9.
        if (!GlyphFix::SameInk(fresh, freshBaseline, fix.from, fix.baseline))
            reason = "the font draws code " + std::to_string(fix.code) + " otherwise than when it was fixed";
        else if (!widthKept && fresh.width != fix.from.width)
            reason = "code " + std::to_string(fix.code) + " is drawn " + std::to_string(fresh.width) +
                     " pixels wide, and was " + std::to_string(fix.from.width) + " when it was fixed to " +
                     std::to_string(fix.to.width);
        else if (toInk.right >= width)
            reason = "the fix of code " + std::to_string(fix.code) + " has ink in column " +
                     std::to_string(toInk.right + 1) + ", and the glyph is " + std::to_string(width) +
                     " pixels wide now";
        if (!reason.empty()) {
            // Recorded before the choice is looked at, so a fix applied with KeepFixes is listed
            // both here and among the applied codes.
            out.conflicts.push_back({fix, reason, std::move(fresh), freshBaseline});
            if (choice != ConflictChoice::KeepFixes) continue;
        }
        // A fix kept in spite of a conflict is the glyph as the person made it.
        placed.push_back({{fix, item->Width},
                          static_cast<std::size_t>(item - set.Items.begin()),
                          reason.empty() ? width : fix.to.width});
    }

    // The cell that holds every fix's ink as well as the font's.
    int top = 0, bottom = set.CellHeight - 1, cellWidth = set.CellWidth;
    std::vector<int> outside;
    // Levels go back to rows of the present cell. With a cell baseline of 10, ink at level -12
    // lands on row -2, so top becomes -2. Starting from the font's own cell means it can grow but
    // not shrink.
    for (const Placed& p : placed) {
        const InkBox ink = InkOf(p.drawn.fix.to, p.drawn.fix.baseline);
        if (ink.Any()) {
            top = std::min(top, cellBaseline + ink.top);
            bottom = std::max(bottom, cellBaseline + ink.bottom);
            cellWidth = std::max(cellWidth, ink.right + 1);
        }
        // A glyph's width may pass the cell by one column, hence the - 1 here and the limit of
        // kMaxCell + 1 below. Its ink still has to lie inside the cell, which the step above sees
        // to.
        cellWidth = std::max(cellWidth, p.width - 1);
        if (p.width > kMaxCell + 1) outside.push_back(p.drawn.fix.code);
    }
    const int height = bottom - top + 1;
    // The message names all the fixes to be placed, not just those that pass the limit. A problem
    // stops the conversion under every choice, KeepFixes included.
    if (height > kMaxCell || cellWidth > kMaxCell || !outside.empty()) {
        std::vector<int> codes;
        for (const Placed& p : placed) codes.push_back(p.drawn.fix.code);
        out.problems.push_back("the fixes of codes " + CodeRangesText(codes) + " need a cell of " +
                               std::to_string(cellWidth) + " x " + std::to_string(height) +
                               " pixels: the table holds at most " + std::to_string(kMaxCell) + " x " +
                               std::to_string(kMaxCell));
    }
    if (out.Stops(choice)) return out;

    // A negative top moves the top row up and so raises CellBaseline by as much: with top -2 a
    // baseline of 10 becomes 12, and the font's glyphs and the fixes move down together.
    set.TopRow += top;
    set.CellHeight = height;
    set.CellWidth = cellWidth;
    // The rows are shared by the whole table, so glyphs without a fix get the new height too.
    for (MeasuredGlyph& item : set.Items) item.Height = height;
    measurement.fixes.clear();
    for (Placed& p : placed) {
        set.Items[p.item].Width = p.width;
        // The code is read before the next line moves the fix away.
        out.applied.push_back(p.drawn.fix.code);
        measurement.fixes.push_back(std::move(p.drawn));
    }
    std::sort(measurement.fixes.begin(), measurement.fixes.end(),
              [](const Measurement::DrawnFix& a, const Measurement::DrawnFix& b) { return a.fix.code < b.fix.code; });
    std::sort(out.applied.begin(), out.applied.end());
    return out;
}

FixedConversion ConvertWithFixes(const ConversionRequest& request, const std::vector<GlyphFix>& fixes,
                                 ConflictChoice choice, const FontOpener& opener)
{
    Measurement measured = Measure(request, opener);
    // Must come before ApplyFixes, which would return an outcome that does not stop for a
    // measurement without a usable size.
    if (!measured.set.SizeOk()) throw Error(MeasureProblem(measured.set.Outcome));
    FixedConversion result;
    result.outcome = ApplyFixes(measured, fixes, choice);
    if (result.outcome.Stops(choice)) return result;
    result.conversion = ConvertMeasured(std::move(measured));
    return result;
}

// Compares the two tables glyph by glyph and starts from the given fixes, so a glyph nobody
// touched keeps its fix, and fixes waiting for another range stay as well.
std::vector<GlyphFix> FixesFromEdits(const Measurement& measurement, const std::vector<GlyphFix>& fixes,
                                     const DecodedTable& converted, const DecodedTable& edited)
{
    for (const ReadProblem& problem : edited.problems)
        if (problem.kind == ReadProblem::Kind::Error)
            throw Error("the edited table does not read: line " + std::to_string(problem.line) + ": " +
                        problem.message);
    if (!edited.Valid()) throw Error("the edited table does not read");
    if (edited.height != converted.height)
        throw Error("the edited table is " + std::to_string(edited.height) + " rows high, the project's " +
                    std::to_string(converted.height) + ": it was made with other settings");
    // This refuses added codes; the lookup in the loop below refuses missing ones. Together they
    // make both tables hold the same codes.
    for (const DecodedGlyph& glyph : edited.glyphs)
        if (glyph.code < 0 || converted.Find(glyph.code) < 0)
            throw Error("line " + std::to_string(glyph.line) + ": the edited table holds code " +
                        std::to_string(glyph.code) + ", which the project's range does not");
    Project project;
    project.fixes = fixes;
    for (const DecodedGlyph& glyph : converted.glyphs) {
        const int index = edited.Find(glyph.code);
        if (index < 0)
            throw Error("the edited table has no glyph of code " + std::to_string(glyph.code) +
                        ", which the project's range holds");
        const GlyphPixels now = GlyphPixels::Of(glyph);
        GlyphPixels made = GlyphPixels::Of(edited.glyphs[static_cast<std::size_t>(index)]);
        // Both pictures are still as the table shows them, inverted or not, so they compare
        // directly. Only the edited one is flipped afterwards, as the converted one is not needed
        // again.
        if (now == made) continue;
        // An inverted table shows the glyph flipped: the fix is of the glyph
        // as the font draws it, and is inverted with the rest when applied.
        if (measurement.request.options.invert)
            for (std::uint8_t& pixel : made.pixels) pixel = pixel ? 0 : 1;
        const auto item = std::find_if(measurement.set.Items.begin(), measurement.set.Items.end(),
                                       [&](const MeasuredGlyph& g) { return g.Code == glyph.code; });
        // The edited rows are read against the measurement's baseline, which holds only while
        // table and measurement have the same cell height.
        if (item == measurement.set.Items.end() || measurement.set.CellHeight != converted.height)
            throw Error("the converted table does not match its measurement at code " + std::to_string(glyph.code));
        int baseline = 0;
        GlyphPixels fresh = FreshDrawing(measurement, *item, baseline);
        if (GlyphFix::SameGlyph(fresh, baseline, made, baseline)) {
            project.RemoveFix(glyph.code);  // edited back to what the font draws
            continue;
        }
        // The fix starts from the font's drawing even where the glyph was fixed before, so
        // repeated edits leave one fix from the fresh glyph to the latest picture.
        project.SetFix(Cropped({glyph.code, baseline, std::move(fresh), made, 0}));
    }
    return project.fixes;
}

GlyphFix RebasedFix(const Measurement& measurement, const GlyphFix& fix)
{
    const GlyphSet& set = measurement.set;
    const auto item =
        std::find_if(set.Items.begin(), set.Items.end(), [&](const MeasuredGlyph& g) { return g.Code == fix.code; });
    if (item == set.Items.end()) throw Error("code " + std::to_string(fix.code) + " is not in the range");
    int baseline = 0;
    // Works on a measurement with fixes applied too, as FreshDrawing gives the font's glyph and
    // not the fix.
    GlyphPixels fresh = FreshDrawing(measurement, *item, baseline);
    // The person's picture in the cell's rows, level with the drawing on the baseline.
    GlyphPixels made(fix.to.width, set.CellHeight);
    // With a cell baseline of 12 and a fix baseline of 9, cell row 3 reads row 0 of the fix, both
    // level -9. Rows above that ask for negative rows, which have to read as no ink. Only the
    // cell's rows are copied, so the cell must be tall enough for the fix.
    for (int y = 0; y < made.height; ++y)
        for (int x = 0; x < made.width; ++x) made.Set(x, y, fix.to.Ink(x, y - baseline + fix.baseline));
    return Cropped({fix.code, baseline, std::move(fresh), std::move(made), fix.line});
}

std::string WaitingFixesNote(const std::vector<int>& waiting)
{
    if (waiting.empty()) return {};
    const bool one = waiting.size() == 1;
    return std::string(one ? "the fix of code " : "the fixes of codes ") + CodeRangesText(waiting) +
           " not used: the range does not hold " + (one ? "it" : "them") + " (the project keeps " +
           (one ? "it)" : "them)");
}

std::string ConflictText(const FixConflict& conflict)
{
    const GlyphFix& fix = conflict.fix;
    std::string text = "code " + std::to_string(fix.code) + ": " + conflict.reason + "\n";
    // Both pictures side by side, level with each other on the baseline.
    const bool drawn = conflict.drawn.height > 0;
    // The range of levels covers both pictures: a fix of 12 rows with baseline 9 spans -9 to 2,
    // and a drawing of 16 rows with baseline 12 widens that to -12 to 3.
    int first = -fix.baseline, last = fix.to.height - fix.baseline - 1;
    if (drawn) {
        first = std::min(first, -conflict.drawnBaseline);
        last = std::max(last, conflict.drawn.height - conflict.drawnBaseline - 1);
    }
    // At least 9 columns, the length of the heading "drawn now", so that the second column starts
    // at the same place in each line.
    const int drawnWidth = std::max<int>(conflict.drawn.width, 9);
    const auto pad = [](std::string s, int width) {
        // Only lengthens: text already wider than the column is kept whole.
        s.resize(static_cast<std::size_t>(std::max<int>(width, static_cast<int>(s.size()))), ' ');
        return s;
    };
    text += "  " + pad(drawn ? "drawn now" : "", drawnWidth) + "  fixed\n";
    for (int level = first; level <= last; ++level) {
        const auto row = [&](const GlyphPixels& p, int baseline, int width) {
            // A level one picture does not reach gives a blank row of full width, which keeps the
            // other picture in its column.
            const int y = level + baseline;
            return pad(y >= 0 && y < p.height ? PixelRowText(p, y) : std::string(), width);
        };
        std::string line = "  " + row(conflict.drawn, conflict.drawnBaseline, drawnWidth) + "  " +
                           row(fix.to, fix.baseline, fix.to.width);
        // Level -1 is the last row above the baseline, so the mark stands beside the row the
        // glyphs rest on.
        if (level == -1) line += "  <- baseline";
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

}  // namespace fc
