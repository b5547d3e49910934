#include "cli/CliOptions.h"

#include "core/Text.h"
#include "run/Platform.h"

#include <algorithm>
#include <optional>

#ifndef FC_VERSION
#define FC_VERSION "unknown"
#endif

namespace fc::cli {
namespace {

enum class Id {
    Font,
    FontFile,
    Size,
    Style,
    Range,
    FixedWidth,
    Cdata,
    ScanX,
    Dpi,
    CodePage,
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
    Glyph,
    TabularDigits,
    RangeFrom,
    Budget
};

struct OptionInfo {
    std::string_view longName;  // without the leading "--"
    char shortName;  // 0: none
    bool takesValue;
    Id id;
};

constexpr OptionInfo kOptions[] = {
    {"font", 0, true, Id::Font},
    {"font-file", 0, true, Id::FontFile},
    {"size", 0, true, Id::Size},
    {"style", 0, true, Id::Style},
    {"range", 0, true, Id::Range},
    {"fixed-width", 0, false, Id::FixedWidth},
    {"cdata", 0, false, Id::Cdata},
    {"scan-x", 0, false, Id::ScanX},
    {"dpi", 0, true, Id::Dpi},
    {"codepage", 0, true, Id::CodePage},
    {"output", 'o', true, Id::Output},
    {"output-dir", 0, true, Id::OutputDir},
    {"list-fonts", 0, false, Id::ListFonts},
    {"help", 'h', false, Id::Help},
    {"version", 0, false, Id::Version},
    {"check", 0, true, Id::Check},
    {"preview", 0, true, Id::Preview},
    {"project", 0, true, Id::Project},
    {"save-project", 0, true, Id::SaveProject},
    {"take-edits", 0, true, Id::TakeEdits},
    {"keep-fixes", 0, false, Id::KeepFixes},
    {"drop-fixes", 0, false, Id::DropFixes},
    {"glyph", 0, true, Id::Glyph},
    {"tabular-digits", 0, false, Id::TabularDigits},
    {"range-from", 0, true, Id::RangeFrom},
    {"budget", 0, true, Id::Budget},
};

// A program longer than this is no BASIC source anyone typed.
constexpr std::size_t kMaxProgramBytes = 16u << 20;

const OptionInfo* FindLong(std::string_view name)
{
    for (const auto& info : kOptions)
        if (info.longName == name) return &info;
    return nullptr;
}

const OptionInfo* FindShort(char name)
{
    for (const auto& info : kOptions)
        if (info.shortName != 0 && info.shortName == name) return &info;
    return nullptr;
}

std::string Quoted(std::string_view text)
{
    return fc::Quoted(text, 200);
}

// "8,10,12" gives "8", "10", "12"; the settings parser trims each.
std::vector<std::string> SplitList(std::string_view text)
{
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
    TypedSettings& typed = result.typed;

    bool help = false, version = false, listFonts = false;
    bool fontGiven = false, fileGiven = false;
    // Which settings the command line gives: over a project they win.
    bool sizeGiven = false, styleGiven = false, rangeGiven = false, dpiGiven = false, codePageGiven = false;
    bool cdataGiven = false, scanGiven = false, fixedGiven = false, keepGiven = false, dropGiven = false;
    std::string programPath;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const OptionInfo* info = nullptr;
        std::string shownName;  // as the user should see it in a message
        std::optional<std::string_view> inlineValue;

        if (arg.size() > 2 && arg.starts_with("--")) {
            std::string_view name = arg.substr(2);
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
        if (!info) throw UsageError("unknown option " + Quoted(arg));

        std::string value;
        if (info->takesValue) {
            if (inlineValue) {
                value = std::string(*inlineValue);
            } else if (i + 1 < args.size()) {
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
        case Id::Font:
            typed.font = value;
            fontGiven = true;
            break;
        case Id::FontFile:
            typed.fontFile = named("file");
            fileGiven = true;
            break;
        case Id::Size:
            result.sizeTexts = SplitList(value);
            sizeGiven = true;
            break;
        case Id::Style:
            result.styleTexts = SplitList(value);
            styleGiven = true;
            break;
        case Id::Range:
            typed.range = value;
            rangeGiven = true;
            break;
        case Id::FixedWidth:
            typed.options.fixedWidth = true;
            fixedGiven = true;
            break;
        case Id::Cdata:
            typed.options.form = TableForm::Cdata;
            cdataGiven = true;
            break;
        case Id::ScanX:
            typed.options.scan = Scan::Rows;
            scanGiven = true;
            break;
        case Id::Dpi:
            typed.dpi = value;
            dpiGiven = true;
            break;
        case Id::CodePage:
            typed.codePage = value;
            codePageGiven = true;
            break;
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
        case Id::Glyph: typed.glyphs.push_back(value); break;
        case Id::TabularDigits: typed.options.tabularDigits = true; break;
        case Id::RangeFrom: programPath = named("file"); break;
        case Id::Budget: typed.budget = value; break;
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
    if (fontGiven && fileGiven) throw UsageError("--font and --font-file cannot be used together");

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
    if (!result.projectPath.empty() && result.projectPath == result.takeEditsPath)
        throw UsageError("--project and --take-edits name the same file");

    if (!result.checkPath.empty()) {
        // Checking reads a table; it writes none.
        if (!result.outputPath.empty()) throw UsageError("--check and -o cannot be used together");
        if (!result.outputDir.empty()) throw UsageError("--check and --output-dir cannot be used together");
        result.action = Action::Check;
        return result;
    }

    if (!result.projectPath.empty()) {
        // The project's settings, and over them what the command line gives.
        result.project = LoadProject(result.projectPath);
        TypedSettings merged = result.project->settings;
        if (fontGiven) {
            merged.font = typed.font;
            merged.fontFile.clear();
        }
        if (fileGiven) merged.fontFile = typed.fontFile;
        if (rangeGiven) merged.range = typed.range;
        if (dpiGiven) merged.dpi = typed.dpi;
        if (codePageGiven) merged.codePage = typed.codePage;
        if (cdataGiven) merged.options.form = typed.options.form;
        if (scanGiven) merged.options.scan = typed.options.scan;
        if (fixedGiven) merged.options.fixedWidth = typed.options.fixedWidth;
        if (!typed.glyphs.empty()) merged.glyphs = typed.glyphs;
        if (typed.options.tabularDigits) merged.options.tabularDigits = true;
        if (!typed.budget.empty()) merged.budget = typed.budget;
        if (!sizeGiven) result.sizeTexts = {merged.size};
        if (!styleGiven) result.styleTexts = {merged.style};
        typed = merged;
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
        if (!rangeGiven) typed.range.clear();
    }
    // Every table through the one settings parser; its first refusal is the
    // command line's usage error, word for word.
    for (const std::string& style : result.styleTexts) {
        for (const std::string& size : result.sizeTexts) {
            TypedSettings table = typed;
            table.style = style;
            table.size = size;
            ParsedSettings parsed = ParseSettings(table);
            if (!parsed.Ok()) throw UsageError(parsed.FirstError());
            if (result.tables.empty())
                for (const SettingMessage& warning : parsed.warnings) result.warnings.push_back(warning.text);
            // "10,$0A" or "Bold,bold" name one table twice: it is made once.
            if (std::find(result.tables.begin(), result.tables.end(), *parsed.request) == result.tables.end())
                result.tables.push_back(std::move(*parsed.request));
        }
    }
    typed.size = result.sizeTexts.front();
    typed.style = result.styleTexts.front();
    if (!result.outputDir.empty() && !result.outputPath.empty())
        throw UsageError("-o and --output-dir cannot be used together");
    if (!result.outputDir.empty() && !result.previewPath.empty())
        throw UsageError("--preview draws one table: it cannot be used with --output-dir");
    if (projects && result.tables.size() > 1)
        throw UsageError("a project makes one table: give one size and one style with --project or --save-project");
    if (result.tables.size() > 1 && result.outputDir.empty())
        throw UsageError("several sizes or styles make several tables: give --output-dir DIR for their files");
    return result;
}

std::string UsageText()
{
    return std::string("Usage: ") + kProgramName + R"( [options]
Converts a font into a bitmap-font include file for the BASIC compiler.
The include file goes to standard output unless -o is given.

  --font NAME        installed font family (default Arial)
  --font-file PATH   convert this font file instead: TrueType, OpenType, BDF or PCF
  --size LIST        point size (default 10), read with the program's integer
                     conversion, or a height in pixels ("16px": the tallest
                     table at most 16 rows high; a bitmap font's own sizes);
                     several sizes separated by commas make a batch
  --style LIST       Regular, Bold, Italic or "Bold Italic", in any case
                     (default Regular); several styles separated by commas
                     make a batch
  --range TEXT       character range, as in the range dialog (default "32 - 126")
  --range-from FILE  the characters inside the string literals ("...") of
                     the BASIC program FILE, comments skipped; with --range
                     its codes are added
  --glyph CODE=[FILE:]U+XXXX
                     draw character U+XXXX of the font (or of the font file
                     FILE, at the same pixel size and baseline) at CODE
                     (decimal or $hex, 32 to 255, added to the range); spans
                     map one to one: '128-131=icons.ttf:U+F240-U+F243';
                     repeatable
  --glyph CODE=PICTURE[@N|@top]
                     draw a PNG, BMP, PBM or PGM picture pixel for pixel at
                     CODE (ink: alpha >= 128 and luminance < 128), its
                     bottom row on the baseline, N rows higher with @N,
                     its top on the font's top with @top; a span cuts a
                     strip into equal cells: '128-131=icons.png'
  --fixed-width      fixed-width cells
  --tabular-digits   digits 0 to 9 all as wide as the widest of them
  --budget BYTES     fail (exit 1, nothing written) when the table takes more
                     than BYTES bytes of flash
  --cdata            Cdata table instead of Code table
  --scan-x           row-scan table instead of column-scan
  --dpi N            dots per inch for the point size (default 96, )" +
           std::to_string(fc::kMinDpi) + " to " + std::to_string(fc::kMaxDpi) + R"()
  --codepage N       Windows code page of codes 128 to 255 and of the output text:
                     )" +
           CodePageList() + R"( (default 1252)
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
    return std::string(kProgramName) + " " + FC_VERSION + "\n";
}

}  // namespace fc::cli
