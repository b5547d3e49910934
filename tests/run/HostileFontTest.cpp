// Damaged and hostile font files through the whole conversion: each either
// converts to a well-formed text with the glyphs it should have, or is refused
// with the message the user would read.
#include "run/Run.h"

#include "core/Text.h"
#include "tests/fuzz/IncludeTextCheck.h"
#include "tests/support/Conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using ::testing::HasSubstr;

std::string Font(const std::string& name)
{
    return std::string(FC_TEST_FONTS) + "/" + name;
}

struct FontCase {
    std::string name;
    std::string file;
    std::string size;
    std::string style;
    bool fixedWidth;
    std::string range;
    std::string expected;  // a text the output holds, or with "!" in front the error message
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileFont : public ::testing::TestWithParam<FontCase> {};

TEST_P(HostileFont, ConvertsWellFormedOrIsRefusedWithItsMessage)
{
    const FontCase& c = GetParam();
    fc::Options options;
    options.fixedWidth = c.fixedWidth;
    const fc::TypedSettings settings = fc::test::FileSettings(Font(c.file), c.size, c.range, c.style, options);
    if (c.expected.starts_with("!")) {
        try {
            fc::test::ConvertText(settings, fc::OpenFontUncached);
            FAIL() << "converted";
        } catch (const fc::Error& e) {
            EXPECT_EQ(e.what(), c.expected.substr(1));
        }
        return;
    }
    const std::string text = fc::test::ConvertText(settings, fc::OpenFontUncached);
    EXPECT_EQ(fc::test::IncludeTextProblem(text), "");
    EXPECT_THAT(text, HasSubstr(c.expected));
}

// giant.ttf: one 32,000-unit square at 16 units per em, 26,000 pixels square
// at 10 points, advance 8 units. Its cell is 9 x 13 pixels and every pixel of
// it is ink: nine full columns ($FF,$1F is 13 rows) and the blank one.
const std::string kFullGiantGlyph =
    "  $0A,$FF,$1F,$FF,$1F,$FF,$1F,$FF,$1F,$FF,$1F,$FF,$1F,$FF,$1F,$FF,$1F,$FF,$1F,$00,$00";

INSTANTIATE_TEST_SUITE_P(Faults, HostileFont,
                         ::testing::Values(
                             // A glyph with a size but no pixel data is a blank glyph.
                             FontCase{"GlyphWithoutBitmapIsBlank", "no-bitmap.bdf", "9", "Regular", false, "65 - 66",
                                      "' Code for B\r\n'\r\n  $02,$00,$00\r\n"},
                             FontCase{"GiantGlyphKeepsTheCellsPixels", "giant.ttf", "10", "Regular", false, "65 - 66",
                                      "' Code for B\r\n'\r\n" + kFullGiantGlyph + "\r\n"},
                             FontCase{"GiantGlyphOverEveryCode", "giant.ttf", "10", "Regular", false, "",
                                      "' Code for \xFF\r\n'\r\n" + kFullGiantGlyph + "\r\n"},
                             FontCase{"GiantGlyphBoldItalic", "giant.ttf", "10", "Bold Italic", false, "",
                                      "Dim GiantBoldItalic_10 As"},
                             // tall-contour.ttf: a 4-point contour up to y = 81,664 at 16 units per
                             // em, 61,248 pixels at 9 points, beyond the rasteriser's 16-bit coordinates
                             // (a fuzzed glyph like it ran for more than 600 s): refused before it
                             // is rendered, by its code.
                             FontCase{"FarOutlineIsRefusedByItsCode", "tall-contour.ttf", "9", "Regular", false, "65",
                                      "!Font file '" + Font("tall-contour.ttf") +
                                          "': the glyph of code 65 (U+0041) reaches 61248 pixels from its origin, too "
                                          "far to be drawn; the font is damaged: leave the code out of the range"},
                             FontCase{"FarOutlineItalicIsRefused", "tall-contour.ttf", "9", "Italic", false, "32 - 126",
                                      "!Font file '" + Font("tall-contour.ttf") +
                                          "': the glyph of code 65 (U+0041) reaches 61248 pixels from its origin, too "
                                          "far to be drawn; the font is damaged: leave the code out of the range"},
                             // Control characters of a family name become "_", as anything else
                             // an identifier cannot hold (FreeType's BDF reader ends the name at the CR).
                             FontCase{"ControlCharactersInTheFamilyName", "control-name.bdf", "9", "Regular", false,
                                      "65", "Dim Fc_Ctl_Name_9 As Code = "},
                             // Fixed width: the 200-pixel space makes every glyph 200 wide.
                             FontCase{"FixedWidthPastTheLimit", "wide-blank.bdf", "9", "Regular", true, "32 - 65",
                                      "!Font size is too large, maximum pixels is 50 x 50"},
                             FontCase{"ProportionalWithTheWideBlank", "wide-blank.bdf", "9", "Regular", false,
                                      "32 - 65", "' Code for A\r\n'\r\n  $06,$7E,$09,$09,$09,$7E,$00\r\n"}),
                         [](const auto& info) { return info.param.name; });

// Every depth a bitmap font may have reads with the one ink rule: the same
// levels (none, just below half, half, full) give the same glyph as 1 bit.
class BitmapDepth : public ::testing::TestWithParam<int> {};

TEST_P(BitmapDepth, GivesTheGlyphOfTheOneBitFont)
{
    auto convert = [](const std::string& file) {
        return fc::test::ConvertText(fc::test::FileSettings(Font(file), "9", "65"), fc::OpenFontUncached);
    };
    const std::string mono = convert("depth-1.bdf");
    ASSERT_THAT(mono, HasSubstr("' Code for A\r\n'\r\n  $05,$0E,$0A,$09,$0D,$00\r\n"));
    EXPECT_EQ(convert("depth-" + std::to_string(GetParam()) + ".bdf"), mono);
}

INSTANTIATE_TEST_SUITE_P(GrayLevels, BitmapDepth, ::testing::Values(2, 4, 8));

// A font without a family name is named after its file; control characters
// of the file name must not reach the text's lines either.
TEST(HostileFontName, ControlCharactersInAFileNameUsedAsTheFamily)
{
#ifdef _WIN32
    GTEST_SKIP() << "no Windows file name holds a control character";
#endif
    std::ifstream in(Font("depth-1.bdf"));
    std::stringstream withoutFamily;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("FAMILY_NAME")) continue;
        if (line.starts_with("STARTPROPERTIES")) line = "STARTPROPERTIES 6";
        withoutFamily << line << "\n";
    }
    const auto dir = std::filesystem::path(::testing::TempDir()) / "fc-control-name";
    std::filesystem::create_directories(dir);
    const auto file = dir / "a\nb\rc\td\x1b.bdf";
    std::ofstream(file) << withoutFamily.str();

    const std::string text =
        fc::test::ConvertText(fc::test::FileSettings(file.string(), "9", "65"), fc::OpenFontUncached);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(fc::test::IncludeTextProblem(text), "");
    EXPECT_THAT(text, HasSubstr("Dim a_b_c_d__9 As Code = "));
}

}  // namespace
