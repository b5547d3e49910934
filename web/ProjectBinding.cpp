/*
 * Lets JavaScript read, hold and write back a project, and settles its fixes for a conversion.
 * Reading goes through a temporary folder in the page's file system, where the files named by the
 * text are laid out before ReadProject looks for them. Open stores the result in `project_`, which
 * the later calls share: Write copies its fixes, while TakeEdits replaces them. A conversion takes
 * its answers from FixChoicesOf and hands them to SettleProjectFixes, which throws when a conflict
 * is left open; ConflictFailure turns that into an object for the page. Failures caught here come
 * back as objects, not as exceptions.
 */
#include "web/ProjectBinding.h"

#include "core/Text.h"
#include "run/OutputFile.h"
#include "web/FontFiles.h"
#include "web/SettingsObject.h"
#include "writer/Reader.h"

#include <emscripten/bind.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fc::web {
namespace {

// Both pictures use the fix's one baseline, so `from` and `to` can be compared row by row.
val FixValue(const fc::GlyphFix& fix)
{
    val out = val::object();
    out.set("code", fix.code);
    out.set("line", fix.line);
    out.set("from", Pixels(fix.from, fix.baseline));
    out.set("to", Pixels(fix.to, fix.baseline));
    return out;
}

// Runs `f` with the current folder a new, empty one of the page's own,
// named to it as "."; the folder goes afterwards.
template <typename F>
void InFolder(const F& f)
{
    namespace fs = std::filesystem;
    // Counts up on every call and is never reset, so a folder that could not be removed is not met
    // again by a later call.
    static int serial = 0;
    const fs::path folder = fs::path("/projects") / std::to_string(++serial);
    fs::create_directories(folder);
    const fs::path cwd = fs::current_path();
    fs::current_path(folder);
    // The exception is held back so that the folder is left and removed on success and failure
    // alike; it is rethrown last.
    std::exception_ptr failed;
    try {
        f(folder.string());
    } catch (...) {
        failed = std::current_exception();
    }
    // The old folder is current again before this one is deleted, so the process is never left
    // standing in a removed folder.
    fs::current_path(cwd);
    // With an error code remove_all reports failure here instead of throwing, which would
    // otherwise hide the exception held in `failed`.
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (failed) std::rethrow_exception(failed);
}

// ReadProject of `text`, each file it names put where it looks: with
// the bytes `files` holds for it, or empty with `placeholders`. A path
// the page's file system has already (a font the page placed, a device)
// is left as it is. The paths read back as the text wrote them.
fc::Project Read(const std::string& text, const val& files, bool placeholders)
{
    namespace fs = std::filesystem;
    fc::Project project;
    InFolder([&](const std::string& folderText) {
        const fs::path folder(folderText);
        // The folder is the page's own: paths inside it read as written.
        const std::string prefix = folderText + "/";
        const auto unfold = [&](std::string t) {
            // Searches again after each cut, so a message that holds several paths loses the
            // prefix from all of them.
            for (std::size_t at; (at = t.find(prefix)) != std::string::npos;) t.erase(at, prefix.size());
            return t;
        };
        // Holds only the files written here. One named by an absolute path lies outside the
        // folder, where InFolder's removal does not reach it.
        std::vector<fs::path> made;
        const auto cleanUp = [&] {
            std::error_code ec;
            for (const fs::path& p : made) fs::remove(p, ec);
        };
        try {
            for (const fc::ProjectFileName& name : fc::ProjectFileNames(text)) {
                const fs::path given(name.path);
                // In folder "/projects/1", "fonts/a.ttf" becomes "/projects/1/fonts/a.ttf"; an
                // absolute path is used unchanged.
                const fs::path at = given.is_absolute() ? given : folder / given;
                std::error_code ec;
                // Also covers a path named twice: once the first mention has written the file, the
                // second finds it and leaves it, so it is recorded in `made` once.
                if (fs::exists(at, ec)) continue;
                std::optional<std::string> bytes;
                if (!files.isUndefined() && !files.isNull()) {
                    const val b = files[name.path];
                    if (!b.isUndefined() && !b.isNull()) bytes = FontBytes(b, name.path);
                }
                // Makes an empty string, not an absent one, so a file of zero bytes is written
                // below.
                if (!bytes && placeholders) bytes.emplace();
                // Nothing is created for a file without bytes, so ReadProject finds it missing and
                // gives its own message.
                if (!bytes) continue;
                fs::create_directories(at.parent_path(), ec);
                std::ofstream(at, std::ios::binary).write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
                made.push_back(at);
            }
            project = fc::ReadProject(text, folderText);
        } catch (const fc::ProjectError& e) {
            cleanUp();
            // Rebuilt with the same line number, but with the temporary folder cut out of the
            // message. This handler must stand before the catch-all, which passes exceptions on
            // unchanged.
            throw fc::ProjectError(e.Line(), unfold(e.Message()));
        } catch (...) {
            cleanUp();
            throw;
        }
        cleanUp();
        // "/projects/3/fonts/a.ttf" reads "fonts/a.ttf" again; a path outside the folder has no
        // such prefix and stays.
        project.settings.fontFile = unfold(project.settings.fontFile);
        for (std::string& glyph : project.settings.glyphs) glyph = unfold(glyph);
    });
    return project;
}

// As the command line refuses to read such a file (a script hands over
// at most one byte past the limit).
val TooLong(const std::string& fileName)
{
    return Failure("cannot read " + fc::QuotePath(fileName) + ": it is larger than " +
                       std::to_string(fc::kMaxProjectFileBytes) + " bytes (4 MB), far more than a project holds",
                   false);
}

// The error is built again with the file name for the full text, while `line` and `message` carry
// the parts from the original error.
val ProjectFailure(const fc::ProjectError& e, const std::string& fileName)
{
    val out = Failure(fc::ProjectError(e.Line(), e.Message(), fileName).what(), false);
    out.set("line", e.Line());
    out.set("message", e.Message());
    return out;
}

// The pictures come twice: directly under the object each with its own baseline, and under `level`
// with one baseline for both.
val ConflictValue(const fc::FixConflict& conflict)
{
    val out = val::object();
    out.set("code", conflict.fix.code);
    out.set("reason", conflict.reason);
    out.set("text", fc::ConflictText(conflict));
    // null when the code is not in the range.
    out.set("drawn", conflict.drawn.height > 0 ? Pixels(conflict.drawn, conflict.drawnBaseline) : val::null());
    out.set("fixed", Pixels(conflict.fix.to, conflict.fix.baseline));
    out.set("from", Pixels(conflict.fix.from, conflict.fix.baseline));
    // Both in the same rows, level on the baseline, as the desktop program shows them.
    const ConflictPictures pictures = PicturesOf(conflict);
    val level = val::object();
    level.set("baseline", pictures.baseline);
    level.set("drawn", pictures.drawn.height > 0 ? Pixels(pictures.drawn, pictures.baseline) : val::null());
    level.set("fixed", Pixels(pictures.fixed, pictures.baseline));
    out.set("level", level);
    return out;
}

}  // namespace

// names(text, fileName): the files the project names ({ path, line,
// glyphSource }), once the rest of the text has been read as
// ReadProject reads it: a failure names the line, and the page asks for
// no file of a project it could not open anyway.
val ProjectFile::Names(const std::string& text, const std::string& fileName)
{
    // Checked before any parsing; a text of exactly the limit still passes.
    if (text.size() > fc::kMaxProjectFileBytes) return TooLong(fileName);
    try {
        // No bytes are handed in, so every named file not already present is an empty placeholder,
        // and a missing file cannot be what stops the reading.
        const fc::Project project = Read(text, val::undefined(), true);
        val files = val::array();
        for (const fc::ProjectFileName& name : fc::ProjectFileNames(text)) {
            val file = val::object();
            file.set("path", name.path);
            file.set("line", name.line);
            file.set("glyphSource", name.glyphSource);
            files.call<void>("push", file);
        }
        val out = val::object();
        out.set("ok", true);
        out.set("files", files);
        // A family name when the project names no file.
        out.set("font", project.settings.fontFile.empty() ? project.settings.font : std::string());
        return out;
    } catch (const fc::ProjectError& e) {
        return ProjectFailure(e, fileName);
    } catch (const std::exception& e) {
        return Failure(e.what(), false);
    }
}

val ProjectFile::Open(const std::string& text, const std::string& fileName, const val& files)
{
    if (text.size() > fc::kMaxProjectFileBytes) return TooLong(fileName);
    try {
        // Assigned only once Read has returned, so a failed open leaves the project held before as
        // it was.
        project_ = Read(text, files, false);
    } catch (const fc::ProjectError& e) {
        return ProjectFailure(e, fileName);
    } catch (const std::exception& e) {
        return Failure(e.what(), false);
    }
    const fc::TypedSettings& t = project_.settings;
    val settings = SettingsValue(t);
    if (t.fontFile.empty())
        settings.set("font", t.font);
    else
        settings.set("fontFile", t.fontFile);
    val out = val::object();
    out.set("ok", true);
    out.set("settings", settings);
    out.set("fixes", Fixes());
    return out;
}

// Builds a new array on each call; changing it on the page does not change the project.
val ProjectFile::Fixes() const
{
    val list = val::array();
    for (const fc::GlyphFix& fix : project_.fixes) list.call<void>("push", FixValue(fix));
    return list;
}

// Works on copies throughout, so neither the settings nor the dropped fixes alter `project_`.
val ProjectFile::Write(const val& options, const val& font) const
{
    // `false` leaves the glyph settings' font files under the names typed, since placed paths mean
    // nothing in a saved project.
    fc::TypedSettings typed = Typed("", options, false);
    // A font file wins when `font` holds both; the family is looked at only without one.
    if (auto file = Text(font, "fontFile"))
        typed.fontFile = *file;
    else if (auto family = Text(font, "font"))
        typed.font = *family;
    // Parsed only to refuse settings that do not hold; what gets written is `typed`, as the person
    // entered it.
    const fc::ParsedSettings parsed = fc::ParseSettings(typed);
    if (!parsed.Ok()) return RefusedFailure(Refused{parsed});
    fc::Project project;
    project.settings = typed;
    project.fixes = project_.fixes;
    // Fixes the person chose to drop for the new drawing, not yet converted.
    for (const int code : Codes(options["dropFixes"])) project.RemoveFix(code);
    try {
        std::string text;
        InFolder([&](const std::string& folder) { text = fc::WriteProject(project, folder); });
        val out = val::object();
        out.set("ok", true);
        out.set("text", text);
        return out;
    } catch (const std::exception& e) {
        return Failure(e.what(), false);
    }
}

val ProjectFile::TakeEdits(const val& font, const std::string& fileName, const val& options, const std::string& edited)
{
    FontFiles& fonts = Fonts();
    // Declared outside the try so that the handlers below can still return the warnings gathered
    // before a failure.
    std::vector<std::string> warnings;
    try {
        const ParsedSettings parsed = ParseOrThrow(fonts.Place(FontBytes(font, fileName), fileName), options);
        warnings = Texts(parsed.warnings);
        const DecodedTable table = ReadIncludeFile(edited);
        Measurement measured = MeasureToConvert(*parsed.request);
        FixChoices choices = FixChoicesOf(options);
        // Only the answers are taken from the options; the project is this object, whichever one
        // they name.
        choices.project = this;
        const SettledFixes settled = SettleProjectFixes(measured, choices, warnings);
        // The last step that can change the project: a throw anywhere before it leaves the fixes
        // as they were.
        project_.fixes = FixesOfEditedTable(measured, settled, table);
        val out = val::object();
        out.set("ok", true);
        out.set("fixes", Fixes());
        out.set("warnings", Strings(warnings));
        return out;
    } catch (const Refused& r) {
        // Refused and Conflicted do not derive from std::exception, so each needs its own handler.
        return RefusedFailure(r);
    } catch (const Conflicted& c) {
        return ConflictFailure(c, warnings);
    } catch (const std::exception& e) {
        return Failure(fonts.Shown(e.what()), false, warnings);
    }
}

FixChoices FixChoicesOf(const val& options)
{
    FixChoices c;
    const val project = options["project"];
    // Without a project the answers are not read at all, and SettleProjectFixes then does nothing.
    if (project.isUndefined() || project.isNull()) return c;
    // A borrowed pointer: the page still owns the object and must not delete it while these
    // choices are in use.
    c.project = project.as<ProjectFile*>(emscripten::allow_raw_pointers());
    const std::optional<std::string> all = Text(options, "fixChoice");
    // An option left out, or any other word, matches neither line and leaves `all` unset.
    if (all == "keep") c.answers.all = ConflictChoice::KeepFixes;
    if (all == "drop") c.answers.all = ConflictChoice::DropFixes;
    c.answers.keep = Codes(options["keepFixes"]);
    c.answers.drop = Codes(options["dropFixes"]);
    return c;
}

SettledFixes SettleProjectFixes(Measurement& measured, const FixChoices& choices, std::vector<std::string>& warnings)
{
    if (!choices.project) return {};
    SettledFixes settled = SettleFixes(measured, choices.project->FixList(), choices.answers);
    // Problems come before conflicts, and only the first is reported. The warnings are added after
    // both checks, so a throw here adds none.
    if (!settled.outcome.problems.empty()) throw Error(settled.outcome.problems.front());
    if (!settled.open.empty()) throw Conflicted{settled.open};
    for (const FixLine& line : FixLines(settled)) warnings.push_back(FirstLine(line.text));
    return settled;
}

// Lists every open conflict, not just the first, so the page can ask about them all at once.
val ConflictFailure(const Conflicted& c, const std::vector<std::string>& warnings)
{
    val out = Failure(ConflictCount(c.conflicts.size()) +
                          " with this conversion: nothing converted; keep each fix or take the new drawing",
                      false, warnings);
    out.set("kind", std::string("conflict"));
    val list = val::array();
    for (const FixConflict& conflict : c.conflicts) list.call<void>("push", ConflictValue(conflict));
    out.set("conflicts", list);
    return out;
}

}  // namespace fc::web

// FixList and Settle are left unbound and serve C++ callers only. An object made by the page lives
// until its script calls delete() on it.
EMSCRIPTEN_BINDINGS(projects)
{
    using fc::web::ProjectFile;
    emscripten::class_<ProjectFile>("Project")
        .constructor<>()
        .function("names", &ProjectFile::Names)
        .function("open", &ProjectFile::Open)
        .function("fixes", &ProjectFile::Fixes)
        .function("drop", &ProjectFile::Drop)
        .function("takeEdits", &ProjectFile::TakeEdits)
        .function("write", &ProjectFile::Write);
}
