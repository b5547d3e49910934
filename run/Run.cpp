#include "run/Run.h"

#include "core/Range.h"
#include "core/Style.h"
#include "core/Text.h"

#include <algorithm>

namespace fc {

Measurement Measure(const ConversionRequest& request, const FontOpener& opener)
{
    Measurement m;
    m.request = request;
    m.font = opener(request.font);
    if (!m.font) throw Error("The font could not be opened");
    GlyphBitmap scratch;
    m.set = MeasureGlyphs(*m.font, request.codes, request.font.codePage, request.options.fixedWidth, scratch);
    m.fontName = request.font.file.empty() ? request.font.name : m.font->Name();
    for (const MeasuredGlyph& item : m.set.Items)
        if (!m.font->HasGlyph(item.Drawn())) m.missing.push_back(item.Code);
    return m;
}

const Measurement::DrawnFix* Measurement::FixOf(int code) const
{
    for (const DrawnFix& drawn : fixes)
        if (drawn.fix.code == code) return &drawn;
    return nullptr;
}

int Measurement::CellBaseline() const { return (font ? font->Ascent() : 0) - set.TopRow; }

std::string MeasureProblem(MeasureOutcome outcome)
{
    switch (outcome) {
    case MeasureOutcome::Fits: return "";
    case MeasureOutcome::TooLarge: return "Font size is too large, maximum pixels is 50 x 50";
    case MeasureOutcome::NoCharacters: return "The character range selects no character";
    case MeasureOutcome::NoInk: return "No character of the range has any ink in this font";
    }
    return "";
}

TableNames NamesOf(const Measurement& measurement)
{
    TableNames names;
    names.fontName = IdentifierText(measurement.fontName);
    names.style = measurement.request.font.style;
    names.points = measurement.request.font.points;
    return names;
}

std::vector<std::string> MeasureWarnings(const Measurement& measurement)
{
    std::vector<std::string> warnings;
    // A name that is not installed is drawn in the system's nearest face,
    // whose widths differ: the table will not match the font the name says.
    // A Windows core name served by its metric-compatible family (Arial by
    // Liberation Sans) gives the same advances and needs no word, nor does
    // "Default", which asks for the default face whatever it is.
    const FontRequest& font = measurement.request.font;
    if (font.file.empty() && HasFontList()) {
        try {
            const ServedFont served = ServedFamily(font.name, font.style);
            if (served.kind == ServedFont::Kind::Substitute)
                warnings.push_back(Quoted(font.name) + " is not installed; drawn with " + served.family);
        } catch (const Error&) {
            // the font could be opened, so something stood in; nothing to add
        }
    }
    const std::size_t missing = measurement.missing.size();
    if (missing > 0) {
        std::string codes = CodeRangesText(std::vector<int>(measurement.missing.begin(), measurement.missing.end()));
        if (codes.size() > 80) codes = codes.substr(0, codes.rfind(", ", 80)) + ", ...";
        warnings.push_back(std::to_string(missing) + (missing == 1 ? " code" : " codes") + " of the range " +
                           (missing == 1 ? "has" : "have") + " no glyph in this font (" + codes +
                           "): the table holds the font's missing-glyph shape there");
    }
    return warnings;
}

ConversionRun::ConversionRun(Measurement measurement) : measurement_(std::move(measurement))
{
    const GlyphSet& set = measurement_.set;
    bitmap_.SetSize(set.CellWidth, set.CellHeight);
    table_.names = NamesOf(measurement_);
    table_.options = measurement_.request.options;
    table_.CellWidth = set.CellWidth;
    table_.CellHeight = set.CellHeight;
    table_.glyphs.reserve(set.Items.size());
}

ConversionRun::Tick ConversionRun::ConvertNextGlyph()
{
    const GlyphSet& set = measurement_.set;
    if (!set.SizeOk() || set.Items.empty()) return Tick::Aborted;
    if (currentIndex_ < Count()) {
        const MeasuredGlyph& item = set.Items[static_cast<std::size_t>(currentIndex_)];
        // Drawn into a bitmap of the cell, shifted up by the top row: every
        // ink pixel of the set lies inside it, and what lies beyond reads white.
        if (const Measurement::DrawnFix* drawn = measurement_.FixOf(item.Code)) {
            // The person's pixels, on the baseline where they made them.
            bitmap_.FillWhite();
            const GlyphFix& fix = drawn->fix;
            const int top = measurement_.CellBaseline() - fix.baseline;
            for (int y = 0; y < fix.to.height; ++y)
                for (int x = 0; x < fix.to.width; ++x)
                    if (fix.to.Ink(x, y)) bitmap_.SetInk(x, top + y);
        } else {
            DrawGlyph(*measurement_.font, set, item, bitmap_);
        }
        table_.glyphs.push_back(EncodeGlyph(bitmap_, item, set.CellHeight, measurement_.request.options.scan));
        ++currentIndex_;
        if (currentIndex_ < Count()) return Tick::Converted;
    }
    // Written once; when the index cannot hold the table this throws, and
    // again at every later call: the run never completes without its text.
    if (text_.empty()) text_ = WriteIncludeFile(table_);
    return Tick::Completed;
}

GlyphProgress ConversionRun::Progress() const
{
    GlyphProgress p;
    p.count = Count();
    p.index = currentIndex_ - 1;
    if (p.index >= 0) p.code = measurement_.set.Items[static_cast<std::size_t>(p.index)].Code;
    p.drawn = &bitmap_;
    return p;
}

Conversion Convert(const ConversionRequest& request, const FontOpener& opener, const ProgressCallback& progress)
{
    Measurement measured = Measure(request, opener);
    if (!measured.set.SizeOk()) throw Error(MeasureProblem(measured.set.Outcome));
    return ConvertMeasured(std::move(measured), progress);
}

Conversion ConvertMeasured(Measurement measured, const ProgressCallback& progress)
{
    if (!measured.set.SizeOk()) throw Error(MeasureProblem(measured.set.Outcome));
    Conversion result;
    result.fontName = measured.fontName;
    result.warnings = MeasureWarnings(measured);
    ConversionRun run(std::move(measured));
    while (true) {
        const ConversionRun::Tick tick = run.ConvertNextGlyph();
        if (progress) progress(run.Progress());
        if (tick == ConversionRun::Tick::Completed) break;
        if (tick == ConversionRun::Tick::Aborted) throw Error("Conversion aborted");
    }
    result.names = run.Names();
    result.text = run.TakeText();
    return result;
}

} // namespace fc
