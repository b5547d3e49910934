// Conversions on the page: the whole table at once (convert, as
// font-converter-cli writes it), whether a font takes the settings
// (measure), and the run the page watches glyph by glyph (Conversion). All
// go through the conversion session the desktop program and the command
// line drive: the same measurement, the same fixes settled the same way,
// the same status, grid and messages.
#include "core/Text.h"
#include "session/Session.h"
#include "web/FontFiles.h"
#include "web/ProjectBinding.h"
#include "web/SettingsObject.h"
#include "web/Values.h"

#include <emscripten/bind.h>

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace fc::web {
namespace {

// A measurement that allows no run: for a size too large, the page marks the size box.
val MeasureFailure(const MeasureError& e, const std::vector<std::string>& warnings = {})
{
    val out = Failure(e.what(), false, warnings);
    if (e.SizeTooLarge()) out.set("field", std::string("size"));
    return out;
}

// convert(fontBytes, fileName, options): the whole table at once, as
// font-converter-cli --font-file writes it; a project's fixes settled as
// --project settles them (options.project), the project left as it is.
val Convert(const val& font, const std::string& fileName, const val& options)
{
    FontFiles& fonts = Fonts();
    // The settings' warnings stand beside a failed conversion too, as the
    // command line prints them before its error.
    std::vector<std::string> warnings;
    try {
        const std::string path = fonts.Place(FontBytes(font, fileName), fileName);
        const ParsedSettings parsed = ParseOrThrow(path, options);
        warnings = Texts(parsed.warnings);
        Measurement measured = MeasureToConvert(*parsed.request);
        const FixChoices choices = FixChoicesOf(options);
        const SettledFixes settled = SettleProjectFixes(measured, choices, warnings);
        const fc::Conversion conversion = ConvertMeasured(std::move(measured));
        warnings.insert(warnings.end(), conversion.warnings.begin(), conversion.warnings.end());
        val out = Converted(conversion, warnings);
        if (choices.project) out.set("fixed", CodeList(settled.outcome.applied));
        return out;
    } catch (const Refused& r) {
        return RefusedFailure(r);
    } catch (const Conflicted& c) {
        return ConflictFailure(c, warnings);
    } catch (const MeasureError& e) {
        return MeasureFailure(e, warnings);
    } catch (const std::exception& e) {
        return Failure(fonts.Shown(e.what()), false, warnings);
    }
}

// measure(fontBytes, fileName, options): whether the font takes the
// settings, for the page to say so while the boxes are typed in: { ok } or
// { ok: false, error, field } with field 'size' for a size too large for
// the font (its message says the largest size that fits), and a refused
// setting's field as settings() gives it.
val MeasureFont(const val& font, const std::string& fileName, const val& options)
{
    FontFiles& fonts = Fonts();
    try {
        const std::string path = fonts.Place(FontBytes(font, fileName), fileName);
        const ParsedSettings parsed = ParseOrThrow(path, options);
        try {
            MeasureToConvert(*parsed.request);
        } catch (const MeasureError& e) {
            // Only a size too large is the boxes' to correct while typing;
            // the rest the conversion says.
            if (e.SizeTooLarge()) return MeasureFailure(e);
        }
        val out = val::object();
        out.set("ok", true);
        return out;
    } catch (const Refused& r) {
        return RefusedFailure(r);
    } catch (const std::exception& e) {
        return Failure(fonts.Shown(e.what()), false);
    }
}

// fontSizes(fontBytes, fileName): { scalable, pixels, gridEm } of a font
// file, for the size list to offer a bitmap font's own sizes ("14px"), or a
// pixel-grid outline's (gridEm > 0).
val FontSizes(const val& font, const std::string& fileName)
{
    val out = val::object();
    try {
        const FontFileSizes sizes = FontFilePixelSizes(Fonts().Place(FontBytes(font, fileName), fileName));
        out.set("ok", true);
        out.set("scalable", sizes.scalable);
        out.set("gridEm", sizes.gridEm);
        val pixels = val::array();
        for (const int px : sizes.pixels) pixels.call<void>("push", px);
        out.set("pixels", pixels);
    } catch (const std::exception& e) {
        return Failure(Fonts().Shown(e.what()), false);
    }
    return out;
}

// fontFaces(fontBytes, fileName): { faces: [{ name, family, style }] } of a
// font file, in the order --face counts them, for the face box to offer a
// collection's faces.
val FontFaces(const val& font, const std::string& fileName)
{
    val out = val::object();
    try {
        const std::vector<FontFileFace> faces = FontFileFaces(Fonts().Place(FontBytes(font, fileName), fileName));
        out.set("ok", true);
        val list = val::array();
        for (const FontFileFace& face : faces) {
            val item = val::object();
            item.set("name", face.name);
            item.set("family", face.family);
            item.set("style", face.style);
            list.call<void>("push", item);
        }
        out.set("faces", list);
    } catch (const std::exception& e) {
        return Failure(Fonts().Shown(e.what()), false);
    }
    return out;
}

// The desktop program's run: measure, then one glyph per step with the
// enlarged grid showing the glyph just converted; the table is written after
// the last one. A project's fixes settled for it become the project's when
// it completes, as the desktop program keeps the person's answers.
class PageConversion {
public:
    val Begin(const val& font, const std::string& fileName, const val& options)
    {
        FontFiles& fonts = Fonts();
        run_.reset();
        warnings_.clear();
        project_ = nullptr;
        try {
            const std::string path = fonts.Place(FontBytes(font, fileName), fileName);
            const ParsedSettings parsed = ParseOrThrow(path, options);
            warnings_ = Texts(parsed.warnings);
            Measurement measured = MeasureToConvert(*parsed.request);
            const FixChoices choices = FixChoicesOf(options);
            settled_ = SettleProjectFixes(measured, choices, warnings_);
            project_ = choices.project;
            const std::vector<std::string> table = MeasureWarnings(measured);
            warnings_.insert(warnings_.end(), table.begin(), table.end());
            run_.emplace(std::move(measured));
            val out = State();
            out.set("ok", true);
            return out;
        } catch (const Refused& r) {
            return RefusedFailure(r);
        } catch (const MeasureError& e) {
            return MeasureFailure(e, warnings_);
        } catch (const Conflicted& c) {
            return ConflictFailure(c, warnings_);
        } catch (const std::exception& e) {
            return Failure(fonts.Shown(e.what()), false, warnings_);
        }
    }

    // Converts up to `count` glyphs; the state after the last of them.
    val Step(int count)
    {
        if (!run_) return Failure("No conversion has begun", false);
        try {
            for (int i = 0; i < count && !run_->Done(); ++i)
                if (run_->Step() == RunSession::Tick::Aborted) throw Error(run_->Status());
            val out = State();
            out.set("ok", true);
            return out;
        } catch (const std::exception& e) {
            val out = Failure(Fonts().Shown(e.what()), false, warnings_);
            // A table over its budget: the page marks the budget's box.
            if (run_->OverBudget()) out.set("field", std::string("budget"));
            return out;
        }
    }

    // The enlarged grid: the cell's cols x rows marks, row by row (0 blank,
    // 1 ink, 2 not scanned).
    val Grid() const
    {
        val out = val::object();
        if (!run_) {
            out.set("cols", 0);
            out.set("rows", 0);
            out.set("marks", Bytes(std::vector<std::uint8_t>()));
            return out;
        }
        const fc::Grid grid = run_->GridNow();
        std::vector<std::uint8_t> marks(grid.marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i) marks[i] = static_cast<std::uint8_t>(grid.marks[i]);
        out.set("cols", grid.cols);
        out.set("rows", grid.rows);
        out.set("marks", Bytes(marks));
        return out;
    }

    val Result()
    {
        if (!run_ || !Completed()) return Failure("The conversion has not finished", false);
        const ConversionRun& run = run_->Run();
        val out = Converted(run.Text(), run.Names(), run.Measured().fontName, warnings_);
        out.set("flashBytes", static_cast<double>(run_->Bytes()));
        out.set("fixed", CodeList(settled_.outcome.applied));
        if (project_) project_->Settle(settled_.fixes);
        project_ = nullptr;
        return out;
    }

private:
    bool Completed() const { return run_->Done() && !run_->Run().Text().empty(); }

    val State() const
    {
        val out = val::object();
        const ConversionRun& run = run_->Run();
        out.set("done", Completed());
        out.set("index", run.CurrentIndex());
        out.set("count", run.Count());
        const GlyphProgress progress = run.Progress();
        out.set("code", progress.index >= 0 ? static_cast<int>(progress.code) : -1);
        // The desktop program's status line for the glyph just converted.
        out.set("status", run_->LastGlyphStatus());
        out.set("warnings", Strings(warnings_));
        return out;
    }

    std::optional<RunSession> run_;
    std::vector<std::string> warnings_;
    SettledFixes settled_;
    ProjectFile* project_ = nullptr;  // the project whose fixes were settled
};

}  // namespace
}  // namespace fc::web

EMSCRIPTEN_BINDINGS(conversions)
{
    using fc::web::PageConversion;
    emscripten::function("convert", &fc::web::Convert);
    emscripten::function("fontSizes", &fc::web::FontSizes);
    emscripten::function("fontFaces", &fc::web::FontFaces);
    emscripten::function("measure", &fc::web::MeasureFont);
    emscripten::class_<PageConversion>("Conversion")
        .constructor<>()
        .function("begin", &PageConversion::Begin)
        .function("step", &PageConversion::Step)
        .function("grid", &PageConversion::Grid)
        .function("result", &PageConversion::Result);
}
