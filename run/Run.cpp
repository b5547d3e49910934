#include "run/Run.h"

#include "core/Range.h"
#include "core/Style.h"
#include "core/Text.h"

#include <algorithm>
#include <optional>

namespace fc {

const Measurement::DrawnFix* Measurement::FixOf(int code) const
{
    for (const DrawnFix& drawn : fixes)
        if (drawn.fix.code == code) return &drawn;
    return nullptr;
}

int Measurement::CellBaseline() const
{
    return (font ? font->Ascent() : 0) - set.TopRow;
}

namespace {

// The font at the request's own size, with its glyphs from elsewhere, measured.
Measurement MeasureAt(const ConversionRequest& request, const FontOpener& opener)
{
    Measurement m;
    m.request = request;
    std::shared_ptr<CanvasFont> font = opener(request.font);
    if (!font) throw Error("The font could not be opened");
    m.font = WithGlyphSources(std::move(font), request.font, request.glyphs);
    GlyphBitmap scratch;
    m.set = MeasureGlyphs(*m.font, request.codes, request.font.codePage, request.options.fixedWidth, scratch);
    if (request.options.tabularDigits) EvenDigitWidths(m.set);
    m.fontName = request.font.file.empty() ? request.font.name : m.font->Name();
    for (const MeasuredGlyph& item : m.set.Items)
        if (!m.font->HasGlyph(item.Drawn())) m.missing.push_back(item.Code);
    return m;
}

// "14 pixels", "13, 14 and 16 pixels".
std::string PixelList(const std::vector<int>& pixels)
{
    std::string text;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        text += (i == 0 ? "" : i + 1 == pixels.size() ? " and " : ", ") + std::to_string(pixels[i]);
    return text + (pixels.size() == 1 && pixels[0] == 1 ? " pixel" : " pixels");
}

// The strikes of a font file without outlines; nothing for a scalable font
// or a family name.
std::optional<std::vector<int>> BitmapSizes(const FontRequest& font)
{
    if (font.file.empty()) return std::nullopt;
    FontFileSizes sizes = FontFilePixelSizes(font.file);
    if (sizes.scalable) return std::nullopt;
    return std::move(sizes.pixels);
}

// A size in pixels: the largest em whose table is at most that many rows.
Measurement MeasurePixels(const ConversionRequest& request, const FontOpener& opener)
{
    const int want = request.pixelHeight;
    auto at = [&](int ppem) {
        ConversionRequest r = request;
        r.font.points = ppem;
        r.font.dpi = 72;  // an em of `points` pixels
        return MeasureAt(r, opener);
    };
    // Within the height (or without ink yet, as the smallest ems may be).
    auto low = [&](const Measurement& m) {
        return m.set.Outcome == MeasureOutcome::NoInk ||
               (m.set.Outcome == MeasureOutcome::Fits && m.set.CellHeight <= want);
    };
    auto made = [&](const Measurement& m) { return m.set.Outcome == MeasureOutcome::Fits && m.set.CellHeight <= want; };
    const std::string font = request.font.file.empty() ? Quoted(request.font.name) : Quoted(request.font.file);

    if (const auto strikes = BitmapSizes(request.font)) {
        // A bitmap font converts at its own sizes: the one asked for, or
        // else the tallest whose table is low enough.
        if (std::find(strikes->begin(), strikes->end(), want) != strikes->end()) return at(want);
        for (auto it = strikes->rbegin(); it != strikes->rend(); ++it) {
            Measurement m = at(*it);
            if (made(m)) return m;
        }
        std::string ask;
        if (!strikes->empty())
            ask = ": write '" + std::to_string(strikes->front()) + "px' for its " + std::to_string(strikes->front()) +
                  "-pixel size";
        throw Error("Font " + font + " is a bitmap font with no size whose table is at most " + std::to_string(want) +
                    " pixels high; its sizes are " + (strikes->empty() ? std::string("none") : PixelList(*strikes)) +
                    ask);
    }

    {
        Measurement first = at(want);
        if (first.set.Outcome == MeasureOutcome::NoCharacters) return first;
    }
    // The height grows with the em, though not strictly (hinting rounds each
    // size its own way): a search for the last low em, then a look at the
    // few above it for one that is low again.
    int lo = 0;  // low (an em of 0 draws nothing)
    int hi = want;
    while (hi < kMaxPixelsPerEm && low(at(hi))) {
        lo = hi;
        hi = std::min(kMaxPixelsPerEm, hi * 2);
    }
    if (hi == kMaxPixelsPerEm && low(at(hi))) lo = hi;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (low(at(mid)) ? lo : hi) = mid;
    }
    std::optional<Measurement> best;
    for (int ppem = std::min(kMaxPixelsPerEm, lo + 3); ppem >= 1 && ppem >= lo - 2 && !best; --ppem) {
        Measurement m = at(ppem);
        if (made(m)) best = std::move(m);
    }
    if (!best)
        for (int ppem = lo - 3; ppem >= 1 && !best; --ppem) {
            Measurement m = at(ppem);
            if (made(m))
                best = std::move(m);
            else if (m.set.Outcome == MeasureOutcome::NoInk)
                break;
        }
    if (!best) {
        Measurement m = at(std::max(1, hi));
        throw Error("No size of the font " + font + " makes a table at most " + std::to_string(want) +
                    " pixels high: its glyphs have no ink below that, and at an em of " +
                    std::to_string(std::max(1, hi)) + " pixels the table is " + std::to_string(m.set.CellHeight) +
                    " pixels high");
    }
    return std::move(*best);
}

}  // namespace

Measurement Measure(const ConversionRequest& request, const FontOpener& opener)
{
    if (request.pixelHeight > 0) return MeasurePixels(request, opener);
    try {
        return MeasureAt(request, opener);
    } catch (const Error& e) {
        // A bitmap font asked for in points: the font's message names its
        // sizes; the way to ask for one goes with it.
        std::optional<std::vector<int>> strikes;
        try {
            strikes = BitmapSizes(request.font);
        } catch (const Error&) {
        }
        const int ppem = PixelsPerEm(request.font.points, request.font.dpi);
        if (!strikes || strikes->empty() || std::find(strikes->begin(), strikes->end(), ppem) != strikes->end()) throw;
        std::string ask;
        for (std::size_t i = 0; i < strikes->size(); ++i)
            ask += (i == 0                     ? ""
                    : i + 1 == strikes->size() ? " or "
                                               : ", ") +
                   ("'" + std::to_string((*strikes)[i]) + "px'");
        throw Error(std::string(e.what()) + ": write " + ask + " as the size to convert it at its own size");
    }
}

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
    names.points =
        measurement.request.pixelHeight > 0 ? measurement.request.pixelHeight : measurement.request.font.points;
    names.pixels = measurement.request.pixelHeight > 0;
    return names;
}

std::size_t TableBytes(const std::vector<EncodedGlyph>& glyphs)
{
    std::size_t bytes = 2 + 2 * glyphs.size();
    for (const EncodedGlyph& glyph : glyphs) bytes += static_cast<std::size_t>(glyph.DataCount);
    return bytes;
}

std::string BudgetProblem(const std::vector<EncodedGlyph>& glyphs, int budget, int codePage)
{
    const std::size_t bytes = TableBytes(glyphs);
    std::vector<const EncodedGlyph*> widest;
    for (const EncodedGlyph& glyph : glyphs) widest.push_back(&glyph);
    std::stable_sort(widest.begin(), widest.end(),
                     [](const EncodedGlyph* a, const EncodedGlyph* b) { return a->DataCount > b->DataCount; });
    std::string list;
    for (std::size_t i = 0; i < widest.size() && i < 5; ++i) {
        const EncodedGlyph& g = *widest[i];
        // The character where it is one to see; a code the code page leaves
        // to a control character goes by its number alone, and a glyph drawn
        // from elsewhere by where it came from (the code page's character at
        // that code is not what the table shows there).
        const char32_t c = CodePageToUnicode(g.Code, codePage);
        const bool visible = g.Source.empty() && c > 32 && !(c >= 0x7F && c <= 0x9F);
        const std::string shown =
            g.Code == 32 && g.Source.empty() ? std::string("space (")
            : visible ? "'" + CodePageToUtf8(std::string(1, static_cast<char>(g.Code)), codePage) + "' ("
                      : std::string("(");
        list += (i == 0 ? "" : ", ") + shown + "code " + std::to_string(g.Code) + ", " +
                (g.Source.empty() ? std::string() : g.Source + ", ") + std::to_string(2 + g.DataCount) + " bytes)";
    }
    return "The table takes " + std::to_string(bytes) + " bytes, over the budget of " + std::to_string(budget) +
           " bytes by " + std::to_string(bytes - static_cast<std::size_t>(budget)) +
           "; it is not written. Its widest glyphs, each with its index entry: " + list;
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

namespace {

// Flips the pixels of the glyph's cell, `width` columns by `height` rows:
// ink becomes white and white ink.
void InvertCell(GlyphBitmap& bitmap, int width, int height)
{
    // A glyph's encoded width may pass the drawing's (its blank advance columns).
    GlyphBitmap flipped;
    flipped.SetSize(std::max(bitmap.Width(), width), std::max(bitmap.Height(), height));
    flipped.FillWhite();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!bitmap.IsInk(x, y)) flipped.SetInk(x, y);
    bitmap = std::move(flipped);
}

}  // namespace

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
        // An inverted table flips the glyph's whole encoded cell, whatever drew it.
        if (measurement_.request.options.invert) InvertCell(bitmap_, item.Width, set.CellHeight);
        table_.glyphs.push_back(EncodeGlyph(bitmap_, item, set.CellHeight, measurement_.request.options.scan));
        for (const GlyphSource& source : measurement_.request.glyphs)
            if (source.code == item.Code)
                table_.glyphs.back().Source = GlyphSourceNote(source, measurement_.request.font.codePage);
        ++currentIndex_;
        if (currentIndex_ < Count()) return Tick::Converted;
    }
    // Written once; when the index cannot hold the table this throws, and
    // again at every later call: the run never completes without its text.
    if (text_.empty()) {
        // Every glyph of a font file that changed on disk meanwhile may not
        // be of one font.
        measurement_.font->CheckFile();
        // A table over its budget is no table: nothing of it is written.
        const int budget = measurement_.request.budget;
        if (budget > 0 && TableBytes(table_.glyphs) > static_cast<std::size_t>(budget))
            throw Error(BudgetProblem(table_.glyphs, budget, measurement_.request.font.codePage));
        text_ = WriteIncludeFile(table_);
    }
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
    result.bytes = TableBytes(run.Glyphs());
    result.text = run.TakeText();
    return result;
}

}  // namespace fc
