// The decisions behind the display settings of the desktop program, without
// a widget: the size box's text when a bitmap font's sizes become its list,
// a glyph setting in the dialog's fields and back, what the parser refuses
// before a dialog closes, and a table refused for its budget.
#include "ui/model/DisplayChoices.h"
#include "ui/model/MainModel.h"

#include "run/Run.h"

#include "../support/Delivery.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

const std::string kFonts = FC_TEST_FONTS;
const std::string kDisplay = kFonts + "/display.bdf";  // 12 px: digits 0, 1, 7, j, a degree sign
const std::string kIcons = kFonts + "/display-icons.bdf";  // 12 px: U+E000 to U+E003

using Sizes = std::vector<std::string>;

struct SizeCase {
    const char* name;
    Sizes choices;
    std::string typed;
    int dpi;
    std::string shown;
};

class SizeForChoices : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeForChoices, TheBoxTakesASizeTheFontHasOnlyWhenItsTextHasNone)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(fc::ui::SizeForChoices(c.choices, c.typed, c.dpi), c.shown);
}

const Sizes kPoints = fc::ui::MainModel::SizeChoices("");

INSTANTIATE_TEST_SUITE_P(Cases, SizeForChoices,
                         ::testing::Values(
                             // An outline font converts at any size: the text stands, whatever it is.
                             SizeCase{"Points", kPoints, "10", 96, "10"},
                             SizeCase{"PointsGarbage", kPoints, "x", 96, "x"},
                             // A size in pixels is the parser's to match (the tallest that fits, or the sizes named).
                             SizeCase{"PixelsStand", {"14px"}, "16 px", 96, "16 px"},
                             SizeCase{"PixelsStandBelow", {"14px"}, "8px", 96, "8px"},
                             // Points whose em is one of the sizes convert there.
                             SizeCase{"PointsOfItsSize", {"12px"}, "9", 96, "9"},
                             SizeCase{"PointsAt120Dpi", {"15px"}, "9", 120, "9"},
                             // Points of none: the nearest size, the smaller of two as near (10 pt is 13 px at 96 dpi).
                             SizeCase{"OnlySize", {"14px"}, "10", 96, "14px"},
                             SizeCase{"Nearest", {"8px", "12px", "16px", "24px"}, "14", 96, "16px"},
                             SizeCase{"TieGoesLower", {"12px", "14px"}, "10", 96, "12px"},
                             SizeCase{"NoSizeTyped", {"12px", "14px"}, "", 96, "12px"},
                             SizeCase{"NotANumber", {"12px", "14px"}, "big", 96, "12px"}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(SizeChoices, ABitmapFontListsItsPixelSizesAnOutlineFontThePoints)
{
    EXPECT_EQ(fc::ui::MainModel::SizeChoices(kDisplay), Sizes{"12px"});
    EXPECT_EQ(fc::ui::MainModel::SizeChoices("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), kPoints);
    EXPECT_EQ(fc::ui::MainModel::SizeChoices(kFonts + "/not-a-font.ttf"), kPoints);
    EXPECT_EQ(kPoints.size(), 29u);
}

// Every face of a multi-face raster font, and a pixel-grid outline's own sizes.
TEST(SizeChoices, EveryFaceOfAFonAndAPixelGridOutlineListTheirPixels)
{
    const std::string fon = "/usr/share/wine/fonts/sserife.fon";
    const std::string grid = "/usr/share/fonts/opentype/unifont/unifont.otf";
    if (!std::filesystem::exists(fon) || !std::filesystem::exists(grid))
        GTEST_SKIP() << "fonts-wine or fonts-unifont is not installed";
    EXPECT_EQ(fc::ui::MainModel::SizeChoices(fon), (Sizes{"11px", "13px", "16px"}));
    EXPECT_EQ(fc::ui::MainModel::SizeChoices(grid), (Sizes{"16px", "32px", "48px"}));
}

TEST(SizeTextUnfinished, HalfAUnitWaitsAndNothingElseDoes)
{
    for (const char* text : {"16 p", "16p", " 8 P ", "-3p"}) EXPECT_TRUE(fc::ui::SizeTextUnfinished(text)) << text;
    for (const char* text : {"16", "16 px", "16px", "p", " p", "x p", "", "16 x"})
        EXPECT_FALSE(fc::ui::SizeTextUnfinished(text)) << text;
}

struct FieldsCase {
    const char* name;
    std::string setting;
    fc::ui::GlyphFields fields;
};

class GlyphFieldsTest : public ::testing::TestWithParam<FieldsCase> {};

TEST_P(GlyphFieldsTest, ASettingComesApartAsTheParserReadsItAndGoesBackTogether)
{
    const FieldsCase& c = GetParam();
    EXPECT_EQ(fc::ui::SplitGlyphSetting(c.setting), c.fields);
    EXPECT_EQ(fc::ui::JoinGlyphSetting(c.fields), c.setting);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlyphFieldsTest,
    ::testing::Values(FieldsCase{"Own", "176=U+00B0", {"176", "U+00B0", ""}},
                      FieldsCase{"Hex", "$B0=u+b0", {"$B0", "u+b0", ""}},
                      FieldsCase{
                          "File", "128-129=/f/icons.ttf:U+F240-U+F241", {"128-129", "U+F240-U+F241", "/f/icons.ttf"}},
                      // The file is everything before the last ':'.
                      FieldsCase{"DriveLetter", "130=C:\\fonts\\x.ttf:U+E000", {"130", "U+E000", "C:\\fonts\\x.ttf"}},
                      // A picture draws itself; its place stands in the characters' field.
                      FieldsCase{"Picture", "129=/p/battery.png", {"129", "", "/p/battery.png"}},
                      FieldsCase{"PicturePlaced", "128-131=C:\\p\\icons.BMP@-2", {"128-131", "-2", "C:\\p\\icons.BMP"}},
                      FieldsCase{"PictureOnTop", "130=i.pbm@top", {"130", "top", "i.pbm"}},
                      // What the parser refuses still comes apart, for the person to correct.
                      FieldsCase{"NoCharacter", "128=", {"128", "", ""}},
                      FieldsCase{"NotU", "128=icons.ttf:F240", {"128", "F240", "icons.ttf"}}),
    [](const ::testing::TestParamInfo<FieldsCase>& info) { return std::string(info.param.name); });

TEST(GlyphFields, BlanksGoAndACharacterTypedAsItselfIsWrittenAsItsName)
{
    EXPECT_EQ(fc::ui::JoinGlyphSetting({" 176 ", " \xC2\xB0 ", "  "}), "176=U+00B0");
    EXPECT_EQ(fc::ui::JoinGlyphSetting({"65", "A", "f.ttf"}), "65=f.ttf:U+0041");
    EXPECT_EQ(fc::ui::JoinGlyphSetting({"128", "\xF0\x9F\x94\x8B", ""}), "128=U+1F50B");
    // Two characters are no name: the parser says what is wrong with them.
    EXPECT_EQ(fc::ui::JoinGlyphSetting({"128", "ab", ""}), "128=ab");
    EXPECT_EQ(fc::ui::JoinGlyphSetting({" ", "", " "}), "");
    EXPECT_EQ(fc::ui::SplitGlyphSetting("176"), (fc::ui::GlyphFields{"176", "", ""}));
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> glyphs;
    std::string budget;
    std::string message;  // "" when taken
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, TheParsersWordsBeforeTheDialogCloses)
{
    const RefusalCase& c = GetParam();
    EXPECT_EQ(fc::ui::GlyphSettingsProblem(c.glyphs) + fc::ui::BudgetTextProblem(c.budget), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        RefusalCase{"Taken", {"176=U+00B0", "128-129=icons.ttf:U+F240-U+F241"}, "2000", ""},
        RefusalCase{"NoBudget", {}, "  ", ""},
        RefusalCase{
            "CodeOutside", {"300=U+00B0"}, "", "Glyph '300=U+00B0': code 300 is outside the table's codes 32 to 255"},
        RefusalCase{"SpansOfTwoLengths",
                    {"128-130=icons.ttf:U+F240-U+F241"},
                    "",
                    "Glyph '128-130=icons.ttf:U+F240-U+F241': 3 codes but 2 characters; the two spans must be as long"},
        RefusalCase{"CodeTwice",
                    {"128-129=icons.ttf:U+F240-U+F241", "129=U+00B0"},
                    "",
                    "Glyph '129=U+00B0': code 129 already has a glyph from '128-129=icons.ttf:U+F240-U+F241'"},
        RefusalCase{"NoCharacter", {"128="}, "", "Glyph '128=': '' is not a character U+XXXX nor FILE:U+XXXX"},
        RefusalCase{"BudgetZero", {}, "0", "Budget 0 is not a size: give the most bytes the table may take"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(RefusalText, ABudgetThatIsNoNumberIsNamed)
{
    EXPECT_NE(fc::ui::BudgetTextProblem("2k").find("'2k'"), std::string::npos);
}

struct Display : ::testing::Test {
    Display() : model(host, clipboard) { model.OpenFontFile(kDisplay); }
    static fc::ui::BoxTexts Boxes(std::string size = "12px") { return {"Fc Display", "Regular", std::move(size)}; }
    fc::ui::Choices With(std::vector<std::string> glyphs) const
    {
        fc::ui::Choices choices = model.Chosen();
        choices.glyphs = std::move(glyphs);
        return choices;
    }
    fc::test::NoHost host;
    fc::test::KeptClipboard clipboard;
    fc::ui::MainModel model;
};

TEST_F(Display, GlyphSourcesAreOpenedBeforeTheDialogCloses)
{
    struct Case {
        std::vector<std::string> glyphs;
        std::string size;
        std::string message;
    };
    const std::string noFont = kFonts + "/not-a-font.ttf";
    const Case cases[] = {
        {{"128=" + kIcons + ":U+E000", "129=U+00B0"}, "12px", ""},
        {{"128=" + noFont + ":U+41"},
         "12px",
         "Glyph '128=" + noFont + ":U+41': Font file '" + noFont + "' could not be read as a font"},
        {{"128=" + kIcons + ":U+E009"},
         "12px",
         "Glyph '128=" + kIcons + ":U+E009': '" + kIcons + "' has no character U+E009"},
        {{"129=U+2603"}, "12px", "Glyph '129=U+2603': the font has no character U+2603"},
        // The parser's own words come first, whatever the font.
        {{"128=U+00B0", "128=U+0041"}, "12px", "Glyph '128=U+0041': code 128 already has a glyph from '128=U+00B0'"},
        // Settings that fail without the glyphs are the apply's to report.
        {{"128=" + noFont + ":U+41"}, "10", ""},
        {{"128=" + noFont + ":U+41"}, "tall", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyphs.front() + " at " + c.size);
        EXPECT_EQ(model.GlyphsProblem(Boxes(c.size), With(c.glyphs)), c.message);
    }
    // Asking changes nothing of the model.
    EXPECT_TRUE(model.Glyphs().empty());
    EXPECT_EQ(model.Measured(), nullptr);
}

TEST_F(Display, ATableOverItsBudgetIsNotDeliveredAndTheLinesSaySo)
{
    // 69 bytes: 2 + 10 index bytes, three digits 6 wide of 13 bytes, the box of 11 and j of 7.
    model.SetRangeText("48, 49, 55, 106");
    model.SetTabularDigits(true);
    model.SetGlyphs({"128=" + kIcons + ":U+E000"});
    model.SetBudget("60");
    model.ApplyAndMeasure(Boxes());
    clipboard.text = "what was there";
    ASSERT_TRUE(model.StartRun());
    std::string message;
    try {
        while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
        }
    } catch (const fc::Error& e) {
        message = e.what();
    }
    model.EndRun();
    EXPECT_EQ(message.rfind("The table takes 69 bytes, over the budget of 60 bytes by 9; it is not written.", 0), 0u)
        << message;
    EXPECT_EQ(model.Status(), "Not delivered: the table takes 69 bytes, over its budget of 60");
    EXPECT_EQ(model.SizeLine(),
              "12px, maximum size will be 5 x 9 pixels, 69 bytes, over the budget of 60: not delivered");
    EXPECT_TRUE(model.SizeLineIsError());
    EXPECT_EQ(clipboard.text, "what was there");
    EXPECT_TRUE(model.Document().Text().empty());
    // No glyph of it stays on the grid.
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 5; ++c) EXPECT_EQ(model.Preview().At(c, r), fc::Mark::Unscanned) << c << "," << r;

    // Convert again: the refusal does not stand for the new run until it says so itself.
    ASSERT_TRUE(model.StartRun());
    EXPECT_FALSE(model.SizeLineIsError());
    EXPECT_EQ(model.SizeLine(), "12px, maximum size will be 5 x 9 pixels");
    model.EndRun();

    // Within the budget the run delivers, and the line has the size against it.
    model.SetBudget("69");
    model.ApplyAndMeasure(Boxes());
    ASSERT_TRUE(model.StartRun());
    while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
    }
    model.Deliver(model.RunText());
    EXPECT_EQ(model.SizeLine(), "12px, maximum size will be 5 x 9 pixels, 69 of 69 bytes");
    EXPECT_FALSE(model.SizeLineIsError());
    EXPECT_EQ(clipboard.text, model.Document().Text());
    EXPECT_FALSE(clipboard.text.empty());
}

}  // namespace
