// The one settings parser: texts as a person types them, and the request
// or the messages that come back. Both programs show these words as they stand.
#include "run/Settings.h"

#include "core/font/Font.h"
#include "run/Run.h"
#include "writer/Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using Field = fc::SettingField;

// One row of the table below: a text typed into one field, and what must come back. A row with an
// error is finished once the message matches; a row without one must fill in value, or the test
// fails.
struct SettingCase {
    const char* label;
    Field field;  // the setting typed; every other one keeps its default
    std::string text;
    std::string error;  // the message; empty when the settings stand
    // Font rows fill this in only because a standing case must have a value; the name itself is
    // compared with the typed text.
    std::optional<int> value = {};  // what the request holds: points, code page, dpi, style, codes selected
    std::vector<std::string> warnings = {};
    // Set whatever the field is, and expected back unchanged in the request.
    std::string fontFile = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.label;
}

// Counts within 32 to 255 only; a code below 32 in the set would not show up here.
int Selected(const fc::CodeSet& codes)
{
    int n = 0;
    for (int code = 32; code <= 255; ++code) n += codes[static_cast<std::size_t>(code)] ? 1 : 0;
    return n;
}

class ParseSettingsCase : public ::testing::TestWithParam<SettingCase> {};

// Types one text into otherwise default settings and parses them. Warnings are compared first,
// before the error branch returns, so a refused case that also warns would be noticed.
TEST_P(ParseSettingsCase, GivesTheRequestOrTheMessage)
{
    const SettingCase& c = GetParam();
    fc::TypedSettings typed;
    typed.fontFile = c.fontFile;
    switch (c.field) {
    case Field::Font: typed.font = c.text; break;
    case Field::Style: typed.style = c.text; break;
    case Field::Size: typed.size = c.text; break;
    case Field::Range: typed.range = c.text; break;
    case Field::CodePage: typed.codePage = c.text; break;
    case Field::Dpi: typed.dpi = c.text; break;
    // The glyph setting is a list; each case gives it a single entry, and entries that clash are
    // tested further down.
    case Field::Glyphs: typed.glyphs = {c.text}; break;
    case Field::Budget: typed.budget = c.text; break;
    }
    const fc::ParsedSettings parsed = fc::ParseSettings(typed);

    std::vector<std::string> warnings;
    for (const fc::SettingMessage& w : parsed.warnings) {
        // Every warning these cases raise has to point at the range, whichever field was typed.
        EXPECT_EQ(w.field, Field::Range) << w.text;
        warnings.push_back(w.text);
    }
    EXPECT_EQ(warnings, c.warnings);

    // A refusal gives no request at all and exactly one error, tied to the field that was typed.
    // The count is asserted before the first error is read, and the return keeps the code below
    // from dereferencing an empty request.
    if (!c.error.empty()) {
        EXPECT_FALSE(parsed.Ok());
        EXPECT_FALSE(parsed.request.has_value());
        ASSERT_EQ(parsed.errors.size(), 1u);
        EXPECT_EQ(parsed.errors[0].field, c.field);
        EXPECT_EQ(parsed.FirstError(), c.error);
        return;
    }
    ASSERT_TRUE(parsed.Ok()) << parsed.FirstError();
    ASSERT_TRUE(parsed.request.has_value());
    const fc::ConversionRequest& r = *parsed.request;
    EXPECT_EQ(r.font.file, c.fontFile);
    // The range is kept exactly as typed, even when it was read differently from what its writer
    // meant or selects nothing.
    EXPECT_EQ(r.rangeText, typed.range);
    ASSERT_TRUE(c.value.has_value()) << "a case that stands says what it gives";
    switch (c.field) {
    case Field::Font: EXPECT_EQ(r.font.name, c.text); break;
    case Field::Style: EXPECT_EQ(static_cast<int>(r.font.style), *c.value); break;
    // A size in pixels and one in points land in different members of the request: " 16 PX " must
    // give a pixel height of 16, while "$0C" must give 12 points. The typed text decides which one
    // is compared.
    case Field::Size: EXPECT_EQ(fc::PixelSizeText(c.text) ? r.pixelHeight : r.font.points, *c.value); break;
    // The count tells the readings apart: "32 - 126" gives 126 - 32 + 1 = 95, the same ends
    // reversed give 2, and "32-126" gives 0. "0 - 300" is clipped to 255 - 32 + 1 = 224, as many
    // as an empty range selects.
    case Field::Range: EXPECT_EQ(Selected(r.codes), *c.value); break;
    case Field::CodePage: EXPECT_EQ(r.font.codePage, *c.value); break;
    case Field::Dpi: EXPECT_EQ(r.font.dpi, *c.value); break;
    case Field::Glyphs:
        // The glyphs' codes, each joining the range.
        ASSERT_FALSE(r.glyphs.empty());
        // A span is spread into one source for each code, in rising order, so "128-131=..." has
        // 128 in front.
        EXPECT_EQ(r.glyphs.front().code, *c.value);
        for (const fc::GlyphSource& g : r.glyphs) EXPECT_TRUE(r.codes[g.code]) << int(g.code);
        break;
    case Field::Budget: EXPECT_EQ(r.budget, *c.value); break;
    }
}

// Styles are held as plain numbers because the value of a case is one optional int shared by all
// fields.
constexpr int kBold = static_cast<int>(fc::FontStyle::Bold);
constexpr int kBoldItalic = static_cast<int>(fc::FontStyle::BoldItalic);
// A std::string and not a literal, so that the cases can join it to the quoted style with +.
const std::string kStyleList = " is not one of Regular, Bold, Italic, Bold Italic";
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";

// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The size limits follow from em = points * dpi / 72: at 96 dpi, 750 points are
// exactly 1000 pixels, 751 give 1001 and 2000 give 2667. Sizes in pixels are held to the table's
// 50 rows instead. In the glyph cases U+F240 to U+F243 are four characters for the four codes 128
// to 131; ending at U+F242 leaves three, and the entry is refused.
INSTANTIATE_TEST_SUITE_P(
    Typed, ParseSettingsCase,
    ::testing::Values(
        SettingCase{"StyleInAnyCase", Field::Style, "bold", "", kBold},
        SettingCase{"StyleWithBlanksAround", Field::Style, " Bold Italic ", "", kBoldItalic},
        SettingCase{"StyleWithBlanksBetween", Field::Style, "bold  ITALIC", "", kBoldItalic},
        SettingCase{"StyleMisspelt", Field::Style, "Bolt", "Style 'Bolt'" + kStyleList},
        SettingCase{"StyleWordsRunTogether", Field::Style, "BoldItalic", "Style 'BoldItalic'" + kStyleList},
        SettingCase{"SizeWithALeadingBlank", Field::Size, " 12", "", 12},
        SettingCase{"SizeInHex", Field::Size, "$0C", "", 12},
        SettingCase{"SizeNotANumber", Field::Size, "abc", "Size: 'abc' is not a valid integer value"},
        SettingCase{"SizeZero", Field::Size, "0", "Font size 0 is not a size: it must be at least 1 point"},
        SettingCase{"SizeNegative", Field::Size, "-5", "Font size -5 is not a size: it must be at least 1 point"},
        SettingCase{"SizeOneEmPixelTooMany", Field::Size, "751",
                    "Font size 751 points is out of range: at 96 dpi its em is 1001 pixels, and it must be 1 to 1000"},
        SettingCase{"SizeFarTooLarge", Field::Size, "2000",
                    "Font size 2000 points is out of range: at 96 dpi its em is 2667 pixels, and it must be 1 to 1000"},
        SettingCase{"SizeInPixels", Field::Size, "16px", "", 16},
        SettingCase{"SizeInPixelsWithABlankAndCapitals", Field::Size, " 16 PX ", "", 16},
        SettingCase{"SizeInPixelsZero", Field::Size, "0px",
                    "Font size 0px is out of range: a table's height is 1 to 50 pixels"},
        SettingCase{"SizeInPixelsTallerThanATable", Field::Size, "51px",
                    "Font size 51px is out of range: a table's height is 1 to 50 pixels"},
        SettingCase{"SizeInPixelsNotWhole", Field::Size, "1.5px", "Size: '1.5px' is not a valid integer value"},
        SettingCase{"SizeInPoints", Field::Size, "10pt", "Size: '10pt' is not a valid integer value"},
        SettingCase{"GlyphOwnCharacter", Field::Glyphs, "128=U+00B0", "", 128},
        SettingCase{"GlyphCodeInHex", Field::Glyphs, "$80=u+b0", "", 128},
        SettingCase{"GlyphFromAFileSpan", Field::Glyphs, "128-131=icons.ttf:U+F240-U+F243", "", 128},
        SettingCase{"GlyphFromAPathWithADrive", Field::Glyphs, "200=C:\\fonts\\x.ttf:U+41", "", 200},
        SettingCase{"GlyphSpansOfTwoLengths", Field::Glyphs, "128-131=icons.ttf:U+F240-U+F242",
                    "Glyph '128-131=icons.ttf:U+F240-U+F242': 4 codes but 3 characters; the two spans must be as long"},
        SettingCase{"GlyphCodeBeyondTheTable", Field::Glyphs, "300=U+41",
                    "Glyph '300=U+41': code 300 is outside the table's codes 32 to 255"},
        SettingCase{"GlyphControlCode", Field::Glyphs, "31=U+41",
                    "Glyph '31=U+41': code 31 is outside the table's codes 32 to 255"},
        SettingCase{"GlyphWithoutASource", Field::Glyphs, "128", "Glyph '128' is not CODE=U+XXXX or CODE=FILE:U+XXXX"},
        SettingCase{"GlyphCharacterWithoutUPlus", Field::Glyphs, "128=icons.ttf:F240",
                    "Glyph '128=icons.ttf:F240': 'F240' is not a character U+XXXX nor a span such as U+F240-U+F243"},
        SettingCase{"GlyphCodeAWord", Field::Glyphs, "deg=U+B0",
                    "Glyph 'deg=U+B0': 'deg' is not a code (decimal or $hex) nor a span of codes such as 128-131"},
        SettingCase{"GlyphNoFileBeforeTheColon", Field::Glyphs, "128=:U+B0",
                    "Glyph '128=:U+B0' names no font file before ':'"},
        SettingCase{"GlyphSurrogate", Field::Glyphs, "128=U+D800",
                    "Glyph '128=U+D800': 'U+D800' is not a character that can be drawn"},
        SettingCase{"BudgetInBytes", Field::Budget, "2000", "", 2000},
        SettingCase{"BudgetInHex", Field::Budget, "$800", "", 2048},
        SettingCase{"BudgetZero", Field::Budget, "0", "Budget 0 is not a size: give the most bytes the table may take"},
        SettingCase{"BudgetAWord", Field::Budget, "lots", "Budget: 'lots' is not a valid integer value"},
        SettingCase{"CodePageCyrillic", Field::CodePage, "1251", "", 1251},
        SettingCase{"CodePageUnknown", Field::CodePage, "7",
                    "Code page 7 is not one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258"},
        SettingCase{"CodePageNotANumber", Field::CodePage, "x", "Code page: 'x' is not a valid integer value"},
        SettingCase{"DpiLowestBound", Field::Dpi, "36", "", 36},
        SettingCase{"DpiHighestBound", Field::Dpi, "1200", "", 1200},
        SettingCase{"DpiBeyondTheBound", Field::Dpi, "1300", "Dpi 1300 is out of range (36 to 1200)"},
        SettingCase{"FontEmpty", Field::Font, "", "No font name given: choose a font, or a font file"},
        SettingCase{"FontBlank", Field::Font, "   ", "No font name given: choose a font, or a font file"},
        SettingCase{"FontWithALineBreak", Field::Font, "A\nB", "The font name 'A\\x0AB' holds a control character"},
        SettingCase{"FontWithDelete", Field::Font, "x\x7F", "The font name 'x\\x7F' holds a control character"},
        SettingCase{"FontNamePunctuation", Field::Font, "O'Reilly = A:B", "", 0},
        // A font file names the table itself: no family name is needed.
        SettingCase{"FontFileWithoutAName", Field::Font, "", "", 0, {}, kFixture},
        SettingCase{"RangeAsMeant", Field::Range, "32 - 126", "", 95},
        SettingCase{
            "RangeWithoutBlanks",
            Field::Range,
            "32-126",
            "",
            0,
            {"'32-126' is read as one number and selects nothing: write '32 - 126', with blanks around the dash"}},
        SettingCase{"RangeHighToLow",
                    Field::Range,
                    "126 - 32",
                    "",
                    2,
                    {"'126 - 32' selects only 32 and 126: write '32 - 126' for the codes between"}},
        SettingCase{"RangeWithAnEnDash",
                    Field::Range,
                    "32 \xE2\x80\x93 126",
                    "",
                    2,
                    {"'32 \xE2\x80\x93 126' selects only 32 and 126: '\xE2\x80\x93' is not the range's dash; write '32 "
                     "- 126'"}},
        SettingCase{"RangeWithDots",
                    Field::Range,
                    "32 .. 126",
                    "",
                    2,
                    {"'32 .. 126' selects only 32 and 126: '..' is not the range's dash; write '32 - 126'"}},
        SettingCase{
            "RangeBeyondTheCodes",
            Field::Range,
            "0 - 300",
            "",
            224,
            {"'0 - 300' reaches beyond the codes 32 to 255: only the codes from 32 to 255 in it are converted"}},
        SettingCase{"RangeAWord", Field::Range, "abc", "", 0, {"'abc' is not a number: it selects nothing"}},
        SettingCase{
            "RangeEmpty", Field::Range, "", "", 224, {"The range is empty: it selects every code from 32 to 255"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Parsing does not stop at the first bad field: each one adds its own message, so a front end can
// mark them all at once.
TEST(ParseSettings, CollectsEveryErrorAndJudgesTheSizeAtTheDpiGiven)
{
    fc::TypedSettings typed;
    typed.style = "Bolt";
    typed.size = "abc";
    typed.dpi = "1300";
    typed.font = "";
    const fc::ParsedSettings all = fc::ParseSettings(typed);
    std::vector<Field> fields;
    for (const auto& e : all.errors) fields.push_back(e.field);
    // The errors come in the parser's own order, not the order of the assignments above. Callers
    // that show only FirstError depend on it, and here that is the font's message.
    EXPECT_EQ(fields, (std::vector<Field>{Field::Font, Field::Style, Field::Dpi, Field::Size}));
    EXPECT_EQ(all.FirstError(), "No font name given: choose a font, or a font file");

    // 300 points is a 400-pixel em at 96 dpi and a 1250-pixel one at 300.
    fc::TypedSettings large;
    // The same size is accepted and then refused with nothing but the dpi changed, so the limit
    // applies to the em in pixels and not to the points.
    large.size = "300";
    ASSERT_TRUE(fc::ParseSettings(large).Ok());
    large.dpi = "300";
    EXPECT_EQ(fc::ParseSettings(large).FirstError(),
              "Font size 300 points is out of range: at 300 dpi its em is 1250 pixels, and it must be 1 to 1000");
}

// A family typed in another case is the installed family, spelt as it
// spells itself, in both programs (the table is named after it); a name of
// no installed family stays as typed.
TEST(ParseSettings, TakesTheInstalledFamilysSpelling)
{
    if (!fc::HasFontList()) GTEST_SKIP() << "no font list in this build";
    const std::vector<std::string> families = fc::FontList();
    // Compares exactly, case included, since the spelling is what is being tested.
    const auto installed = [&](const std::string& f) {
        return std::find(families.begin(), families.end(), f) != families.end();
    };
    struct Case {
        std::string typed, family;
    };
    const Case cases[] = {
        {"liberation sans", "Liberation Sans"}, {"DEJAVU SANS", "DejaVu Sans"},       {"DejaVu Sans", "DejaVu Sans"},
        {"dejavu serif", "DejaVu Serif"},       {"No Such Family", "No Such Family"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // On a machine without the family the parser would keep the typed spelling and the
        // comparison would fail for no good reason. "No Such Family" is let through because its
        // absence is the point.
        if (c.family != "No Such Family" && !installed(c.family)) continue;  // a machine without it
        fc::TypedSettings typed;
        typed.font = c.typed;
        const fc::ParsedSettings parsed = fc::ParseSettings(typed);
        ASSERT_TRUE(parsed.Ok()) << parsed.FirstError();
        EXPECT_EQ(parsed.request->font.name, c.family);
    }
    // The loop above may skip every installed family, so this one is required: it makes sure that
    // at least one changed spelling is really tested.
    ASSERT_TRUE(installed("Liberation Sans")) << "tools/setup.sh installs fonts-liberation";
    fc::TypedSettings typed;
    typed.font = "liberation sans";
    // Carries the spelling through parsing, measuring and naming: the blank is dropped, and the 10
    // is the default size, as none was typed. The parsed settings are a temporary that lives until
    // the end of this statement, long enough for Measure to read the request.
    EXPECT_EQ(fc::TableName(fc::NamesOf(fc::Measure(*fc::ParseSettings(typed).request))), "LiberationSans_10");
}

TEST(ParseSettings, JoinsTheProgramTheRangeAndTheGlyphs)
{
    fc::TypedSettings typed;
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows,
    // and the C would become part of it. The second line starts with an apostrophe and is a
    // comment, so its "x" must not be selected.
    typed.program = "Print \"23\xC2\xB0"
                    "C\"\n' Print \"x\"\n";
    typed.programName = "main.bas";
    // With a program given, an empty range adds nothing. On its own it would select all 224 codes
    // and warn about it.
    typed.range = "";
    typed.glyphs = {"200=U+41"};
    fc::ParsedSettings parsed = fc::ParseSettings(typed);
    ASSERT_TRUE(parsed.Ok()) << parsed.FirstError();
    EXPECT_TRUE(parsed.warnings.empty());
    std::vector<int> codes;
    for (int code = 0; code < 256; ++code)
        if (parsed.request->codes[static_cast<std::size_t>(code)]) codes.push_back(code);
    // The two UTF-8 bytes of the degree sign become the single code 176, and 200 comes from the
    // glyph entry alone. The codes are in rising order because the loop walks up from 0.
    EXPECT_EQ(codes, (std::vector<int>{'2', '3', 'C', 176, 200}));

    // The range adds its codes to the program's.
    typed.range = "65 - 66";
    parsed = fc::ParseSettings(typed);
    ASSERT_TRUE(parsed.Ok());
    EXPECT_TRUE(parsed.request->codes['A'] && parsed.request->codes['B'] && parsed.request->codes['2']);
    EXPECT_FALSE(parsed.request->codes['x']);

    // A program without literals says so, in the range's place.
    typed.program = "x = 1";
    parsed = fc::ParseSettings(typed);
    ASSERT_EQ(parsed.warnings.size(), 1u);
    EXPECT_EQ(parsed.warnings[0].field, Field::Range);
    EXPECT_EQ(parsed.warnings[0].text,
              "The program 'main.bas' has no string literal (\"...\") outside comments: it selects no character");
}

// Code 130 is the last of the first span and is given again by the second entry. The error blames
// the later entry and quotes the earlier one, so both can be found.
TEST(ParseSettings, RefusesACodeGivenTwoGlyphs)
{
    fc::TypedSettings typed;
    typed.glyphs = {"128-130=a.ttf:U+E000-U+E002", "130=U+B0"};
    const fc::ParsedSettings parsed = fc::ParseSettings(typed);
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].field, Field::Glyphs);
    EXPECT_EQ(parsed.FirstError(), "Glyph '130=U+B0': code 130 already has a glyph from '128-130=a.ttf:U+E000-U+E002'");

    typed.glyphs = {"128-130=a.ttf:U+E000-U+E002", "131=U+B0"};
    const fc::ParsedSettings ok = fc::ParseSettings(typed);
    ASSERT_TRUE(ok.Ok());
    // Three sources from the span and one from the single entry lie in one flat list, in the order
    // typed. Index 2 is therefore code 130 with the span's last character, and index 3 is code
    // 131, whose file stays empty because none was given.
    ASSERT_EQ(ok.request->glyphs.size(), 4u);
    EXPECT_EQ(ok.request->glyphs[2].file, "a.ttf");
    EXPECT_EQ(ok.request->glyphs[2].unicode, 0xE002u);
    EXPECT_EQ(ok.request->glyphs[3].file, "");
    EXPECT_EQ(ok.request->glyphs[3].unicode, 0xB0u);
}

// Unlike ParseSettings, this throws on a bad text instead of collecting messages. The message
// quotes the text after trimming: " 10pt " is reported as '10pt'.
TEST(ParseSize, TrimsThenConvertsWithTheSizeBoxMessage)
{
    EXPECT_EQ(fc::ParseSize(" 12 "), 12);
    EXPECT_EQ(fc::ParseSize("$0C"), 12);
    try {
        fc::ParseSize(" 10pt ");
        FAIL() << "10pt was read as a size";
    } catch (const fc::ConvertError& e) {
        EXPECT_STREQ(e.what(), "Size: '10pt' is not a valid integer value");
    }
}

}  // namespace
