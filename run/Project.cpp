// A project file read and written: its settings keys, its fixes' pictures,
// and the font files it names, resolved against the project's folder.
#include "run/Project.h"

#include "run/SettingsSchema.h"

#include "core/GlyphSources.h"
#include "core/Range.h"
#include "core/Text.h"
#include "run/OutputFile.h"
#include "run/Platform.h"
#include "platform/Path.h"

#include <algorithm>
#include <optional>
#include <filesystem>
#include <system_error>
#include <unordered_set>

namespace fc {
namespace {

namespace fs = std::filesystem;

// A glyph setting a code at most: the codes 32 to 255.
constexpr std::size_t kMaxGlyphSettings = 224;

// ---- the settings keys ----

// The project's keys are the settings schema's: a value the key itself
// cannot take is refused here; what the settings parser checks (sizes, code
// pages, styles) is left to it.
using Values = std::vector<std::string>;
using Text = std::string_view;

// The range a project keeps. A program's characters (--range-from) are kept
// as the codes the run drew from the program and the range together, so
// that the project makes the same table without the program beside it. They
// are written as codes, never joined to the range as text: a range ending in
// a dash or opening a quote would swallow them, and an empty one (which
// beside a program adds nothing) would select every code. Codes below 32
// never make a glyph and are left out; a set without any is "0", a lone code
// that selects nothing a table holds.
std::string SavedRange(const TypedSettings& s)
{
    if (!s.program) return s.range;
    // The settings parser refuses a code page that is no number before any project is written.
    const int codePage = TryStrToInt(Trim(s.codePage)).value_or(kDefaultCodePage);
    CodeSet codes = CodesOfProgram(*s.program, codePage).codes;
    if (!TrimView(s.range).empty()) {
        const CodeSet range = RangeCodes(s.range);
        for (std::size_t code = 32; code < codes.size(); ++code) codes[code] = codes[code] || range[code];
    }
    for (std::size_t code = 0; code < 32; ++code) codes[code] = false;
    const std::string text = RangeTextOf(codes);
    return text.empty() ? std::string("0") : text;
}

// The schema's entries a project keeps, in the order it writes them.
const std::vector<const SettingEntry*>& SettingKeys()
{
    static const std::vector<const SettingEntry*> keys = [] {
        std::vector<const SettingEntry*> list;
        for (const SettingEntry& entry : SettingsSchema())
            if (!entry.projectKey.empty()) list.push_back(&entry);
        return list;
    }();
    return keys;
}

const SettingEntry* FindKey(std::string_view name)
{
    for (const SettingEntry* key : SettingKeys())
        if (key->projectKey == name) return key;
    return nullptr;
}

std::size_t IndexOf(const SettingEntry* key)
{
    const auto& keys = SettingKeys();
    return static_cast<std::size_t>(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

// A line a value; none: the project does not state it.
Values WriteKey(const SettingEntry& key, const TypedSettings& s)
{
    // One font: the file when there is one, else the family.
    if (key.name == "font" && !s.fontFile.empty()) return {};
    if (key.name == "range") return {SavedRange(s)};
    switch (key.kind) {
    case SettingKind::Text: {
        // A text that is empty by default (a font file, a budget) is stated only when given.
        std::string value = key.text(s);
        if (Trim(value).empty() && key.text(TypedSettings()).empty()) return {};
        return {std::move(value)};
    }
    case SettingKind::Flag:
        if (!key.flag(s) && !key.projectWhenOff) return {};
        return {std::string(key.flag(s) ? key.projectOn : key.projectOff)};
    case SettingKind::List: return key.list(s);
    }
    return {};
}

// "" when taken, else why not.
std::string ReadKey(const SettingEntry& key, TypedSettings& s, Text value)
{
    const std::string name(key.projectKey);
    switch (key.kind) {
    case SettingKind::Text:
        if (value.empty() && key.name == "font-file") return name + " needs a file name";
        key.setText(s, std::string(value));
        return "";
    case SettingKind::Flag:
        if (value != key.projectOff && value != key.projectOn) {
            // The words as one says them: "yes or no", "code or cdata".
            const bool yesFirst = key.projectOn == "yes";
            return name + " is '" + std::string(yesFirst ? key.projectOn : key.projectOff) + "' or '" +
                   std::string(yesFirst ? key.projectOff : key.projectOn) + "', not " + Quoted(value, 60);
        }
        key.setFlag(s, value == key.projectOn);
        return "";
    case SettingKind::List: {
        Values values = key.list(s);
        values.emplace_back(value);
        key.setList(s, std::move(values));
        return "";
    }
    }
    return "";
}

// ---- pictures ----

bool IsPixelRow(std::string_view text)
{
    return !text.empty() && text.find_first_not_of(".#") == std::string_view::npos;
}

// Whether the text is UTF-8 as the reader checks each line: every
// character well-formed (no over-long form, surrogate or stray byte).
bool IsUtf8Text(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        const std::size_t n = static_cast<unsigned char>(text[at]) < 0x80 ? 1 : Utf8Character(text.substr(at), cp);
        if (n == 0) return false;
        at += n;
    }
    return true;
}

std::string_view StripCr(std::string_view line)
{
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// ---- font files named in a project ----

// A path as a project's reader opens it: a relative one from the project's folder.
fs::path FromFolder(const std::string& path, const std::string& folder)
{
    const fs::path given = PathFromUtf8(path);
    return given.is_absolute() || folder.empty() || folder == "." ? given : PathFromUtf8(folder) / given;
}

// A path as a project keeps it: inside the project's folder (or a folder
// below it) relative, so that the folder can move with its fonts to another
// machine; anywhere else whole.
std::string InFolder(const std::string& path, const std::string& folder)
{
    std::error_code ec;
    const fs::path file = fs::absolute(PathFromUtf8(path), ec).lexically_normal();
    const fs::path base = fs::absolute(PathFromUtf8(folder.empty() ? "." : folder), ec).lexically_normal();
    const fs::path relative = file.lexically_relative(base);
    const bool inside = !ec && !relative.empty() && *relative.begin() != "..";
    return GenericUtf8FromPath(inside ? relative : file);
}

}  // namespace

// The pointer goes into `fixes` and is good until SetFix or RemoveFix changes the vector.
const GlyphFix* Project::FixOf(int code) const
{
    for (const GlyphFix& fix : fixes)
        if (fix.code == code) return &fix;
    return nullptr;
}

void Project::SetFix(GlyphFix fix)
{
    // Removing first keeps one fix a code, and it must come before the search because erasing
    // invalidates iterators. With codes 40, 65 and 90, a new 65 replaces the old one and goes in
    // before 90, so the list stays in code order.
    RemoveFix(fix.code);
    const auto at = std::find_if(fixes.begin(), fixes.end(), [&](const GlyphFix& f) { return f.code > fix.code; });
    fixes.insert(at, std::move(fix));
}

void Project::RemoveFix(int code)
{
    std::erase_if(fixes, [&](const GlyphFix& f) { return f.code == code; });
}

std::string ProjectFolder(const std::string& projectPath)
{
    const fs::path parent = PathFromUtf8(projectPath).parent_path();
    return parent.empty() ? std::string(".") : GenericUtf8FromPath(parent);
}

Project ReadProject(std::string_view text, const std::string& folder)
{
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // an editor's byte order mark
    const std::vector<std::string_view> lines = TextLines(text);
    const std::string_view first = lines.empty() ? std::string_view() : TrimView(StripCr(lines.front()));
    const std::string magic(kProjectMagic);
    if (!first.starts_with(magic + " "))
        throw ProjectError(1, "not a font project: a project's first line is '" + magic + " " +
                                  std::to_string(kProjectVersion) + "', this one is " +
                                  QuoteExcerpt(first, 60, TextKind::Utf8));
    const std::string_view version = TrimView(first.substr(magic.size()));
    if (version != std::to_string(kProjectVersion))
        throw ProjectError(1, "project format " + Quoted(version, 20) +
                                  " is not one this program reads (it reads format " + std::to_string(kProjectVersion) +
                                  ")");

    Project project;
    TypedSettings& typed = project.settings;
    std::vector<int> keyLines(SettingKeys().size(), 0);
    std::vector<int> glyphLines;  // the line of each glyph setting
    GlyphFix* fix = nullptr;  // the section being read
    bool fixHasBaseline = false;
    int fixRowsLine = 0;
    const auto endFix = [&] {
        if (!fix) return;
        if (!fixHasBaseline)
            throw ProjectError(fix->line,
                               "the fix of code " + std::to_string(fix->code) + " has no 'baseline = N' line");
        if (fix->from.height == 0)
            throw ProjectError(fix->line, "the fix of code " + std::to_string(fix->code) + " has no pixel rows");
        fix = nullptr;
    };

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string_view line = TrimView(StripCr(lines[i]));
        if (!IsUtf8Text(line)) throw ProjectError(lineNo, "the line is not UTF-8 text: " + Quoted(line, 60));
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            endFix();
            if (line.back() != ']' || !line.starts_with("[fix "))
                throw ProjectError(lineNo, "unknown section " + Quoted(line, 60) + ": the sections are '[fix CODE]'");
            const std::string_view codeText = TrimView(line.substr(5, line.size() - 6));
            const auto code = TryStrToInt(codeText);
            if (!code || *code < 32 || *code > 255)
                throw ProjectError(lineNo, "the code of a fix is 32 to 255, not " + Quoted(codeText, 20));
            if (const GlyphFix* before = project.FixOf(*code))
                throw ProjectError(lineNo, "code " + std::to_string(*code) + " is fixed twice (first on line " +
                                               std::to_string(before->line) + ")");
            GlyphFix added;
            added.code = *code;
            added.line = lineNo;
            project.SetFix(std::move(added));
            fix = &*std::find_if(project.fixes.begin(), project.fixes.end(),
                                 [&](const GlyphFix& f) { return f.code == *code; });
            fixHasBaseline = false;
            fixRowsLine = 0;
            continue;
        }
        if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
            const std::string_view key = TrimView(line.substr(0, eq));
            const std::string_view value = TrimView(line.substr(eq + 1));
            if (fix) {
                if (key != "baseline")
                    throw ProjectError(lineNo, "unknown key " + Quoted(key, 40) +
                                                   " in a fix: a fix has 'baseline = N' and pixel rows");
                if (fixHasBaseline)
                    throw ProjectError(lineNo,
                                       "the fix of code " + std::to_string(fix->code) + " gives its baseline twice");
                if (fixRowsLine != 0) throw ProjectError(lineNo, "'baseline' comes before the pixel rows of its fix");
                const auto baseline = TryStrToInt(value);
                if (!baseline || *baseline < -kMaxCell || *baseline > 2 * kMaxCell)
                    throw ProjectError(lineNo, "baseline is a count of rows, -" + std::to_string(kMaxCell) + " to " +
                                                   std::to_string(2 * kMaxCell) + ", not " + Quoted(value, 20));
                fix->baseline = *baseline;
                fixHasBaseline = true;
                continue;
            }
            const SettingEntry* setting = FindKey(key);
            if (!setting) {
                std::string known;
                for (const SettingEntry* k : SettingKeys())
                    known += (known.empty() ? "" : ", ") + std::string(k->projectKey);
                throw ProjectError(lineNo, "unknown key " + Quoted(key, 40) + " (the keys are " + known + ")");
            }
            int& seen = keyLines[IndexOf(setting)];
            if (seen != 0 && setting->kind != SettingKind::List)
                throw ProjectError(lineNo, std::string(setting->projectKey) + " is given twice (first on line " +
                                               std::to_string(seen) + ")");
            if (seen == 0) seen = lineNo;
            if (setting->name == "glyph") {
                glyphLines.push_back(lineNo);
                // Each glyph setting holds one code at least, and no code two:
                // more lines than codes is no project, whatever they name.
                if (glyphLines.size() > kMaxGlyphSettings)
                    throw ProjectError(lineNo, "more than " + std::to_string(kMaxGlyphSettings) +
                                                   " glyph settings: a table holds one glyph a code, 32 to 255");
            }
            if (std::string refusal = ReadKey(*setting, typed, value); !refusal.empty())
                throw ProjectError(lineNo, refusal);
            continue;
        }
        if (!fix) throw ProjectError(lineNo, "neither 'key = value' nor a section: " + Quoted(line, 60));
        // A pixel row: the drawn glyph, a blank, the fixed glyph.
        const std::size_t blank = line.find_first_of(" \t");
        const std::string_view fromRow = line.substr(0, blank);
        const std::string_view toRow =
            blank == std::string_view::npos ? std::string_view() : TrimView(line.substr(blank));
        if (!IsPixelRow(fromRow) || !IsPixelRow(toRow))
            throw ProjectError(
                lineNo, "a pixel row of a fix is the drawn row, a blank and the fixed row, each of '.' and '#': " +
                            Quoted(line, 60));
        if (fixRowsLine == 0) {
            fixRowsLine = lineNo;
            if (fromRow.size() > kMaxCell + 1 || toRow.size() > kMaxCell + 1)
                throw ProjectError(lineNo, "the fix of code " + std::to_string(fix->code) + " is " +
                                               std::to_string(std::max(fromRow.size(), toRow.size())) +
                                               " pixels wide: a glyph of the table is at most " +
                                               std::to_string(kMaxCell + 1));
            fix->from.width = static_cast<int>(fromRow.size());
            fix->to.width = static_cast<int>(toRow.size());
        } else if (static_cast<int>(fromRow.size()) != fix->from.width ||
                   static_cast<int>(toRow.size()) != fix->to.width) {
            throw ProjectError(lineNo, "this row is " + std::to_string(fromRow.size()) + " and " +
                                           std::to_string(toRow.size()) + " pixels wide, the fix's first row (line " +
                                           std::to_string(fixRowsLine) + ") " + std::to_string(fix->from.width) +
                                           " and " + std::to_string(fix->to.width));
        }
        if (fix->from.height == kMaxCell)
            throw ProjectError(lineNo, "the fix of code " + std::to_string(fix->code) + " has more than " +
                                           std::to_string(kMaxCell) + " rows: it does not fit the table's cell");
        for (GlyphPixels* p : {&fix->from, &fix->to}) {
            ++p->height;
            p->pixels.resize(static_cast<std::size_t>(p->width) * p->height, 0);
        }
        for (int x = 0; x < fix->from.width; ++x) fix->from.Set(x, fix->from.height - 1, fromRow[x] == '#');
        for (int x = 0; x < fix->to.width; ++x) fix->to.Set(x, fix->to.height - 1, toRow[x] == '#');
    }
    endFix();

    const auto lineOf = [&](std::string_view name) { return keyLines[IndexOf(FindKey(name))]; };
    if (lineOf("font") != 0 && lineOf("font-file") != 0)
        throw ProjectError(lineOf("font-file"), "a project names a font or a font file, not both (font on line " +
                                                    std::to_string(lineOf("font")) + ")");
    // A font file, the table's or a glyph's, is read from the project's
    // folder; one that is not there is named on its line.
    const auto openable = [](const fs::path& path) {
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) return std::string();
        return std::string(fs::exists(path, ec) ? " is not a file" : " is not there");
    };
    if (!typed.fontFile.empty()) {
        const fs::path resolved = FromFolder(typed.fontFile, folder);
        if (const std::string why = openable(resolved); !why.empty())
            throw ProjectError(lineOf("font-file"), "the font file " + Quoted(GenericUtf8FromPath(resolved)) + why);
        typed.fontFile = GenericUtf8FromPath(resolved);
    }
    for (std::size_t i = 0; i < typed.glyphs.size(); ++i) {
        std::optional<GlyphSettingFile> glyph = GlyphSettingFileOf(typed.glyphs[i]);
        if (!glyph) continue;
        const fs::path resolved = FromFolder(glyph->file, folder);
        if (const std::string why = openable(resolved); !why.empty())
            throw ProjectError(glyphLines[i], std::string(glyph->picture ? "the picture " : "the font file ") +
                                                  Quoted(GenericUtf8FromPath(resolved)) + " of glyph " +
                                                  Quoted(typed.glyphs[i], 80) + why);
        glyph->file = GenericUtf8FromPath(resolved);
        typed.glyphs[i] = glyph->Setting();
    }
    // The one settings parser: its first refusal on the line of its key.
    const ParsedSettings parsed = ParseSettings(typed);
    if (!parsed.Ok()) {
        const SettingMessage& error = parsed.errors.front();
        int line = 0;
        for (const SettingEntry* key : SettingKeys())
            if (key->field == error.field && keyLines[IndexOf(key)] != 0) {
                line = keyLines[IndexOf(key)];
                break;
            }
        throw ProjectError(line, error.text);
    }
    return project;
}

Project LoadProject(const std::string& path)
{
    // Outside the try because a read failure already names the path. The size in the note is fixed
    // text and has to change along with kMaxProjectFileBytes. A path of "-" reads standard input,
    // with "." as the folder.
    const std::string text = ReadWholeFile(path, kMaxProjectFileBytes, " (4 MB), far more than a project holds");
    try {
        return ReadProject(text, ProjectFolder(path));
    } catch (const ProjectError& e) {
        throw ProjectError(e.Line(), e.Message(), VisiblePath(path));
    }
}

std::string WriteProject(const Project& project, const std::string& folder)
{
    std::string text = std::string(kProjectMagic) + " " + std::to_string(kProjectVersion) + "\n";
    TypedSettings settings = project.settings;
    if (!settings.fontFile.empty()) settings.fontFile = InFolder(settings.fontFile, folder);
    for (std::string& setting : settings.glyphs)
        if (std::optional<GlyphSettingFile> glyph = GlyphSettingFileOf(setting)) {
            glyph->file = InFolder(glyph->file, folder);
            setting = glyph->Setting();
        }
    for (const SettingEntry* key : SettingKeys()) {
        for (const std::string& value : WriteKey(*key, settings)) {
            // A value is one line, read back trimmed (as every box is read):
            // one with a line break would not read back, and is not written.
            if (value.find_first_of("\r\n") != std::string::npos)
                throw Error("the " + std::string(key->projectKey) + " " + Quoted(value, 60) +
                            " cannot be kept in a project: it holds a line break");
            // The reader takes UTF-8 lines only: a value that is not (a
            // Latin-1 file name) is refused here, before any file is written.
            if (!IsUtf8Text(value))
                throw Error("the " + std::string(key->projectKey) + " " + Quoted(value, 60) +
                            " cannot be kept in a project: it is not UTF-8 text");
            text += std::string(key->projectKey) + " = " + std::string(TrimView(value)) + "\n";
        }
    }
    for (const GlyphFix& fix : project.fixes) {
        text += "\n[fix " + std::to_string(fix.code) + "]\nbaseline = " + std::to_string(fix.baseline) + "\n";
        for (int y = 0; y < fix.from.height; ++y)
            text += PixelRowText(fix.from, y) + " " + PixelRowText(fix.to, y) + "\n";
    }
    return text;
}

void SaveProject(const Project& project, const std::string& path)
{
    // Neither the table's font file nor a glyph's is ever written over.
    SourceFile fonts = SourceFile::AtPath(project.settings.fontFile);
    for (const std::string& setting : project.settings.glyphs)
        if (const std::optional<GlyphSettingFile> glyph = GlyphSettingFileOf(setting))
            fonts.Add(glyph->file, "glyph font file");
    ReplaceFile(path, WriteProject(project, ProjectFolder(path)), fonts);
}

std::vector<ProjectFileName> ProjectFileNames(std::string_view text)
{
    std::vector<ProjectFileName> names;
    // Each name once, looked up in constant time: a hostile text of a
    // hundred thousand glyph lines, each naming another file, takes no
    // longer than reading it.
    std::unordered_set<std::string> seen;
    const auto add = [&](std::string path, int line, bool glyphSource) {
        if (!seen.insert(path).second) return;
        names.push_back({std::move(path), line, glyphSource});
    };
    const std::vector<std::string_view> lines = TextLines(text);
    bool inSection = false;
    std::size_t glyphSettings = 0;
    // The first line names the format; the settings come before any section.
    for (std::size_t i = 1; i < lines.size() && !inSection; ++i) {
        const std::string_view line = TrimView(StripCr(lines[i]));
        if (line.empty() || line.front() == ';') continue;
        inSection = line.front() == '[';
        const std::size_t eq = line.find('=');
        if (inSection || eq == std::string_view::npos) continue;
        const std::string_view key = TrimView(line.substr(0, eq));
        const std::string_view value = TrimView(line.substr(eq + 1));
        const int lineNo = static_cast<int>(i) + 1;
        if (key == "font-file" && !value.empty()) add(std::string(value), lineNo, false);
        if (key != "glyph") continue;
        // ReadProject refuses the text at the glyph line past the last code.
        if (++glyphSettings > kMaxGlyphSettings) break;
        try {
            const std::vector<GlyphSource> sources = ParseGlyphSource(value);
            if (!sources.empty() && !sources.front().file.empty()) add(sources.front().file, lineNo, true);
            if (!sources.empty() && !sources.front().picture.empty()) add(sources.front().picture, lineNo, true);
        } catch (const Error&) {
            // ReadProject names the line and what is wrong with it.
        }
    }
    return names;
}

}  // namespace fc
