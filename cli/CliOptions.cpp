/*
 * Turns the argument list into one CliOptions value, or stops with an exception. A table of
 * options, built from the settings schema and the command line's own list, tells the argument loop
 * which options take a value and where it goes. The loop checks form and records; after it, help,
 * version, the font list and checking return early. Otherwise a project is merged under the
 * settings given, and each style is paired with each size and put through ParseSettings. The order
 * matters: merging assigns the settings whole, so the program text is read only afterwards. The
 * help text draws on the same schema.
 */
#include "cli/CliOptions.h"

#include "core/Text.h"
#include "run/Platform.h"
#include "run/SettingsSchema.h"

#include <algorithm>
#include <optional>

#ifndef FC_VERSION
// Stands in when the build defines no FC_VERSION, so that VersionText still compiles and prints a
// line.
#define FC_VERSION "unknown"
#endif

namespace fc::cli {
namespace {

// The command line's own options; the settings' options come from the
// settings schema.
enum class Id {
    Setting,  // an option of the settings schema
    Output,
    OutputDir,
    ListFonts,
    Help,
    Version,
    Check,
    Preview,
    Project,
    SaveProject,
    TakeEdits,
    KeepFixes,
    DropFixes,
    RangeFrom,
};

// One row of the option table. The name and the setting pointer are borrowed, so what they refer
// to must live as long as the table does.
struct OptionInfo {
    std::string_view longName;  // without the leading "--"
    char shortName;  // 0: none
    bool takesValue;
    Id id;
    const SettingEntry* setting = nullptr;  // for Id::Setting
};

constexpr OptionInfo kOwnOptions[] = {
    {"range-from", 0, true, Id::RangeFrom},  {"output", 'o', true, Id::Output},
    {"output-dir", 0, true, Id::OutputDir},  {"list-fonts", 0, false, Id::ListFonts},
    {"help", 'h', false, Id::Help},          {"version", 0, false, Id::Version},
    {"check", 0, true, Id::Check},           {"preview", 0, true, Id::Preview},
    {"project", 0, true, Id::Project},       {"save-project", 0, true, Id::SaveProject},
    {"take-edits", 0, true, Id::TakeEdits},  {"keep-fixes", 0, false, Id::KeepFixes},
    {"drop-fixes", 0, false, Id::DropFixes},
};

// Every option: the settings', then the command line's own.
const std::vector<OptionInfo>& Options()
{
    // Built on the first call and not changed afterwards: FindLong and FindShort hand out pointers
    // into this vector, which a later insertion could leave dangling.
    static const std::vector<OptionInfo> options = [] {
        std::vector<OptionInfo> list;
        // An entry without option text cannot be set from the command line. A Flag takes no value,
        // the other kinds do, and none gets a short name. The entry's address is kept, so the
        // schema must outlive the list.
        for (const SettingEntry& entry : SettingsSchema())
            if (!entry.option.empty())
                list.push_back({entry.option, 0, entry.kind != SettingKind::Flag, Id::Setting, &entry});
        // The schema's rows come first, and the lookups return the first match: were a long name
        // in both, the setting would win.
        list.insert(list.end(), std::begin(kOwnOptions), std::end(kOwnOptions));
        return list;
    }();
    return options;
}

// A program longer than this is no BASIC source anyone typed.
constexpr std::size_t kMaxProgramBytes = 16u << 20;

// Matches the whole name exactly: "--out" does not find "output". Returns null when nothing
// matches.
const OptionInfo* FindLong(std::string_view name)
{
    for (const auto& info : Options())
        if (info.longName == name) return &info;
    return nullptr;
}

const OptionInfo* FindShort(char name)
{
    // Without the test for 0, a NUL character after the dash would match the first option that has
    // no short name.
    for (const auto& info : Options())
        if (info.shortName != 0 && info.shortName == name) return &info;
    return nullptr;
}

std::string Quoted(std::string_view text)
{
    // The fc:: is needed: the plain name would find this one-argument function, which hides the
    // outer one.
    return fc::Quoted(text, 200);
}

// "8,10,12" gives "8", "10", "12"; the settings parser trims each.
std::vector<std::string> SplitList(std::string_view text)
{
    // The result has at least one item, which the later front() calls rely on: "" gives one empty
    // item, and "8," gives "8" and "".
    std::vector<std::string> items;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        items.emplace_back(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

}  // namespace

CliOptions ParseCommandLine(const std::vector<std::string_view>& args)
{
    CliOptions result;
    // A reference into the result, so every write through it lands there; assigning to it later
    // replaces the whole settings object.
    TypedSettings& typed = result.typed;

    // Only noted in the loop and acted on after it, so "--size abc --help" still prints the help:
    // the size is not validated until later.
    bool help = false, version = false, listFonts = false;
    // Which settings the command line gives: over a project they win.
    std::vector<const SettingEntry*> given;
    // Looks at the command line's settings alone; a value that comes from a project or a default
    // does not count as given.
    const auto isGiven = [&](std::string_view name) {
        return std::any_of(given.begin(), given.end(), [&](const SettingEntry* e) { return e->name == name; });
    };
    bool keepGiven = false, dropGiven = false;
    std::string programPath;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const OptionInfo* info = nullptr;
        std::string shownName;  // as the user should see it in a message
        // Unset differs from empty: "--font=" gives an empty value, while "--font" takes the next
        // argument.
        std::optional<std::string_view> inlineValue;

        // A bare "--", a lone "-" and a plain word fit neither form and end in the last branch as
        // unexpected arguments.
        if (arg.size() > 2 && arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
            // Splits at the first "=" only, so "--glyph=128=U+00B0" gives the name "glyph" and the
            // value "128=U+00B0".
            if (const auto eq = name.find('='); eq != std::string_view::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
            info = FindLong(name);
            shownName = "--" + std::string(name);
        } else if (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-') {
            info = FindShort(arg[1]);
            shownName = std::string(arg.substr(0, 2));
            if (info && arg.size() > 2) {
                if (!info->takesValue)
                    info = nullptr;  // "-hx" is no option of ours
                else
                    inlineValue = arg.substr(2);  // "-oFILE"
            }
        } else {
            throw UsageError("unexpected argument " + Quoted(arg));
        }
        // Thrown inside the loop, hence before --help or --version can take effect.
        if (!info) throw UsageError("unknown option " + Quoted(arg));

        std::string value;
        if (info->takesValue) {
            if (inlineValue) {
                value = std::string(*inlineValue);
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like, which lets "--check -" name
                // standard input, and steps past it so that it is not read as an option.
                value = std::string(args[++i]);
            } else {
                throw UsageError("option " + shownName + " needs a value");
            }
        } else if (inlineValue) {
            throw UsageError("option " + shownName + " takes no value");
        }

        // A path option's value, refused when empty.
        const auto named = [&](const char* kind) {
            if (value.empty()) throw UsageError("option " + shownName + " needs a " + kind + " name");
            return value;
        };
        switch (info->id) {
        case Id::Setting: {
            const SettingEntry& entry = *info->setting;
            // Each setting is listed once, however often it is repeated. Comparing addresses works
            // because the option table points at the schema's own entries.
            if (std::find(given.begin(), given.end(), &entry) == given.end()) given.push_back(&entry);
            switch (entry.kind) {
            case SettingKind::Text:
                // Called for its refusal of an empty name; the returned copy is not used.
                if (entry.name == "font-file") named("file");
                // A repeated option replaces the list: "--size 8 --size 10,12" leaves 10 and 12.
                // The settings hold the unsplit text until the first item replaces it near the
                // end.
                if (entry.name == "size") result.sizeTexts = SplitList(value);
                if (entry.name == "style") result.styleTexts = SplitList(value);
                entry.setText(typed, value);
                break;
            // A flag can only be switched on here, so one that a project sets stays on.
            case SettingKind::Flag: entry.setFlag(typed, true); break;
            case SettingKind::List: {
                // Read, extended and stored back, so repeating the option adds a value each time,
                // in the order given.
                std::vector<std::string> items = entry.list(typed);
                items.push_back(value);
                entry.setList(typed, std::move(items));
                break;
            }
            }
            break;
        }
        case Id::Project: result.projectPath = named("file"); break;
        case Id::SaveProject: result.saveProjectPath = named("file"); break;
        case Id::TakeEdits: result.takeEditsPath = named("file"); break;
        case Id::KeepFixes: keepGiven = true; break;
        case Id::DropFixes: dropGiven = true; break;
        case Id::Output: result.outputPath = named("file"); break;
        case Id::OutputDir: result.outputDir = named("folder"); break;
        case Id::ListFonts: listFonts = true; break;
        case Id::Help: help = true; break;
        case Id::Version: version = true; break;
        case Id::Check: result.checkPath = named("file"); break;
        case Id::Preview: result.previewPath = named("file"); break;
        // Only the path is kept; the file is read after the early returns and the project merge.
        case Id::RangeFrom: programPath = named("file"); break;
        }
    }

    if (help) {
        result.action = Action::Help;
        return result;
    }
    if (version) {
        result.action = Action::Version;
        return result;
    }
    bool fileGiven = isGiven("font-file");
    // Tested before the merge, since only the two options together are refused: --font over a
    // project that has a font file is allowed.
    if (isGiven("font") && fileGiven) throw UsageError("--font and --font-file cannot be used together");

    if (listFonts) {
        if (!HasFontList()) throw UsageError(NoFontListMessage());
        result.action = Action::ListFonts;
        return result;
    }
    const bool projects = !result.projectPath.empty() || !result.saveProjectPath.empty();
    if (keepGiven && dropGiven) throw UsageError("--keep-fixes and --drop-fixes cannot be used together");
    if ((keepGiven || dropGiven) && result.projectPath.empty())
        throw UsageError(std::string(keepGiven ? "--keep-fixes" : "--drop-fixes") +
                         " is about a project's fixes: give --project FILE");
    // Both flags together were refused above, so the order of these tests decides nothing.
    result.conflicts = keepGiven   ? ConflictChoice::KeepFixes
                       : dropGiven ? ConflictChoice::DropFixes
                                   : ConflictChoice::Stop;
    if (!result.takeEditsPath.empty()) {
        if (result.projectPath.empty())
            throw UsageError("--take-edits records fixes in a project: give --project FILE");
        if (!result.outputPath.empty() || !result.outputDir.empty() || !result.previewPath.empty() ||
            !result.saveProjectPath.empty())
            throw UsageError("--take-edits writes the project alone: it cannot be used with -o, --output-dir, "
                             "--preview or --save-project");
    }
    if (!result.checkPath.empty() && (projects || !result.takeEditsPath.empty()))
        throw UsageError(
            "--check reads a table alone: it cannot be used with --project, --save-project or --take-edits");
    // The project path is tested for being empty first, or two absent options would count as the
    // same file.
    if (!result.projectPath.empty() && result.projectPath == result.takeEditsPath)
        throw UsageError("--project and --take-edits name the same file");

    if (!result.checkPath.empty()) {
        // Checking reads a table; it writes none.
        if (!result.outputPath.empty()) throw UsageError("--check and -o cannot be used together");
        if (!result.outputDir.empty()) throw UsageError("--check and --output-dir cannot be used together");
        // Returns before any setting is parsed, so the table list stays empty; the caller must not
        // take its first table for this action.
        result.action = Action::Check;
        return result;
    }

    if (!result.projectPath.empty()) {
        // The project's settings, and over them what the command line gives.
        result.project = LoadProject(result.projectPath);
        // Starts from the project and copies over only the settings given, so the command line's
        // defaults don't displace the project's values. With "--size 12" the size becomes 12 and
        // the style stays the project's.
        TypedSettings merged = result.project->settings;
        for (const SettingEntry* entry : given) {
            CopySetting(*entry, merged, typed);
            // A family named replaces the project's font file.
            if (entry->name == "font") merged.fontFile.clear();
        }
        // The project's size is taken whole as one item, not split at commas; the same goes for
        // its style.
        if (!isGiven("size")) result.sizeTexts = {merged.size};
        if (!isGiven("style")) result.styleTexts = {merged.style};
        typed = merged;
        // Worked out again from the merged settings: a font file from the project also serves a
        // build without a font list.
        fileGiven = !typed.fontFile.empty();
    }
    if (projects && !result.outputDir.empty())
        throw UsageError("a project makes one table: --project and --save-project cannot be used with --output-dir");
    if (!fileGiven && !HasFontList()) throw UsageError(NoFontListMessage());
    if (!programPath.empty()) {
        // The program's characters; --range adds codes to them, and without
        // it the table holds the program's characters alone.
        typed.program = ReadWholeFile(programPath, kMaxProgramBytes, " (--range-from reads a BASIC source)");
        typed.programName = programPath;
        // Only a range on the command line counts, so a project's range is cleared too.
        if (!isGiven("range")) typed.range.clear();
    }
    // Every table through the one settings parser; its first refusal is the
    // command line's usage error, word for word.
    for (const std::string& style : result.styleTexts) {
        // Sizes run inside styles: "Regular,Bold" with "8,10" gives Regular 8, Regular 10, Bold 8,
        // Bold 10. The batch run makes each stretch of one style a single job and relies on this
        // order.
        for (const std::string& size : result.sizeTexts) {
            TypedSettings table = typed;
            table.style = style;
            table.size = size;
            ParsedSettings parsed = ParseSettings(table);
            if (!parsed.Ok()) throw UsageError(parsed.FirstError());
            // Only the first table's warnings are kept, so a batch does not repeat them for each
            // table.
            if (result.tables.empty())
                for (const SettingMessage& warning : parsed.warnings) result.warnings.push_back(warning.text);
            // "10,$0A" or "Bold,bold" name one table twice: it is made once.
            if (std::find(result.tables.begin(), result.tables.end(), *parsed.request) == result.tables.end())
                result.tables.push_back(std::move(*parsed.request));
        }
    }
    // Replaces list text such as "8,10" with its first item, so that the settings describe the
    // first table.
    typed.size = result.sizeTexts.front();
    typed.style = result.styleTexts.front();
    if (!result.outputDir.empty() && !result.outputPath.empty())
        throw UsageError("-o and --output-dir cannot be used together");
    if (!result.outputDir.empty() && !result.previewPath.empty())
        throw UsageError("--preview draws one table: it cannot be used with --output-dir");
    if (projects && result.tables.size() > 1)
        throw UsageError("a project makes one table: give one size and one style with --project or --save-project");
    // Counts tables after duplicates are dropped, so "--size 10,$0A" needs no output folder.
    if (result.tables.size() > 1 && result.outputDir.empty())
        throw UsageError("several sizes or styles make several tables: give --output-dir DIR for their files");
    return result;
}

// The settings' lines come from the schema, but those of the command line's own options are
// written by hand below and must be kept in step with kOwnOptions. The text is a raw literal,
// which ends at the first closing parenthesis followed directly by a double quote.
std::string UsageText()
{
    std::string settings;
    for (const SettingEntry& entry : SettingsSchema())
        if (!entry.option.empty()) settings += SettingHelp(entry);
    return std::string("Usage: ") + kProgramName + R"( [options]
Converts a font into a bitmap-font include file for the BASIC compiler.
The include file goes to standard output unless -o is given.

)" + settings +
           R"(  --range-from FILE  the characters inside the string literals ("...") of
                     the BASIC program FILE, comments skipped; with --range
                     its codes are added
  -o, --output FILE  write to FILE instead of standard output; FILE is replaced
                     only when the conversion succeeds
  --output-dir DIR   write each table to DIR/<table name>.inc (needed for a batch);
                     a table that fails is reported and the others are still written
  --list-fonts       print the font list, one name a line, and exit
  --check FILE       read an include file back ("-": standard input) and check
                     it: a summary on standard output when it is sound, else
                     each problem as FILE:LINE: message on standard error
  --preview PNG      also draw the table (converted, or checked) as a PNG
                     picture: every glyph magnified with its code, and a
                     sample line; written only when all went well
  --project FILE     convert the project FILE (.fcproj): its settings, under
                     any option given beside it, and its hand-fixed glyphs
  --save-project FILE
                     write the settings given (and the fixes of --project) as
                     the project FILE; the table goes out only with -o
  --take-edits INC   with --project: record the glyphs edited by hand in the
                     include file INC as the project's fixes (FILE is replaced)
  --keep-fixes       a fix the font now draws otherwise is applied all the same
  --drop-fixes       such a fix is dropped: the glyph is drawn afresh
                     (without either, such a conflict stops with status 1)
  -h, --help         this text
  --version          the version

Exit status: 0 done, 1 the conversion, the check or the output failed (of any
table of a batch), 2 a usage error.

Examples:
  font-converter-cli --font "DejaVu Sans" --size 12 --style Bold --cdata -o DejaVuSansBold12.inc
  font-converter-cli --font "DejaVu Sans" --size 8,10,12 --style Regular,Bold --output-dir fonts
  font-converter-cli --font "DejaVu Sans" --size 16px --tabular-digits --glyph 128=U+00B0 --range-from main.bas --budget 2000 -o Display16.inc
)";
}

std::string VersionText()
{
    // The name is made a std::string first because two C strings cannot be joined with "+".
    return std::string(kProgramName) + " " + FC_VERSION + "\n";
}

}  // namespace fc::cli
