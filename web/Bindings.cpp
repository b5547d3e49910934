// The converter as JavaScript sees it: every call from the web page and from
// converter.js into the C++ code goes through this file. It holds no rule of
// its own: settings go through the one settings parser (fc::ParseSettings),
// conversions through fc::Convert and fc::ConversionRun, include files through
// fc::ReadIncludeText and fc::ReadIncludeFile, so every message is the one the
// command line and the desktop program give.
//
// Bytes (fonts, include files) arrive as std::string from a Uint8Array, which
// embind copies byte for byte, and are written into the in-memory file
// system, so that they are read as the command line reads a file. Settings
// arrive as a plain object of texts, flags and lists under the page keys of
// the settings schema (settingsSchema() lists them), the bytes of each font
// file the glyph settings name (glyphFonts) and a program (program: its
// bytes; programName); a setting left out is the parser's default.
#include "core/Converter.h"
#include "core/Style.h"
#include "core/Text.h"
#include "preview/Picture.h"
#include "run/InputFile.h"
#include "run/OutputFile.h"
#include "run/Project.h"
#include "run/Run.h"
#include "run/Settings.h"
#include "run/SettingsSchema.h"
#include "writer/Reader.h"
#include "writer/Writer.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using emscripten::val;

namespace {

// ---- values for JavaScript ----

val Bytes(const std::string& bytes)
{
    // A copy: the view into the wasm memory dies with the string.
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data())));
}

val Bytes(const std::vector<std::uint8_t>& bytes)
{
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(bytes.size(), bytes.data()));
}

val Strings(const std::vector<std::string>& items)
{
    val list = val::array();
    for (const std::string& item : items) list.call<void>("push", val(item));
    return list;
}

const char* FieldName(fc::SettingField field)
{
    switch (field) {
    case fc::SettingField::Font: return "font";
    case fc::SettingField::Style: return "style";
    case fc::SettingField::Size: return "size";
    case fc::SettingField::Range: return "range";
    case fc::SettingField::CodePage: return "codePage";
    case fc::SettingField::Dpi: return "dpi";
    case fc::SettingField::Glyphs: return "glyphs";
    case fc::SettingField::Budget: return "budget";
    }
    return "";
}

// [{ field, message }] for the page to put each message by its box.
val Messages(const std::vector<fc::SettingMessage>& messages)
{
    val list = val::array();
    for (const fc::SettingMessage& m : messages) {
        val item = val::object();
        item.set("field", FieldName(m.field));
        item.set("message", m.text);
        list.call<void>("push", item);
    }
    return list;
}

// A failure as the command line reports it: `usage` for what it exits 2
// with (a setting refused), `conversion` for what it exits 1 with.
val Failure(const std::string& message, bool usage, const std::vector<std::string>& warnings = {})
{
    val out = val::object();
    out.set("ok", false);
    out.set("error", message);
    out.set("kind", usage ? "usage" : "conversion");
    out.set("errors", val::array());
    out.set("warnings", Strings(warnings));
    return out;
}

// ---- fonts handed over as bytes ----

// Each distinct font gets a folder of its own under /fonts, kept under its
// own file name: a font without a family name is named after its file, as
// with --font-file, and messages name the file as the command line does. The
// same bytes under the same name come back to the same path, so the font
// backend's cache (keyed by the file's identity) serves them again.
class FontFiles {
public:
    std::string Place(const std::string& bytes, const std::string& fileName)
    {
        const std::uint64_t hash = Hash(bytes);
        for (auto it = files_.begin(); it != files_.end(); ++it) {
            if (it->name == fileName && it->size == bytes.size() && it->hash == hash && Read(it->path) == bytes) {
                std::rotate(files_.begin(), it, std::next(it));
                return files_.front().path;
            }
        }
        namespace fs = std::filesystem;
        const fs::path dir = fs::path("/fonts") / std::to_string(++serial_);
        fs::create_directories(dir);
        const std::string path = (dir / SafeName(fileName)).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        files_.push_front({path, fileName, bytes.size(), hash});
        // The font backend keeps a file's bytes once read; an old path is
        // never used again, so its file can go.
        while (files_.size() > kKept) {
            std::error_code ec;
            fs::remove_all(fs::path(files_.back().path).parent_path(), ec);
            files_.pop_back();
        }
        return path;
    }

    // The message as the command line gives it for the file in its folder:
    // "Font file 'x.ttf' ..." rather than the in-memory path.
    std::string Shown(std::string message) const
    {
        for (const Placed& f : files_) {
            for (std::size_t at; (at = message.find(f.path)) != std::string::npos;)
                message.replace(at, f.path.size(), f.name);
        }
        return message;
    }

private:
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    // FNV-1a: most fonts handed over differ here, without reading a file back.
    static std::uint64_t Hash(const std::string& bytes)
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        return h;
    }
    // A browser's file name holds no folder; a glyph setting of a project
    // may ("129=/home/ann/icons.ttf:U+F240"): the file goes by its own name,
    // as the table's comment names it.
    static std::string SafeName(std::string name)
    {
        const std::size_t slash = name.find_last_of("/\\");
        if (slash != std::string::npos && slash + 1 < name.size()) name.erase(0, slash + 1);
        for (char& c : name)
            if (c == '/') c = '_';
        if (name.empty() || name == "." || name == "..") name = "font";
        return name;
    }

    struct Placed {
        std::string path;
        std::string name;
        std::size_t size;
        std::uint64_t hash;
    };
    // The font and the font files its glyph settings name.
    static constexpr std::size_t kKept = 8;
    std::deque<Placed> files_;
    int serial_ = 0;
};

// A font's bytes as the page hands them over (a Uint8Array), copied into
// the module only once their size is known to be one the font backend
// reads: a copy of a file it refuses anyway would take the module's memory,
// which never shrinks again.
std::string FontBytes(const val& bytes, const std::string& fileName)
{
    const val length = bytes["byteLength"];
    if (!length.isUndefined() && length.as<double>() > static_cast<double>(fc::kMaxFontFileBytes))
        throw fc::Error("Font file " + fc::Quoted(fileName) + " is too large to be a font");
    return bytes.as<std::string>();
}

FontFiles& Fonts()
{
    static FontFiles files;
    return files;
}

// ---- settings ----

// Typed settings as the page's settings object: each setting of the schema
// under its page key.
val SettingsValue(const fc::TypedSettings& typed)
{
    val out = val::object();
    for (const fc::PageValue& v : fc::PageValuesOf(typed)) {
        const std::string key(v.key);
        switch (v.kind) {
        case fc::SettingKind::Text: out.set(key, v.text); break;
        case fc::SettingKind::Flag: out.set(key, v.flag); break;
        case fc::SettingKind::List: out.set(key, Strings(v.list)); break;
        }
    }
    return out;
}

// The settings schema as the page builds its controls from it: each
// setting's page key, kind, control ids, the field its messages name, and
// the command line's option.
val SettingsSchema()
{
    val list = val::array();
    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        if (entry.pageKey.empty()) continue;
        val item = val::object();
        item.set("key", std::string(entry.pageKey));
        item.set("kind", std::string(entry.kind == fc::SettingKind::Text   ? "text"
                                     : entry.kind == fc::SettingKind::Flag ? "flag"
                                                                           : "list"));
        std::vector<std::string> controls;
        std::string_view ids = entry.pageControls;
        while (!ids.empty()) {
            const std::size_t space = ids.find(' ');
            controls.emplace_back(ids.substr(0, space));
            ids = space == std::string_view::npos ? std::string_view() : ids.substr(space + 1);
        }
        item.set("controls", Strings(controls));
        item.set("field", entry.field ? std::string(FieldName(*entry.field)) : std::string());
        item.set("option", entry.option.empty() ? std::string() : "--" + std::string(entry.option));
        list.call<void>("push", item);
    }
    return list;
}

std::optional<std::string> Text(const val& options, const char* key)
{
    const val v = options[key];
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return v.as<std::string>();
}

// The settings object as the boxes' texts: whatever is left out keeps the
// parser's default. A size or style list ("8,10") is one text here, as in
// the desktop program's box: the command line's batches have no place on
// the page.
// A glyph setting's font file ("129=icons.ttf:U+F240"): the text before the
// last ':' after '=', or "" for the font's own character; or its picture
// ("129=battery.bmp@-2"), handed over the same way.
std::string GlyphFile(const std::string& text)
{
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) return "";
    const std::string from(fc::TrimView(std::string_view(text).substr(eq + 1)));
    if (const std::optional<fc::PictureText> picture = fc::SplitPictureSource(from)) return picture->path;
    if (from.size() >= 2 && (from[0] == 'U' || from[0] == 'u') && from[1] == '+') return "";
    const std::size_t colon = from.rfind(':');
    return colon == std::string::npos ? "" : std::string(fc::TrimView(std::string_view(from).substr(0, colon)));
}

fc::TypedSettings Typed(const std::string& fontPath, const val& options, bool placeGlyphFonts = true)
{
    fc::TypedSettings typed;
    typed.fontFile = fontPath;
    // Every setting the object holds, through the schema; the glyph
    // settings' font files are placed below.
    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        if (entry.pageKey.empty()) continue;
        const val v = options[std::string(entry.pageKey)];
        if (v.isUndefined() || v.isNull()) continue;
        fc::PageValue value{entry.pageKey, entry.kind, {}, false, {}};
        switch (entry.kind) {
        case fc::SettingKind::Text: value.text = v.as<std::string>(); break;
        case fc::SettingKind::Flag: value.flag = v.as<bool>(); break;
        case fc::SettingKind::List: continue;  // the glyphs, below
        }
        fc::SetPageValue(typed, value);
    }
    // Each font file a glyph names, placed as the main font is, under its
    // own name: the table's comments and the messages name it so.
    const val glyphs = options["glyphs"];
    const val glyphFonts = options["glyphFonts"];
    if (!glyphs.isUndefined() && !glyphs.isNull()) {
        const int count = glyphs["length"].as<int>();
        for (int i = 0; i < count; ++i) {
            std::string text = glyphs[i].as<std::string>();
            const std::string file = GlyphFile(text);
            if (placeGlyphFonts && !file.empty() && !glyphFonts.isUndefined() && !glyphFonts.isNull()) {
                const val bytes = glyphFonts[file];
                if (!bytes.isUndefined() && !bytes.isNull()) {
                    const std::string placed = Fonts().Place(FontBytes(bytes, file), file);
                    const std::size_t at = text.find(file, text.find('='));
                    text.replace(at, file.size(), placed);
                }
            }
            typed.glyphs.push_back(std::move(text));
        }
    }
    // A program's characters; without a range the table holds them alone,
    // as with --range-from.
    const val program = options["program"];
    if (!program.isUndefined() && !program.isNull()) {
        typed.program = program.as<std::string>();
        if (auto v = Text(options, "programName")) typed.programName = *v;
        if (!Text(options, "range")) typed.range.clear();
    }
    return typed;
}

// Thrown with the parser's first error, as the command line exits with it.
struct Refused {
    fc::ParsedSettings parsed;
};

fc::ParsedSettings ParseOrThrow(const std::string& fontPath, const val& options)
{
    fc::ParsedSettings parsed = fc::ParseSettings(Typed(fontPath, options));
    if (!parsed.Ok()) throw Refused{std::move(parsed)};
    // A file chosen for a family the page cannot reach: named as the family.
    if (auto family = Text(options, "tableFamily")) parsed.request->tableFamily = *family;
    return parsed;
}

val RefusedFailure(const Refused& r)
{
    val out = Failure(r.parsed.FirstError(), true);
    out.set("errors", Messages(r.parsed.errors));
    return out;
}

// settings(options): what the parser says of the boxes as they stand, for
// the page to show while a person types (a font file stands in for the font).
val CheckSettings(const val& options)
{
    const fc::ParsedSettings parsed = fc::ParseSettings(Typed("font", options));
    val out = val::object();
    out.set("ok", parsed.Ok());
    out.set("errors", Messages(parsed.errors));
    out.set("warnings", Messages(parsed.warnings));
    return out;
}

std::vector<std::string> Texts(const std::vector<fc::SettingMessage>& messages)
{
    std::vector<std::string> out;
    for (const fc::SettingMessage& m : messages) out.push_back(m.text);
    return out;
}

// The command line's warning lines: the settings' first, then the table's.
std::vector<std::string> Warnings(const fc::ParsedSettings& parsed, const std::vector<std::string>& table)
{
    std::vector<std::string> all = Texts(parsed.warnings);
    all.insert(all.end(), table.begin(), table.end());
    return all;
}

val Converted(const std::string& text, const fc::TableNames& names, const std::string& fontName,
              const std::vector<std::string>& warnings)
{
    val out = val::object();
    out.set("ok", true);
    out.set("bytes", Bytes(text));
    // Letters, digits and "_" only: a file name as it stands.
    out.set("tableName", fc::TableName(names));
    out.set("fontName", fontName);
    out.set("warnings", Strings(warnings));
    return out;
}

// The same with the table's size in flash, for a page that shows it
// against a budget.
val Converted(const fc::Conversion& conversion, const std::vector<std::string>& warnings)
{
    val out = Converted(conversion.text, conversion.names, conversion.fontName, warnings);
    out.set("flashBytes", static_cast<double>(conversion.bytes));
    return out;
}

// ---- projects ----

// A list of codes from JavaScript.
std::vector<int> Codes(const val& list)
{
    std::vector<int> codes;
    if (list.isUndefined() || list.isNull()) return codes;
    const int n = list["length"].as<int>();
    for (int i = 0; i < n; ++i) codes.push_back(list[i].as<int>());
    return codes;
}

// A picture of a fix or of a fresh drawing: its width and rows, the rows
// above its baseline, and one byte a pixel (1 for ink), row by row.
val Pixels(const fc::GlyphPixels& pixels, int baseline)
{
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(std::max(0, pixels.width)) * std::max(0, pixels.height));
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) ink[static_cast<std::size_t>(y) * pixels.width + x] = pixels.Ink(x, y);
    val out = val::object();
    out.set("width", pixels.width);
    out.set("height", pixels.height);
    out.set("baseline", baseline);
    out.set("ink", Bytes(ink));
    return out;
}

val FixValue(const fc::GlyphFix& fix)
{
    val out = val::object();
    out.set("code", fix.code);
    out.set("line", fix.line);
    out.set("from", Pixels(fix.from, fix.baseline));
    out.set("to", Pixels(fix.to, fix.baseline));
    return out;
}

// A project file on the page. ReadProject looks for the files a project
// names; the page holds only the bytes a person gave it. So while the text
// is read, each file it names is put where the text says it lies (a
// relative path in a folder of the project's own), with the bytes the page
// was given for it, and taken away afterwards; the conversions use those
// bytes as every font on the page is used.
class ProjectFile {
public:
    // names(text, fileName): the files the project names ({ path, line,
    // glyphSource }), once the rest of the text has been read as
    // ReadProject reads it: a failure names the line, and the page asks for
    // no file of a project it could not open anyway.
    val Names(const std::string& text, const std::string& fileName)
    {
        if (text.size() > fc::kMaxProjectFileBytes) return TooLong(fileName);
        try {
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

    // open(text, fileName, files): reads the project with the files given
    // ({ 'path as written': bytes }); one not given is not there, with
    // ReadProject's message. { ok, settings, fixes }; the fixes are kept
    // here for the conversions and the project written back.
    val Open(const std::string& text, const std::string& fileName, const val& files)
    {
        if (text.size() > fc::kMaxProjectFileBytes) return TooLong(fileName);
        try {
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

    val Fixes() const
    {
        val list = val::array();
        for (const fc::GlyphFix& fix : project_.fixes) list.call<void>("push", FixValue(fix));
        return list;
    }

    // A fix the person dropped for the new drawing: gone from the project.
    void Drop(int code) { project_.RemoveFix(code); }

    // write(options, font): the project's text for the settings (the boxes'
    // texts, as Typed takes them; glyph settings as typed) and the fixes
    // kept. `font` is { font: family } or { fontFile: path as the project
    // names it }; a relative path is written as it stands, for a project
    // kept beside its font.
    val Write(const val& options, const val& font) const
    {
        fc::TypedSettings typed = Typed("", options, false);
        if (auto file = Text(font, "fontFile"))
            typed.fontFile = *file;
        else if (auto family = Text(font, "font"))
            typed.font = *family;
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

    const std::vector<fc::GlyphFix>& FixList() const { return project_.fixes; }

private:
    // Runs `f` with the current folder a new, empty one of the page's own,
    // named to it as "."; the folder goes afterwards.
    template <typename F>
    static void InFolder(const F& f)
    {
        namespace fs = std::filesystem;
        static int serial = 0;
        const fs::path folder = fs::path("/projects") / std::to_string(++serial);
        fs::create_directories(folder);
        const fs::path cwd = fs::current_path();
        fs::current_path(folder);
        std::exception_ptr failed;
        try {
            f(folder.string());
        } catch (...) {
            failed = std::current_exception();
        }
        fs::current_path(cwd);
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (failed) std::rethrow_exception(failed);
    }

    // ReadProject of `text`, each file it names put where it looks: with
    // the bytes `files` holds for it, or empty with `placeholders`. A path
    // the page's file system has already (a font the page placed, a device)
    // is left as it is. The paths read back as the text wrote them.
    static fc::Project Read(const std::string& text, const val& files, bool placeholders)
    {
        namespace fs = std::filesystem;
        fc::Project project;
        InFolder([&](const std::string& folderText) {
            const fs::path folder(folderText);
            // The folder is the page's own: paths inside it read as written.
            const std::string prefix = folderText + "/";
            const auto unfold = [&](std::string t) {
                for (std::size_t at; (at = t.find(prefix)) != std::string::npos;) t.erase(at, prefix.size());
                return t;
            };
            std::vector<fs::path> made;
            const auto cleanUp = [&] {
                std::error_code ec;
                for (const fs::path& p : made) fs::remove(p, ec);
            };
            try {
                for (const fc::ProjectFileName& name : fc::ProjectFileNames(text)) {
                    const fs::path given(name.path);
                    const fs::path at = given.is_absolute() ? given : folder / given;
                    std::error_code ec;
                    if (fs::exists(at, ec)) continue;
                    std::optional<std::string> bytes;
                    if (!files.isUndefined() && !files.isNull()) {
                        const val b = files[name.path];
                        if (!b.isUndefined() && !b.isNull()) bytes = FontBytes(b, name.path);
                    }
                    if (!bytes && placeholders) bytes.emplace();
                    if (!bytes) continue;
                    fs::create_directories(at.parent_path(), ec);
                    std::ofstream(at, std::ios::binary)
                        .write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
                    made.push_back(at);
                }
                project = fc::ReadProject(text, folderText);
            } catch (const fc::ProjectError& e) {
                cleanUp();
                throw fc::ProjectError(e.Line(), unfold(e.Message()));
            } catch (...) {
                cleanUp();
                throw;
            }
            cleanUp();
            project.settings.fontFile = unfold(project.settings.fontFile);
            for (std::string& glyph : project.settings.glyphs) glyph = unfold(glyph);
        });
        return project;
    }

    // As the command line refuses to read such a file (a script hands over
    // at most one byte past the limit).
    static val TooLong(const std::string& fileName)
    {
        return Failure("cannot read " + fc::QuotePath(fileName) + ": it is larger than " +
                           std::to_string(fc::kMaxProjectFileBytes) + " bytes (4 MB), far more than a project holds",
                       false);
    }

    static val ProjectFailure(const fc::ProjectError& e, const std::string& fileName)
    {
        val out = Failure(fc::ProjectError(e.Line(), e.Message(), fileName).what(), false);
        out.set("line", e.Line());
        out.set("message", e.Message());
        return out;
    }

    fc::Project project_;
};

// What a conversion does with a project's fixes (options.project): every
// conflict kept or dropped as `fixChoice` says ('keep' or 'drop', as
// --keep-fixes and --drop-fixes), or each as `keepFixes` and `dropFixes`
// (codes) say. A conflict neither covers stops the conversion, as a
// conflict stops the command line without either option.
struct FixChoices {
    const ProjectFile* project = nullptr;
    fc::ConflictChoice all = fc::ConflictChoice::Stop;
    std::vector<int> keep, drop;
};

FixChoices FixChoicesOf(const val& options)
{
    FixChoices c;
    const val project = options["project"];
    if (project.isUndefined() || project.isNull()) return c;
    c.project = project.as<ProjectFile*>(emscripten::allow_raw_pointers());
    const std::optional<std::string> all = Text(options, "fixChoice");
    if (all == "keep") c.all = fc::ConflictChoice::KeepFixes;
    if (all == "drop") c.all = fc::ConflictChoice::DropFixes;
    c.keep = Codes(options["keepFixes"]);
    c.drop = Codes(options["dropFixes"]);
    return c;
}

// Thrown for conflicts no choice covers: nothing is converted.
struct Conflicted {
    std::vector<fc::FixConflict> conflicts;
};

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
    return out;
}

// Sets the project's fixes into the measurement, as ConvertWithFixes does
// for the command line; the warning lines it prints for conflicts kept or
// dropped (their first line: the page shows the pictures itself).
std::vector<std::string> ApplyProjectFixes(fc::Measurement& measured, const FixChoices& choices,
                                           std::vector<int>& applied)
{
    if (!choices.project) return {};
    const std::vector<fc::GlyphFix>& fixes = choices.project->FixList();
    const auto has = [](const std::vector<int>& codes, int code) {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    };
    fc::FixOutcome outcome = fc::ApplyFixes(measured, fixes, choices.all);
    std::vector<fc::FixConflict> conflicts = outcome.conflicts;
    if (choices.all == fc::ConflictChoice::Stop && outcome.problems.empty() && !conflicts.empty()) {
        // A choice for each glyph: stopped, the measurement is as it was.
        std::vector<fc::FixConflict> open;
        for (const fc::FixConflict& c : conflicts)
            if (!has(choices.keep, c.fix.code) && !has(choices.drop, c.fix.code)) open.push_back(c);
        if (!open.empty()) throw Conflicted{std::move(open)};
        std::vector<fc::GlyphFix> kept = fixes;
        std::erase_if(kept, [&](const fc::GlyphFix& f) { return has(choices.drop, f.code); });
        outcome = fc::ApplyFixes(measured, kept, fc::ConflictChoice::KeepFixes);
    }
    if (!outcome.problems.empty()) throw fc::Error(outcome.problems.front());
    std::vector<std::string> warnings;
    for (const fc::FixConflict& c : conflicts) {
        const bool dropped = choices.all == fc::ConflictChoice::DropFixes || has(choices.drop, c.fix.code);
        std::string text = fc::ConflictText(c);
        text = text.substr(0, text.find('\n'));
        warnings.push_back((dropped ? "fix dropped: " : "fix kept all the same: ") + text);
    }
    // Fixes of codes the range leaves out wait in the project, as the command line says.
    if (!outcome.waiting.empty()) warnings.push_back(fc::WaitingFixesNote(outcome.waiting));
    applied = outcome.applied;
    return warnings;
}

val ConflictFailure(const Conflicted& c, const std::vector<std::string>& warnings)
{
    const std::size_t n = c.conflicts.size();
    val out = Failure(std::to_string(n) + (n == 1 ? " fix conflicts" : " fixes conflict") +
                          " with this conversion: nothing converted; keep each fix or take the new drawing",
                      false, warnings);
    out.set("kind", std::string("conflict"));
    val list = val::array();
    for (const fc::FixConflict& conflict : c.conflicts) list.call<void>("push", ConflictValue(conflict));
    out.set("conflicts", list);
    return out;
}

val CodeList(const std::vector<int>& codes)
{
    val list = val::array();
    for (const int code : codes) list.call<void>("push", code);
    return list;
}

// convert(fontBytes, fileName, options): the whole table at once, as
// font-converter-cli --font-file writes it.
val Convert(const val& font, const std::string& fileName, const val& options)
{
    FontFiles& fonts = Fonts();
    // The settings' warnings stand beside a failed conversion too, as the
    // command line prints them before its error.
    std::vector<std::string> settingWarnings;
    try {
        const std::string path = fonts.Place(FontBytes(font, fileName), fileName);
        const fc::ParsedSettings parsed = ParseOrThrow(path, options);
        settingWarnings = Texts(parsed.warnings);
        const FixChoices choices = FixChoicesOf(options);
        if (!choices.project) {
            const fc::Conversion conversion = fc::Convert(*parsed.request);
            return Converted(conversion, Warnings(parsed, conversion.warnings));
        }
        // A project's: its fixes set into the measurement, as the command
        // line's --project converts.
        fc::Measurement measured = fc::Measure(*parsed.request);
        if (!measured.set.SizeOk()) throw fc::Error(fc::MeasureProblem(measured.set.Outcome));
        std::vector<int> applied;
        const std::vector<std::string> fixWarnings = ApplyProjectFixes(measured, choices, applied);
        settingWarnings.insert(settingWarnings.end(), fixWarnings.begin(), fixWarnings.end());
        const fc::Conversion conversion = fc::ConvertMeasured(std::move(measured));
        std::vector<std::string> warnings = settingWarnings;
        warnings.insert(warnings.end(), conversion.warnings.begin(), conversion.warnings.end());
        val out = Converted(conversion, warnings);
        out.set("fixed", CodeList(applied));
        return out;
    } catch (const Refused& r) {
        return RefusedFailure(r);
    } catch (const Conflicted& c) {
        return ConflictFailure(c, settingWarnings);
    } catch (const std::exception& e) {
        return Failure(fonts.Shown(e.what()), false, settingWarnings);
    }
}

// ---- the size a font takes ----

// The message for a size whose characters need a larger cell than a table
// holds, with the largest size of this font, at these settings, that fits:
// what a person needs to know to correct the box.
std::string TooLargeMessage(const fc::ConversionRequest& request)
{
    fc::ConversionRequest trial = request;
    int fits = 0, tooLarge = request.font.points;
    while (tooLarge - fits > 1) {
        trial.font.points = fits + (tooLarge - fits) / 2;
        if (fc::Measure(trial).set.Outcome == fc::MeasureOutcome::TooLarge)
            tooLarge = trial.font.points;
        else
            fits = trial.font.points;
    }
    const std::string size = "Font size " + std::to_string(request.font.points) + " is too large for this font";
    const std::string limit =
        " (a table holds at most " + std::to_string(fc::kMaxCell) + " x " + std::to_string(fc::kMaxCell) + " pixels)";
    if (fits == 0) return size + ": not even 1 point fits" + limit;
    return size + ": the largest size that fits is " + std::to_string(fits) + " points at " +
           std::to_string(request.font.dpi) + " dpi" + limit;
}

// Thrown for a size the font cannot take: the page marks the size box.
struct TooLarge {
    std::string message;
};

fc::Measurement MeasureOrThrow(const fc::ConversionRequest& request)
{
    fc::Measurement measured = fc::Measure(request);
    if (measured.set.Outcome == fc::MeasureOutcome::TooLarge) throw TooLarge{TooLargeMessage(request)};
    if (!measured.set.SizeOk()) throw fc::Error(fc::MeasureProblem(measured.set.Outcome));
    return measured;
}

// measure(fontBytes, fileName, options): whether the font takes the
// settings, for the page to say so while the boxes are typed in: { ok } or
// { ok: false, error, field } with field 'size' for a size too large for
// the font (and a refused setting's field as settings() gives it).
val MeasureFont(const val& font, const std::string& fileName, const val& options)
{
    FontFiles& fonts = Fonts();
    try {
        const std::string path = fonts.Place(FontBytes(font, fileName), fileName);
        const fc::ParsedSettings parsed = ParseOrThrow(path, options);
        const fc::Measurement measured = fc::Measure(*parsed.request);
        val out = val::object();
        if (measured.set.Outcome == fc::MeasureOutcome::TooLarge) {
            out.set("ok", false);
            out.set("error", TooLargeMessage(*parsed.request));
            out.set("field", std::string("size"));
        } else {
            out.set("ok", true);
        }
        return out;
    } catch (const Refused& r) {
        return RefusedFailure(r);
    } catch (const std::exception& e) {
        return Failure(fonts.Shown(e.what()), false);
    }
}

// ---- a conversion the page watches, glyph by glyph ----

// Marks of the enlarged grid, as the desktop program's preview has them.
enum Mark : std::uint8_t { kEmpty = 0, kInk = 1, kUnscanned = 2 };

// The desktop program's run: measure, then one glyph per step with the
// enlarged grid showing the glyph just converted; the table is written after
// the last one.
class Conversion {
public:
    val Begin(const val& font, const std::string& fileName, const val& options)
    {
        FontFiles& fonts = Fonts();
        run_.reset();
        warnings_.clear();
        try {
            const std::string path = fonts.Place(FontBytes(font, fileName), fileName);
            const fc::ParsedSettings parsed = ParseOrThrow(path, options);
            warnings_ = Texts(parsed.warnings);
            fc::Measurement measured = MeasureOrThrow(*parsed.request);
            applied_.clear();
            const std::vector<std::string> fixWarnings = ApplyProjectFixes(measured, FixChoicesOf(options), applied_);
            warnings_.insert(warnings_.end(), fixWarnings.begin(), fixWarnings.end());
            const std::vector<std::string> table = fc::MeasureWarnings(measured);
            warnings_.insert(warnings_.end(), table.begin(), table.end());
            run_ = std::make_unique<fc::ConversionRun>(std::move(measured));
            done_ = false;
            val out = State();
            out.set("ok", true);
            return out;
        } catch (const Refused& r) {
            return RefusedFailure(r);
        } catch (const TooLarge& t) {
            val out = Failure(t.message, false, warnings_);
            out.set("field", std::string("size"));
            return out;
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
            for (int i = 0; i < count && !done_; ++i) {
                switch (run_->ConvertNextGlyph()) {
                case fc::ConversionRun::Tick::Converted: break;
                case fc::ConversionRun::Tick::Completed: done_ = true; break;
                case fc::ConversionRun::Tick::Aborted: throw fc::Error("Conversion aborted");
                }
            }
            val out = State();
            out.set("ok", true);
            return out;
        } catch (const std::exception& e) {
            val out = Failure(Fonts().Shown(e.what()), false, warnings_);
            // A table over its budget: the page marks the budget's box.
            const int budget = run_->Measured().request.budget;
            if (run_->CurrentIndex() >= run_->Count() && budget > 0 &&
                fc::TableBytes(run_->Glyphs()) > static_cast<std::size_t>(budget))
                out.set("field", std::string("budget"));
            return out;
        }
    }

    // The enlarged grid: the cell's cols x rows marks, row by row. The glyph
    // just converted fills its width (blank or ink); the rest of the cell is
    // not scanned.
    val Grid() const
    {
        val out = val::object();
        if (!run_) {
            out.set("cols", 0);
            out.set("rows", 0);
            out.set("marks", Bytes(std::vector<std::uint8_t>()));
            return out;
        }
        const fc::GlyphSet& set = run_->Measured().set;
        const int cols = std::max(0, set.CellWidth), rows = std::max(0, set.CellHeight);
        std::vector<std::uint8_t> marks(static_cast<std::size_t>(cols) * rows, kUnscanned);
        const fc::GlyphProgress progress = run_->Progress();
        if (progress.index >= 0 && progress.drawn) {
            const fc::MeasuredGlyph& item = set.Items[static_cast<std::size_t>(progress.index)];
            const fc::GlyphBitmap& drawn = *progress.drawn;
            const int width = std::min(std::max(0, item.Width), cols);
            const int inside = std::min(width, drawn.Width());
            for (int y = 0; y < rows; ++y) {
                std::uint8_t* row = marks.data() + static_cast<std::size_t>(y) * cols;
                std::fill(row, row + width, kEmpty);
                if (y < drawn.Height())
                    for (int x = 0; x < inside; ++x) row[x] = drawn.IsInk(x, y) ? kInk : kEmpty;
            }
        }
        out.set("cols", cols);
        out.set("rows", rows);
        out.set("marks", Bytes(marks));
        return out;
    }

    val Result() const
    {
        if (!run_ || !done_) return Failure("The conversion has not finished", false);
        val out = Converted(run_->Text(), run_->Names(), run_->Measured().fontName, warnings_);
        out.set("flashBytes", static_cast<double>(fc::TableBytes(run_->Glyphs())));
        out.set("fixed", CodeList(applied_));
        return out;
    }

private:
    val State() const
    {
        val out = val::object();
        out.set("done", done_);
        out.set("index", run_->CurrentIndex());
        out.set("count", run_->Count());
        const fc::GlyphProgress progress = run_->Progress();
        out.set("code", progress.index >= 0 ? static_cast<int>(progress.code) : -1);
        // The desktop program's status line for the glyph just converted.
        out.set("status", progress.index >= 0
                              ? "Converting - character $" + fc::Hex2(progress.code) + " (" +
                                    std::to_string(progress.index + 1) + " of " + std::to_string(progress.count) + ")"
                              : std::string());
        out.set("warnings", Strings(warnings_));
        return out;
    }

    std::unique_ptr<fc::ConversionRun> run_;
    std::vector<std::string> warnings_;
    std::vector<int> applied_;  // the codes the project's fixes drew
    bool done_ = false;
};

// ---- reading a table back ----

// check(bytes, fileName, codePage): as --check reports it. The text is read
// through the command line's own reader, from a file of the in-memory file
// system, so that its limit refuses it with the same words; a script hands
// over at most one byte past the limit (converter.js does), enough for the
// refusal. Messages quote the file's 8-bit text, shown in the code page.
val Check(const std::string& bytes, const std::string& fileName, int codePage)
{
    namespace fs = std::filesystem;
    const fs::path dir = "/check";
    fs::create_directories(dir);
    // Read from the folder as the command line reads a name in the current
    // folder; "-" would be standard input there, and a name with "/" is none.
    std::string name = fileName;
    std::replace(name.begin(), name.end(), '/', '_');
    if (name.empty() || name == "." || name == "..") name = "include";
    const std::string shown = name == "-" ? "./-" : name;
    std::error_code ec;
    fs::remove_all(dir / name, ec);
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::string text;
    std::string error;
    const std::string cwd = fs::current_path().string();
    fs::current_path(dir);
    try {
        text = fc::ReadIncludeText(shown);
    } catch (const std::exception& e) {
        error = e.what();
    }
    fs::current_path(cwd);
    fs::remove(dir / name, ec);

    val out = val::object();
    if (!error.empty()) {
        out.set("ok", false);
        out.set("error", error);
        out.set("summary", std::string());
        out.set("problems", val::array());
        out.set("moreProblems", 0);
        out.set("glyphs", 0);
        out.set("tableName", std::string());
        return out;
    }
    const fc::DecodedTable table = fc::ReadIncludeFile(text);
    val problems = val::array();
    // The first cause first, as --check lists them.
    for (const fc::ReadProblem& p : fc::ReadingOrder(table)) {
        val problem = val::object();
        problem.set("line", p.line);
        problem.set("kind", p.kind == fc::ReadProblem::Kind::Warning ? "warning" : "error");
        problem.set("message", fc::CodePageToUtf8(p.message, codePage));
        problems.call<void>("push", problem);
    }
    out.set("ok", table.Valid());
    out.set("error", std::string());
    out.set("summary", table.Valid() ? fc::Summary(table) : std::string());
    out.set("problems", problems);
    out.set("moreProblems", static_cast<double>(table.moreProblems));
    out.set("glyphs", static_cast<int>(table.glyphs.size()));
    out.set("tableName", fc::CodePageToUtf8(table.name, codePage));
    return out;
}

val Image(const fc::Picture& picture)
{
    // RGBA straight into the JavaScript array, a row at a time: a large
    // picture is not held twice in the module's memory, which never shrinks.
    const std::size_t width = static_cast<std::size_t>(std::max(picture.width, 0));
    const std::size_t height = static_cast<std::size_t>(std::max(picture.height, 0));
    val data = val::global("Uint8Array").new_(static_cast<double>(width * height * 4));
    std::vector<std::uint8_t> row(width * 4);
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width; ++x) {
            const fc::Rgb& p = picture.pixels[y * width + x];
            row[4 * x] = p.r;
            row[4 * x + 1] = p.g;
            row[4 * x + 2] = p.b;
            row[4 * x + 3] = 255;
        }
        data.call<void>("set", emscripten::typed_memory_view(row.size(), row.data()),
                        static_cast<double>(y * width * 4));
    }
    val out = val::object();
    out.set("width", picture.width);
    out.set("height", picture.height);
    out.set("data", data);
    return out;
}

// The --preview picture of whatever the text decodes to.
val Preview(const std::string& bytes)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(bytes);
    if (table.glyphs.empty()) return val::null();
    return Image(fc::DrawPreview(table));
}

// A whole number from first to last, or the message that says the limit.
std::string OutOfRange(const char* what, double value, int first, int last, const char* unit)
{
    if (std::isfinite(value) && value == std::floor(value) && value >= first && value <= last) return {};
    return std::string(what) + " must be a whole number from " + std::to_string(first) + " to " + std::to_string(last) +
           unit;
}

// Text (UTF-8, written in the code page) as the display draws it, in a
// frame of frameWidth x frameHeight display pixels, as large as the desktop
// program's Preview draws it and no larger. { error } for a frame or
// magnification past the limits, before anything is allocated.
val DisplayText(const std::string& bytes, const std::string& text, int codePage, double magnification,
                double frameWidth, double frameHeight)
{
    std::string error = OutOfRange("The magnification", magnification, 1, fc::kMaxMagnification, "");
    if (error.empty()) error = OutOfRange("The frame width", frameWidth, 1, fc::kMaxDisplayFrame, " display pixels");
    if (error.empty()) error = OutOfRange("The frame height", frameHeight, 1, fc::kMaxDisplayFrame, " display pixels");
    if (error.empty()) {
        // The picture's bytes in 64 bits, within what the module's memory can hold.
        const std::int64_t m = static_cast<std::int64_t>(magnification);
        const std::int64_t pixels =
            (static_cast<std::int64_t>(frameWidth) * m + 2) * (static_cast<std::int64_t>(frameHeight) * m + 2);
        if (pixels * static_cast<std::int64_t>(sizeof(fc::Rgb) + 4) > (std::int64_t{1} << 31))
            error =
                "The display picture would need " + std::to_string(pixels) + " pixels, more than this page can hold";
    }
    if (!error.empty()) {
        val out = val::object();
        out.set("error", error);
        return out;
    }
    try {
        const fc::DecodedTable table = fc::ReadIncludeFile(bytes);
        return Image(fc::DrawText(table, fc::Utf8ToCodePage(text, codePage), static_cast<int>(magnification),
                                  static_cast<int>(frameWidth), static_cast<int>(frameHeight)));
    } catch (const std::exception& e) {
        val out = val::object();
        out.set("error", std::string(e.what()));
        return out;
    }
}

// ---- the text box ----

std::string DecodeText(const std::string& bytes, int codePage)
{
    return fc::CodePageToUtf8(bytes, codePage);
}

val EncodeText(const std::string& text, int codePage)
{
    return Bytes(fc::Utf8ToCodePage(text, codePage));
}

// ---- what the page offers ----

val Defaults()
{
    val out = SettingsValue(fc::TypedSettings());
    out.set("minDpi", fc::kMinDpi);
    out.set("maxDpi", fc::kMaxDpi);
    out.set("maxDisplayFrame", fc::kMaxDisplayFrame);
    out.set("maxMagnification", fc::kMaxMagnification);
    std::vector<std::string> styles;
    for (const fc::FontStyle s : fc::kStyles) styles.push_back(fc::StyleName(s));
    out.set("styles", Strings(styles));
    val pages = val::array();
    for (const int cp : fc::kCodePages) pages.call<void>("push", cp);
    out.set("codePages", pages);
    out.set("sampleText", std::string(fc::kSampleText));
    out.set("maxIncludeFileBytes", static_cast<double>(fc::kMaxIncludeFileBytes));
    out.set("version", std::string(FC_VERSION));
    return out;
}

}  // namespace

// fontSizes(fontBytes, fileName): { scalable, pixels, gridEm } of a font
// file, for the size list to offer a bitmap font's own sizes ("14px"), or a
// pixel-grid outline's (gridEm > 0).
val FontSizes(const val& font, const std::string& fileName)
{
    val out = val::object();
    try {
        const fc::FontFileSizes sizes = fc::FontFilePixelSizes(Fonts().Place(FontBytes(font, fileName), fileName));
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

EMSCRIPTEN_BINDINGS(font_converter)
{
    emscripten::function("convert", &Convert);
    emscripten::function("settings", &CheckSettings);
    emscripten::function("fontSizes", &FontSizes);
    emscripten::function("measure", &MeasureFont);
    emscripten::function("check", &Check);
    emscripten::function("preview", &Preview);
    emscripten::function("displayText", &DisplayText);
    emscripten::function("decodeText", &DecodeText);
    emscripten::function("encodeText", &EncodeText);
    emscripten::function("defaults", &Defaults);
    emscripten::function("settingsSchema", &SettingsSchema);
    emscripten::class_<ProjectFile>("Project")
        .constructor<>()
        .function("names", &ProjectFile::Names)
        .function("open", &ProjectFile::Open)
        .function("fixes", &ProjectFile::Fixes)
        .function("drop", &ProjectFile::Drop)
        .function("write", &ProjectFile::Write);
    emscripten::class_<Conversion>("Conversion")
        .constructor<>()
        .function("begin", &Conversion::Begin)
        .function("step", &Conversion::Step)
        .function("grid", &Conversion::Grid)
        .function("result", &Conversion::Result);
}
