/*
 * Turns text from the size box and the glyph dialog into forms the settings parser takes, and
 * back. Sizes are compared in pixels per em, so a point size and a list of pixel sizes can be
 * matched. Splitting and joining a glyph setting share one grammar, codes=source, where the source
 * is a picture with a place, a font file with characters, or characters alone. The two problem
 * checks run the parser itself, so a dialog refuses what an apply would.
 */
#include "ui/model/DisplayChoices.h"

#include "core/GlyphPicture.h"
#include "core/GlyphSources.h"
#include "core/Text.h"
#include "core/font/Font.h"
#include "run/Settings.h"

#include <cstdlib>
#include <optional>

namespace fc::ui {

std::string SizeForChoices(const std::vector<std::string>& choices, const std::string& sizeText, int dpi)
{
    std::vector<int> pixels;
    for (const std::string& choice : choices)
        if (const auto px = PixelSizeText(choice)) pixels.push_back(*px);
    // One entry that is not in pixels makes the whole list count as points; past this line pixels
    // and choices share their indexes.
    if (pixels.empty() || pixels.size() != choices.size()) return sizeText;
    if (PixelSizeText(sizeText)) return sizeText;
    std::optional<int> em;
    try {
        em = PixelsPerEm(ParseSize(sizeText), dpi);
    } catch (const Error&) {
    }
    if (!em) return choices.front();
    // The strict comparison below keeps the earlier entry on a tie, so the list must ascend: for
    // an em of 13, 10px wins over 16px.
    std::size_t nearest = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == *em) return sizeText;
        // The smaller of two as near: a table that fits where the other may not.
        if (std::abs(pixels[i] - *em) < std::abs(pixels[nearest] - *em)) nearest = i;
    }
    return choices[nearest];
}

bool SizeTextUnfinished(const std::string& sizeText)
{
    const std::string t = Trim(sizeText);
    // Setting bit 0x20 folds 'P' to 'p'. A finished "16px" ends in 'x' and is not held back.
    if (t.size() < 2 || (t.back() | 0x20) != 'p') return false;
    const std::string number = Trim(std::string_view(t).substr(0, t.size() - 1));
    return !number.empty() && TryStrToInt(number).has_value();
}

GlyphFields SplitGlyphSetting(const std::string& setting)
{
    GlyphFields fields;
    // The first '=' splits, so a later one stays in the file's path.
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos) {
        fields.codes = Trim(setting);
        return fields;
    }
    fields.codes = Trim(std::string_view(setting).substr(0, eq));
    const std::string from = Trim(std::string_view(setting).substr(eq + 1));
    if (const std::optional<PictureText> picture = SplitPictureSource(from)) {
        // A picture's place goes in the characters' field, without its '@'.
        fields.file = picture->path;
        fields.characters = picture->place.empty() ? std::string() : Trim(std::string_view(picture->place).substr(1));
        return fields;
    }
    // A source starting with U+ names characters of the table's own font, so no colon in it ends a
    // file name.
    const bool own = from.size() >= 2 && (from[0] == 'U' || from[0] == 'u') && from[1] == '+';
    const std::size_t colon = own ? std::string::npos : from.rfind(':');
    if (colon == std::string::npos) {
        fields.characters = from;
        return fields;
    }
    fields.file = Trim(std::string_view(from).substr(0, colon));
    fields.characters = Trim(std::string_view(from).substr(colon + 1));
    return fields;
}

std::string JoinGlyphSetting(const GlyphFields& fields)
{
    const std::string codes = Trim(fields.codes);
    std::string characters = Trim(fields.characters);
    const std::string file = Trim(fields.file);
    if (codes.empty() && characters.empty() && file.empty()) return "";
    // A picture's place is joined as typed, before the step below could turn place "2" into
    // "U+0032".
    if (IsPictureName(file)) return codes + "=" + file + (characters.empty() ? "" : "@" + characters);
    // One character as it looks: its U+ name, as the parser reads characters.
    if (const std::u32string one = DecodeUtf8(characters); one.size() == 1 && one[0] != kReplacementChar)
        characters = CodePointName(one[0]);
    return codes + "=" + (file.empty() ? "" : file + ":") + characters;
}

namespace {

// The other fields keep their defaults, and errors about them are passed over.
std::string FirstProblem(const TypedSettings& typed, SettingField field)
{
    const ParsedSettings parsed = ParseSettings(typed);
    for (const SettingMessage& error : parsed.errors)
        if (error.field == field) return error.text;
    return "";
}

}  // namespace

std::string GlyphSettingsProblem(const std::vector<std::string>& glyphs)
{
    TypedSettings typed;
    typed.glyphs = glyphs;
    return FirstProblem(typed, SettingField::Glyphs);
}

std::string BudgetTextProblem(const std::string& budget)
{
    TypedSettings typed;
    typed.budget = budget;
    return FirstProblem(typed, SettingField::Budget);
}

}  // namespace fc::ui
