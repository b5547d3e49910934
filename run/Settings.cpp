/*
 * Turns the texts a person typed into one checked request, or into messages filed under the
 * setting each is about. ParseSettings takes the settings in an order that matters: the code page
 * is settled before a program's text is read with it, and the dpi before a size in points is
 * judged by it. A setting that fails adds an error and the reading goes on with the next. The
 * request under construction is handed out at the end if no error was collected; warnings do not
 * hold it back.
 */
#include "run/Settings.h"

#include "core/Style.h"
#include "core/font/Font.h"

#include <algorithm>

namespace fc {
namespace {

bool HasControl(std::string_view text)
{
    // The cast matters where char is signed: a UTF-8 byte from 0x80 up would be negative there, so
    // below 0x20, and an accented family name would be refused.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// An integer setting: trimmed, then the program's conversion.
std::optional<int> Number(std::string_view text, const char* label, SettingField field, ParsedSettings& out)
{
    // An empty result means the error is already in the list, so a caller has nothing to report
    // and just leaves its part of the request alone.
    const std::string_view trimmed = TrimView(text);
    if (const auto value = TryStrToInt(trimmed)) return *value;
    out.errors.push_back({field, std::string(label) + ": " + Quoted(trimmed, 60) + " is not a valid integer value"});
    return std::nullopt;
}

// Folds A to Z and nothing else, whatever the locale. Other bytes must be equal, so two UTF-8
// names that differ in the case of an accented letter do not match.
bool SameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// A family name typed in another case than an installed family's is that
// family, and the table is named as the family spells itself
// ("LiberationSans_10", never "liberationsans_10"); the style box does the
// same for styles. A name of no installed family stays as typed.
std::string InstalledSpelling(const std::string& typed)
{
    if (!HasFontList()) return typed;
    const std::string_view name = TrimView(typed);
    std::string found;
    try {
        // The whole list is searched even after a match in another case, because an exact match
        // further on wins: with "ARIAL" listed before "Arial", a typed "Arial" stays "Arial".
        // Without an exact match, the first family that differs in case alone is taken.
        for (const std::string& family : FontList()) {
            if (family == name) return typed;
            if (found.empty() && SameNoCase(family, name)) found = family;
        }
    } catch (const std::exception&) {
        return typed;  // no list to ask: the name is looked up as typed
    }
    return found.empty() ? typed : found;
}

}  // namespace

int ParseSize(std::string_view text)
{
    const std::string_view trimmed = TrimView(text);
    if (const auto value = TryStrToInt(trimmed)) return *value;
    throw ConvertError("Size: " + Quoted(trimmed, 60) + " is not a valid integer value");
}

// No result means "not a size in pixels", not an error: ParseSettings then reads the same text as
// points. The number comes back unchecked, so "0px" gives 0 and the caller must test the range.
std::optional<int> PixelSizeText(std::string_view text)
{
    std::string_view t = TrimView(text);
    if (t.size() < 2) return std::nullopt;
    const std::string_view unit = t.substr(t.size() - 2);
    // Setting bit 0x20 turns "P" (0x50) into "p" (0x70) and leaves "p" as it is, so "px", "PX" and
    // "Px" all pass.
    if ((unit[0] | 0x20) != 'p' || (unit[1] | 0x20) != 'x') return std::nullopt;
    t = TrimView(t.substr(0, t.size() - 2));
    // Nine digits make at most 999,999,999, which fits a 32-bit int, so the sum below cannot
    // overflow. Leading zeros count toward the nine.
    if (t.empty() || t.size() > 9) return std::nullopt;
    int v = 0;
    for (const char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The pixel height must be asked first: measuring a size in pixels puts the em it found into the
// points, and a label made from those would not be the size the person asked for.
std::string SizeLabel(const ConversionRequest& request)
{
    return request.pixelHeight > 0 ? std::to_string(request.pixelHeight) + "px" : std::to_string(request.font.points);
}

ParsedSettings ParseSettings(const TypedSettings& typed)
{
    ParsedSettings out;
    ConversionRequest request;
    request.options = typed.options;

    // The font: a file names itself; a family name goes into the table's
    // names and must be one line of text.
    if (!typed.fontFile.empty()) {
        request.font.file = typed.fontFile;
        request.font.name = typed.font;
        request.font.face = Trim(typed.face);
    } else if (TrimView(typed.font).empty()) {
        out.errors.push_back({SettingField::Font, "No font name given: choose a font, or a font file"});
    } else if (HasControl(typed.font)) {
        out.errors.push_back(
            {SettingField::Font, "The font name " + Quoted(typed.font, 60) + " holds a control character"});
    } else {
        request.font.name = InstalledSpelling(typed.font);
    }

    // A face picks one of a file's faces; an installed family is found by
    // its name alone.
    if (typed.fontFile.empty() && !TrimView(typed.face).empty())
        out.warnings.push_back({SettingField::Font, "Face " + Quoted(typed.face, 60) +
                                                        " is ignored: a face is chosen from a font file only"});

    if (const auto style = ParseStyle(typed.style))
        request.font.style = *style;
    else
        out.errors.push_back(
            {SettingField::Style, "Style " + Quoted(typed.style, 60) + " is not one of " + StyleList()});

    const auto codePage = Number(typed.codePage, "Code page", SettingField::CodePage, out);
    // The second test of codePage keeps a text that was no number, already reported by Number,
    // from being read as a value. The dpi, the size and the budget follow the same three ways: no
    // number, out of range, taken.
    if (codePage && !IsCodePage(*codePage))
        out.errors.push_back(
            {SettingField::CodePage, "Code page " + std::to_string(*codePage) + " is not one of " + CodePageList()});
    else if (codePage)
        request.font.codePage = *codePage;

    const auto dpi = Number(typed.dpi, "Dpi", SettingField::Dpi, out);
    // Both limits are allowed values. A refused dpi leaves the request's initial one in place, and
    // a size in points is then checked against that.
    if (dpi && (*dpi < kMinDpi || *dpi > kMaxDpi))
        out.errors.push_back({SettingField::Dpi, "Dpi " + std::to_string(*dpi) + " is out of range (" +
                                                     std::to_string(kMinDpi) + " to " + std::to_string(kMaxDpi) + ")"});
    else if (dpi)
        request.font.dpi = *dpi;

    // The size last: its limit depends on the dpi. A size in pixels is a
    // table height: no dpi enters it, and no table is taller than 50 rows.
    if (const auto pixels = PixelSizeText(typed.size)) {
        // The points keep their initial value here; a pixelHeight above 0 is what marks the
        // request as sized in pixels.
        if (*pixels < 1 || *pixels > kMaxCell)
            out.errors.push_back({SettingField::Size, "Font size " + std::string(TrimView(typed.size)) +
                                                          " is out of range: a table's height is 1 to " +
                                                          std::to_string(kMaxCell) + " pixels"});
        else
            request.pixelHeight = *pixels;
    } else if (const auto points = Number(typed.size, "Size", SettingField::Size, out)) {
        // The upper limit is on the em, not on the points: 750 points at 96 dpi are 750 * 96 / 72
        // = 1,000 pixels and just fit, while at 144 dpi they would be 1,500.
        const int ppem = PixelsPerEm(*points, request.font.dpi);
        if (*points < 1)
            out.errors.push_back({SettingField::Size, "Font size " + std::to_string(*points) +
                                                          " is not a size: it must be at least 1 point"});
        else if (ppem > kMaxPixelsPerEm)
            out.errors.push_back(
                {SettingField::Size, "Font size " + std::to_string(*points) + " points is out of range: at " +
                                         std::to_string(request.font.dpi) + " dpi its em is " + std::to_string(ppem) +
                                         " pixels, and it must be 1 to " + std::to_string(kMaxPixelsPerEm)});
        else
            request.font.points = *points;
    }

    request.rangeText = typed.range;
    // The presence of a program decides, not its length: an empty program still takes this way,
    // and an empty range then selects nothing. Without a program even an empty range text goes to
    // RangeCodes, which decides what it means.
    if (typed.program) {
        // The program's characters, and the range's codes besides.
        const ProgramCodes program = CodesOfProgram(
            *typed.program, request.font.codePage,
            typed.programName.empty() ? std::string("The program") : "The program " + Quoted(typed.programName, 80));
        request.codes = program.codes;
        for (const std::string& warning : program.warnings) out.warnings.push_back({SettingField::Range, warning});
        if (!TrimView(typed.range).empty()) {
            const CodeSet range = RangeCodes(typed.range);
            for (std::size_t code = 0; code < range.size(); ++code)
                request.codes[code] = request.codes[code] || range[code];
            for (std::string& warning : RangeWarnings(typed.range))
                out.warnings.push_back({SettingField::Range, std::move(warning)});
        }
    } else {
        request.codes = RangeCodes(typed.range);
        for (std::string& warning : RangeWarnings(typed.range))
            out.warnings.push_back({SettingField::Range, std::move(warning)});
    }

    // Glyphs from elsewhere: each code once, and in the table whatever the range says.
    for (const std::string& text : typed.glyphs) {
        // The try stands inside the loop so that one unreadable glyph setting costs one message
        // and the following ones are still read.
        try {
            for (GlyphSource& source : ParseGlyphSource(text)) {
                // Looks through the glyphs taken so far, from earlier settings and from this one,
                // which keeps the request at one glyph a code.
                const auto same = std::find_if(request.glyphs.begin(), request.glyphs.end(),
                                               [&](const GlyphSource& g) { return g.code == source.code; });
                if (same != request.glyphs.end()) {
                    out.errors.push_back(
                        {SettingField::Glyphs, "Glyph " + Quoted(text, 80) + ": code " + std::to_string(source.code) +
                                                   " already has a glyph from " + Quoted(same->text, 80)});
                    // Gives up the rest of this setting, so a span that collides at several codes
                    // is reported once. The glyphs it already added do no harm: with an error in
                    // the list the request is dropped.
                    break;
                }
                request.codes[source.code] = true;
                request.glyphs.push_back(std::move(source));
            }
        } catch (const Error& e) {
            out.errors.push_back({SettingField::Glyphs, e.what()});
        }
    }

    // A blank budget leaves 0 in the request, which stands for no limit. A typed 0 is refused, so
    // it cannot be mistaken for that.
    if (!TrimView(typed.budget).empty()) {
        const auto budget = Number(typed.budget, "Budget", SettingField::Budget, out);
        if (budget && *budget < 1)
            out.errors.push_back({SettingField::Budget, "Budget " + std::to_string(*budget) +
                                                            " is not a size: give the most bytes the table may take"});
        else if (budget)
            request.budget = *budget;
    }

    // Keeps the rule that a request is present exactly when there are no errors; every check that
    // can add one must come before this line.
    if (out.errors.empty()) out.request = std::move(request);
    return out;
}

}  // namespace fc
