// The decisions behind the desktop program's settings for small displays,
// without a widget: the size box's text when a bitmap font's sizes become
// its list, a glyph setting split into the glyph-sources dialog's fields and
// put together again, and what the one parser says of the glyph settings
// and of a flash budget before a dialog closes.
#pragma once

#include <string>
#include <vector>

namespace fc::ui {

// The size box's text once `choices` (MainModel::SizeChoices) are its list:
// the text as it stands when it asks for pixels (the parser finds the
// tallest size that fits, or names the sizes there are) or converts at one
// of the choices at `dpi`; else, for a list of pixel sizes, the one nearest
// to the text's em in pixels (the first when the text is no size). A list of
// points leaves the text as it is.
std::string SizeForChoices(const std::vector<std::string>& choices, const std::string& sizeText, int dpi);

// A size being typed in pixels, the unit not yet whole ("16 p", "16P"):
// applied now, it would be refused as no number.
bool SizeTextUnfinished(const std::string& sizeText);

// A glyph setting in the dialog's three fields: the code or span of codes,
// the character or span of characters, and the font file (empty: the
// table's own font). For a picture the file is the picture and the second
// field its place, without the '@' ("", "2", "-2", "top").
struct GlyphFields {
    std::string codes;
    std::string characters;
    std::string file;
    bool operator==(const GlyphFields&) const = default;
};
// "129-130=C:\f\icons.ttf:U+F240-U+F241" as fields; the file is everything
// before the last ':' of what follows '=', as the parser reads it. A text
// the parser would refuse comes apart as far as it goes.
GlyphFields SplitGlyphSetting(const std::string& setting);
// The fields as one setting, blanks trimmed: "128=U+00B0". A character typed
// as itself ("°", UTF-8) is written as its U+ name. Empty when all three
// fields are blank.
std::string JoinGlyphSetting(const GlyphFields& fields);

// The parser's first message about these glyph settings (a setting it
// cannot read, a code given twice), or about the budget text; empty when it
// takes them. Whether a file is a font with the characters is only known
// when it is opened (MainModel::GlyphsProblem).
std::string GlyphSettingsProblem(const std::vector<std::string>& glyphs);
std::string BudgetTextProblem(const std::string& budget);

}  // namespace fc::ui
