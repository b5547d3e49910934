/*
 * Describes each setting once, in a table that ties its names on the command line, in a project,
 * in the store and on the web page to the functions that read and write it in a TypedSettings. The
 * functions below walk that table or search it, then use the entry's kind to pick the matching
 * pair of accessors, so they need no list of settings of their own. Values pass through as typed;
 * checking them is left to ParseSettings. The program text and its name have no entry, so nothing
 * here copies, compares or lists them.
 */
#include "run/SettingsSchema.h"

#include "core/Text.h"

#include <algorithm>

namespace fc {
namespace {

using Typed = TypedSettings;
using Texts = std::vector<std::string>;

// Adding a setting is adding its entry here; the order is the project file's.
constexpr SettingEntry kSchema[] = {
    {.name = "font",
     .field = SettingField::Font,
     .option = "font",
     .valueName = "NAME",
     .help = "installed font family (default Arial)",
     .completion = Completion::FontFamily,
     .projectKey = "font",
     .storedKey = "font/name",
     .text = [](const Typed& s) { return s.font; },
     .setText = [](Typed& s, std::string v) { s.font = std::move(v); }},
    {.name = "font-file",
     .field = SettingField::Font,
     .option = "font-file",
     .valueName = "PATH",
     .help = "convert this font file instead: TrueType, OpenType, BDF or PCF",
     .completion = Completion::File,
     .projectKey = "font-file",
     .storedKey = "font/file",
     .text = [](const Typed& s) { return s.fontFile; },
     .setText = [](Typed& s, std::string v) { s.fontFile = std::move(v); }},
    {.name = "style",
     .field = SettingField::Style,
     .option = "style",
     .valueName = "LIST",
     .help = "Regular, Bold, Italic or \"Bold Italic\", in any case\n"
             "(default Regular); several styles separated by commas\n"
             "make a batch",
     .completion = Completion::Style,
     .batch = true,
     .projectKey = "style",
     .storedKey = "font/style",
     .pageKey = "style",
     .pageControls = "style",
     .text = [](const Typed& s) { return s.style; },
     .setText = [](Typed& s, std::string v) { s.style = std::move(v); }},
    {.name = "size",
     .field = SettingField::Size,
     .option = "size",
     .valueName = "LIST",
     .help = "point size (default 10), read with the program's integer\n"
             "conversion, or a height in pixels (\"16px\": the tallest\n"
             "table at most 16 rows high; a bitmap font's own sizes);\n"
             "several sizes separated by commas make a batch",
     .batch = true,
     .projectKey = "size",
     .storedKey = "font/size",
     .pageKey = "size",
     .pageControls = "size",
     .text = [](const Typed& s) { return s.size; },
     .setText = [](Typed& s, std::string v) { s.size = std::move(v); }},
    {.name = "range",
     .field = SettingField::Range,
     .option = "range",
     .valueName = "TEXT",
     .help = "character range, as in the range dialog (default \"32 - 126\")",
     .projectKey = "range",
     .storedKey = "range",
     .pageKey = "range",
     .pageControls = "range",
     .text = [](const Typed& s) { return s.range; },
     .setText = [](Typed& s, std::string v) { s.range = std::move(v); }},
    {.name = "code-page",
     .field = SettingField::CodePage,
     .option = "codepage",
     .valueName = "N",
     .help = "Windows code page of codes 128 to 255 and of the output text:\n"
             "{code-pages} (default 1252)",
     .completion = Completion::CodePage,
     .projectKey = "code-page",
     .storedKey = "options/codePage",
     .pageKey = "codePage",
     .pageControls = "codepage",
     .text = [](const Typed& s) { return s.codePage; },
     .setText = [](Typed& s, std::string v) { s.codePage = std::move(v); }},
    // The desktop program converts at the screen's dots per inch.
    {.name = "dpi",
     .field = SettingField::Dpi,
     .option = "dpi",
     .valueName = "N",
     .help = "dots per inch for the point size (default 96, {dpi})",
     .projectKey = "dpi",
     .pageKey = "dpi",
     .pageControls = "dpi",
     .text = [](const Typed& s) { return s.dpi; },
     .setText = [](Typed& s, std::string v) { s.dpi = std::move(v); }},
    // The two table forms and the two scans are radio items in the desktop's menu.
    {.name = "table-form",
     .kind = SettingKind::Flag,
     .option = "cdata",
     .help = "Cdata table instead of Code table",
     .projectKey = "table-form",
     .projectOff = "code",
     .projectOn = "cdata",
     .storedKey = "options/cdataTable",
     .pageKey = "cdata",
     .pageControls = "table-code cdata",
     .flag = [](const Typed& s) { return s.options.form == TableForm::Cdata; },
     .setFlag = [](Typed& s, bool on) { s.options.form = on ? TableForm::Cdata : TableForm::Code; }},
    {.name = "scan",
     .kind = SettingKind::Flag,
     .option = "scan-x",
     .help = "row-scan table instead of column-scan",
     .projectKey = "scan",
     .projectOff = "columns",
     .projectOn = "rows",
     .storedKey = "options/scanAlongX",
     .pageKey = "scanX",
     .pageControls = "scan-columns scan-x",
     .flag = [](const Typed& s) { return s.options.scan == Scan::Rows; },
     .setFlag = [](Typed& s, bool on) { s.options.scan = on ? Scan::Rows : Scan::Columns; }},
    {.name = "fixed-width",
     .kind = SettingKind::Flag,
     .option = "fixed-width",
     .help = "fixed-width cells",
     .projectKey = "fixed-width",
     .storedKey = "options/fixedWidth",
     .menuItem = "&Fixed Width Font",
     .pageKey = "fixedWidth",
     .pageControls = "fixed-width",
     .flag = [](const Typed& s) { return s.options.fixedWidth; },
     .setFlag = [](Typed& s, bool on) { s.options.fixedWidth = on; }},
    {.name = "tabular-digits",
     .kind = SettingKind::Flag,
     .option = "tabular-digits",
     .help = "digits 0 to 9 all as wide as the widest of them",
     .projectKey = "tabular-digits",
     .storedKey = "options/tabularDigits",
     .menuItem = "&Tabular Digits",
     .pageKey = "tabularDigits",
     .pageControls = "tabular-digits",
     .flag = [](const Typed& s) { return s.options.tabularDigits; },
     .setFlag = [](Typed& s, bool on) { s.options.tabularDigits = on; }},
    {.name = "invert",
     .kind = SettingKind::Flag,
     .option = "invert",
     .help = "every pixel of each glyph's cell flipped (light glyphs on\n"
             "ink, for a highlighted line); widths and index unchanged",
     .projectKey = "invert",
     .projectWhenOff = false,
     .storedKey = "options/invert",
     .menuItem = "&Inverted Glyphs",
     .pageKey = "invert",
     .pageControls = "invert",
     .flag = [](const Typed& s) { return s.options.invert; },
     .setFlag = [](Typed& s, bool on) { s.options.invert = on; }},
    {.name = "glyph",
     .kind = SettingKind::List,
     .field = SettingField::Glyphs,
     .option = "glyph",
     .valueName = "CODE=[FILE:]U+XXXX",
     .help = "draw character U+XXXX of the font (or of the font file\n"
             "FILE, at the same pixel size and baseline) at CODE\n"
             "(decimal or $hex, 32 to 255, added to the range); spans\n"
             "map one to one: '128-131=icons.ttf:U+F240-U+F243';\n"
             "CODE=PICTURE[@N|@top] draws a PNG, BMP, PBM or PGM\n"
             "picture pixel for pixel (ink: alpha >= 128 and\n"
             "luminance < 128), its bottom row on the baseline, N rows\n"
             "higher with @N, its top on the font's top with @top; a\n"
             "span cuts a strip into equal cells: '128-131=icons.png';\n"
             "repeatable",
     .projectKey = "glyph",
     .storedKey = "glyphs",
     .pageKey = "glyphs",
     .pageControls = "glyphs",
     .list = [](const Typed& s) { return s.glyphs; },
     .setList = [](Typed& s, Texts v) { s.glyphs = std::move(v); }},
    {.name = "budget",
     .field = SettingField::Budget,
     .option = "budget",
     .valueName = "BYTES",
     .help = "fail (exit 1, nothing written) when the table takes more\n"
             "than BYTES bytes of flash",
     .projectKey = "budget",
     .storedKey = "budget",
     .pageKey = "budget",
     .pageControls = "budget",
     .text = [](const Typed& s) { return s.budget; },
     .setText = [](Typed& s, std::string v) { s.budget = std::move(v); }},
    // Kept last: a project states it only when set, after the older keys.
    {.name = "face",
     .field = SettingField::Font,
     .option = "face",
     .valueName = "NAME",
     .help = "the face of a font file holding several (a TrueType or\n"
             "OpenType collection, a .fon): its family name, \"family\n"
             "style\" where faces share a family, or its number from 0\n"
             "(default: the face with the size, else the first)",
     .projectKey = "face",
     .storedKey = "font/face",
     .pageKey = "face",
     .pageControls = "face",
     .text = [](const Typed& s) { return s.face; },
     .setText = [](Typed& s, std::string v) { s.face = std::move(v); }},
};

// The help's second column.
constexpr std::size_t kHelpColumn = 21;

// Replaces every occurrence of a placeholder. The placeholder must not be empty: an empty one is
// found at every position, and with a text to insert the loop would not end.
std::string Replaced(std::string text, std::string_view what, const std::string& with)
{
    // The search goes on behind the inserted text, so a replacement that holds the placeholder
    // itself is not replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// The span looks into a constant table that lasts as long as the program, so callers may keep it
// and the pointers to its entries. Its order is the order of the project file, and of the lists
// made below.
std::span<const SettingEntry> SettingsSchema()
{
    return kSchema;
}

// Finds by the entry's own name, spelled exactly. The result is null for an unknown name, so
// callers must test it; it points into the table and is not to be freed.
const SettingEntry* FindSetting(std::string_view name)
{
    for (const SettingEntry& entry : kSchema)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Takes the option without its two dashes. Option and name can differ: "codepage" finds the entry
// named "code-page" and "cdata" the one named "table-form", while FindSetting knows neither of
// these two words.
const SettingEntry* FindSettingOption(std::string_view option)
{
    // An entry without an option holds an empty text there, and an empty search would match it.
    if (option.empty()) return nullptr;
    for (const SettingEntry& entry : kSchema)
        if (entry.option == option) return &entry;
    return nullptr;
}

// Copies one setting and leaves the others in the target alone. The accessors hand out copies, so
// both arguments may be the same object.
void CopySetting(const SettingEntry& entry, TypedSettings& to, const TypedSettings& from)
{
    // The kind must choose the call, because an entry fills in just the accessors of its own kind.
    // A new kind needs a case here and in each of the other switches on it.
    switch (entry.kind) {
    case SettingKind::Text: entry.setText(to, entry.text(from)); break;
    case SettingKind::Flag: entry.setFlag(to, entry.flag(from)); break;
    case SettingKind::List: entry.setList(to, entry.list(from)); break;
    }
}

// Compares what was typed, not what it means: "10" and " 10" are different sizes here, and so are
// the styles "bold" and "Bold". Lists are equal when they hold the same items in the same order.
bool SameSetting(const SettingEntry& entry, const TypedSettings& a, const TypedSettings& b)
{
    switch (entry.kind) {
    case SettingKind::Text: return entry.text(a) == entry.text(b);
    case SettingKind::Flag: return entry.flag(a) == entry.flag(b);
    case SettingKind::List: return entry.list(a) == entry.list(b);
    }
    // Reached just for a kind outside the three above, which counts as different.
    return false;
}

// Lays out one option for the help: the option and its value's name on the left, the explanation
// from column 21 on, counted from 0, and a line break at the end.
std::string SettingHelp(const SettingEntry& entry)
{
    std::string head = "  --" + std::string(entry.option);
    if (!entry.valueName.empty()) head += " " + std::string(entry.valueName);
    // The limits are filled in from the constants ParseSettings checks against, so the help
    // follows when they change: "{dpi}" becomes "36 to 1200".
    std::string help =
        Replaced(std::string(entry.help), "{dpi}", std::to_string(kMinDpi) + " to " + std::to_string(kMaxDpi));
    help = Replaced(std::move(help), "{code-pages}", CodePageList());
    const std::string indent(kHelpColumn, ' ');
    // The explanation starts on the same line when at least two blanks fit between. "  --font
    // NAME" has 13 characters and gets 8 blanks; the head of --glyph has 28, so its explanation
    // starts on the next line.
    std::string text =
        head.size() + 2 <= kHelpColumn ? head + std::string(kHelpColumn - head.size(), ' ') : head + "\n" + indent;
    // Each further line is indented here, so the texts in the table carry no blanks of their own.
    // A text must not end in a line break, or a line of nothing but blanks would follow it.
    for (const char c : help) {
        text += c;
        if (c == '\n') text += indent;
    }
    return text + "\n";
}

// Writes the settings as arguments, in the table's order. An option and its value are two separate
// items and nothing is quoted, so "Bold Italic" stays one item with its blank; joining the items
// into one shell line would need quoting.
std::vector<std::string> CommandLineOf(const TypedSettings& settings)
{
    std::vector<std::string> args;
    for (const SettingEntry& entry : kSchema) {
        if (entry.option.empty()) continue;
        const std::string option = "--" + std::string(entry.option);
        switch (entry.kind) {
        case SettingKind::Text: {
            // The breaks in this case leave the switch, not the loop: a setting that is passed
            // over does not end the list.
            const std::string value = entry.text(settings);
            // One font: the file when there is one, else the family.
            if (entry.name == "font" && !settings.fontFile.empty()) break;
            // Other texts are passed on even when empty, since leaving an option out means its
            // default: an empty range must not come back as "32 - 126".
            if ((entry.name == "font-file" || entry.name == "face") && value.empty()) break;
            args.push_back(option);
            args.push_back(value);
            break;
        }
        case SettingKind::Flag:
            // A flag that is off leaves no argument, as no option says "off"; reading the list
            // back therefore relies on flags starting out off.
            if (entry.flag(settings)) args.push_back(option);
            break;
        case SettingKind::List:
            // The option is repeated for each item, so two glyph settings give four arguments and
            // an empty list gives none.
            for (const std::string& item : entry.list(settings)) {
                args.push_back(option);
                args.push_back(item);
            }
            break;
        }
    }
    return args;
}

// Collects the settings that have a page key, in the table's order. The font family and the font
// file have none, so they are not among the values and the page has to handle them apart.
std::vector<PageValue> PageValuesOf(const TypedSettings& settings)
{
    std::vector<PageValue> values;
    for (const SettingEntry& entry : kSchema) {
        if (entry.pageKey.empty()) continue;
        // All three value fields start empty or false, and the switch fills the one that belongs
        // to the kind. A reader must look at the kind first: an empty text in a flag's value says
        // nothing.
        PageValue value{entry.pageKey, entry.kind, {}, false, {}};
        switch (entry.kind) {
        case SettingKind::Text: value.text = entry.text(settings); break;
        case SettingKind::Flag: value.flag = entry.flag(settings); break;
        case SettingKind::List: value.list = entry.list(settings); break;
        }
        values.push_back(std::move(value));
    }
    return values;
}

// The way back from PageValuesOf: handing each of its values to this function carries the page's
// settings over to another TypedSettings. An unknown key changes nothing and returns false.
bool SetPageValue(TypedSettings& settings, const PageValue& value)
{
    const auto entry = std::find_if(std::begin(kSchema), std::end(kSchema), [&](const SettingEntry& e) {
        // Without the first test an empty key would match the first entry lacking a page key,
        // which is the font family, and overwrite it.
        return !e.pageKey.empty() && e.pageKey == value.key;
    });
    if (entry == std::end(kSchema)) return false;
    // The entry's kind decides, and the kind inside the value is not looked at. A value filled in
    // for another kind would therefore set an empty text, an empty list or a flag that is off.
    switch (entry->kind) {
    case SettingKind::Text: entry->setText(settings, value.text); break;
    case SettingKind::Flag: entry->setFlag(settings, value.flag); break;
    case SettingKind::List: entry->setList(settings, value.list); break;
    }
    // True says that the key was known, not that the value is good: a size of "abc" is stored here
    // and refused later by ParseSettings.
    return true;
}

}  // namespace fc
