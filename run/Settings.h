// The one settings parser: what a person typed or chose, in any front end,
// made into a validated conversion request, or into messages they can act
// on. The desktop program, the command line and the web page all call it;
// none of them validates on its own.
#pragma once

#include "core/Converter.h"
#include "core/GlyphSources.h"
#include "core/Range.h"
#include "core/Text.h"

#include <optional>
#include <string>
#include <vector>

namespace fc {

// A dots-per-inch value outside this range is a typing error, not a screen.
inline constexpr int kMinDpi = 36;
inline constexpr int kMaxDpi = 1200;

// The settings as typed or chosen: texts as the boxes and the command line
// hold them (UTF-8).
struct TypedSettings {
    std::string font = "Arial";  // family name
    std::string fontFile;  // a font file to convert instead of the family
    std::string face;  // the font file's face (FontRequest::face); empty: by size, else the first
    std::string style = "Regular";
    std::string size = "10";
    std::string range = kDefaultRangeText;
    std::string codePage = std::to_string(kDefaultCodePage);
    std::string dpi = "96";
    Options options;
    // Glyphs from elsewhere, one setting each: "CODE=U+XXXX",
    // "CODE=FILE:U+XXXX", "128-131=FILE:U+F240-U+F243".
    std::vector<std::string> glyphs;
    // A BASIC program whose string literals select codes, as read from its
    // file (bytes), and the name that file goes by in messages. With a
    // program, the range text adds its codes to the program's, and an
    // empty range adds none.
    std::optional<std::string> program;
    std::string programName;
    // The most bytes the table may take in flash; empty: no limit.
    std::string budget;
};

// A validated request: everything a conversion needs, nothing to check again.
struct ConversionRequest {
    FontRequest font;  // name or file, style, points, dpi, code page
    // A size in pixels ("16px"): the tallest table whose height is at most
    // this many rows, whatever the points; 0 for a size in points.
    int pixelHeight = 0;
    std::string rangeText;  // as typed
    CodeSet codes{};  // the codes the range, the program and the glyph sources select
    Options options;
    std::vector<GlyphSource> glyphs;  // at most one a code
    int budget = 0;  // the most bytes the table may take; 0: no limit
    // The family a font file stands in for (a project's family that the web
    // page cannot reach, converted from a file chosen for it): the table is
    // named after it, as --project names it; empty: the file's own family.
    std::string tableFamily;
    bool operator==(const ConversionRequest&) const = default;
};

// Which setting a message is about, so a window can point at its box.
enum class SettingField { Font, Style, Size, Range, CodePage, Dpi, Glyphs, Budget };

struct SettingMessage {
    SettingField field;
    std::string text;
};

struct ParsedSettings {
    std::optional<ConversionRequest> request;  // set exactly when there is no error
    std::vector<SettingMessage> errors;
    std::vector<SettingMessage> warnings;  // the request stands, but may not be what was meant
    bool Ok() const { return errors.empty(); }
    // The first error's text ("" when none).
    std::string FirstError() const { return errors.empty() ? std::string() : errors.front().text; }
};

// Reads every setting; collects every error rather than stopping at the
// first, so a form can show them all.
// - Font: a family name without control characters (empty only when a font
//   file is given: the file's family names the table then).
// - Style: the list's words in any case, blanks trimmed.
// - Size: the program's integer conversion of the trimmed text, 1 point up
//   to an em of 1,000 pixels at the dpi; or a number of pixels, 1 to 50,
//   followed by "px" ("16px", "16 px", "16 PX").
// - Range: any text (the range never refuses one), with warnings for shapes
//   that do not select what they seem to.
// - Code page: 874 or 1250 to 1258; dpi: 36 to 1200.
// - Glyphs: each as ParseGlyphSource reads it, no code given twice; their
//   codes join the range.
// - Program: its string literals' codes (CodesOfProgram), joined by the range's.
// - Budget: empty, or a whole number of bytes from 1 up.
ParsedSettings ParseSettings(const TypedSettings& typed);

// The size text read as the program reads it: blanks trimmed, then the
// integer conversion. Throws ConvertError with the message of the size box.
int ParseSize(std::string_view text);

// A size text in pixels ("16px", " 16 PX "): the number of pixels, or
// nothing when the text does not end in "px".
std::optional<int> PixelSizeText(std::string_view text);
// The size as a table name and a message say it: "16px" or "10".
std::string SizeLabel(const ConversionRequest& request);

}  // namespace fc
