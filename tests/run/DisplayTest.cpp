// What a small display asks of a table, held to hand-checked pixels: the
// size in pixels, glyphs from another character or font on the baseline,
// steady digits and a flash budget.
#include "run/Run.h"

#include "core/Text.h"
#include "tests/support/Conversions.h"
#include "writer/Reader.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using fc::test::FileSettings;
using fc::test::RequestOf;
using ::testing::HasSubstr;

const std::string kFonts = FC_TEST_FONTS;
// 12 pixels, ascent 9: digits 0 (4 columns), 1 (2 columns from column 1),
// 7 (5 columns) on the baseline under row 8, j down to row 10, a degree sign
// in rows 0 to 2.
const std::string kDisplay = kFonts + "/display.bdf";
// 12 pixels, ascent 6: a 4 x 4 box on its baseline (U+E000), a 3 x 2 bar
// under it (U+E001).
const std::string kIcons = kFonts + "/display-icons.bdf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fc::Error& e) {
        return e.what();
    }
    return "(no error)";
}

fc::DecodedTable Decoded(const fc::TypedSettings& typed)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(fc::Convert(RequestOf(typed)).text);
    EXPECT_TRUE(table.Valid());
    return table;
}

const fc::DecodedGlyph& GlyphOf(const fc::DecodedTable& table, int code)
{
    const int at = table.Find(code);
    if (at < 0) throw fc::Error("no glyph " + std::to_string(code));
    return table.glyphs[static_cast<std::size_t>(at)];
}

// The rows of a glyph that hold ink.
std::vector<int> InkRows(const fc::DecodedGlyph& g)
{
    std::vector<int> rows;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.Ink(x, y)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

// ---- sizes in pixels ----

struct PixelCase {
    int pixels;
    int em;  // the largest em whose table is at most that high, read off the heights below
    int height;  // the table's first byte
};

class PixelSize : public ::testing::TestWithParam<PixelCase> {};

// DejaVu Sans, 32 to 126, by em (--size N --dpi 72): 6 rows at 6, 8 at 7,
// 9 at 8, 10 at 9 and 10, 12 at 11, 13 at 12, ..., 16 at 15, 17 at 16, 18 at
// 17 and 18, 20 at 19 (its '|' reaches a row below the descent), 21 at 20.
TEST_P(PixelSize, TakesTheLargestEmWhoseTableFits)
{
    const PixelCase& c = GetParam();
    fc::TypedSettings px = FileSettings(kDejaVu, std::to_string(c.pixels) + "px", "32 - 126");
    const fc::Conversion asked = fc::Convert(RequestOf(px));
    EXPECT_EQ(fc::TableName(asked.names), "DejaVuSans_" + std::to_string(c.pixels) + "px");

    fc::TypedSettings em = FileSettings(kDejaVu, std::to_string(c.em), "32 - 126");
    em.dpi = "72";
    // The same table as that em's, but for its names.
    const fc::DecodedTable a = fc::ReadIncludeFile(asked.text);
    const fc::DecodedTable b = fc::ReadIncludeFile(fc::Convert(RequestOf(em)).text);
    EXPECT_EQ(a.height, c.height);
    EXPECT_EQ(b.height, c.height);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        EXPECT_EQ(a.glyphs[i].width, b.glyphs[i].width) << a.glyphs[i].code;
        EXPECT_TRUE(a.glyphs[i].pixels == b.glyphs[i].pixels) << a.glyphs[i].code;
    }

    // One em more is taller than asked.
    em.size = std::to_string(c.em + 1);
    EXPECT_GT(fc::ReadIncludeFile(fc::Convert(RequestOf(em)).text).height, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(DejaVuSans, PixelSize,
                         ::testing::Values(PixelCase{8, 7, 8}, PixelCase{11, 10, 10}, PixelCase{12, 11, 12},
                                           PixelCase{16, 15, 16}, PixelCase{18, 18, 18}, PixelCase{20, 19, 20}),
                         [](const auto& info) { return std::to_string(info.param.pixels) + "px"; });

// unifont's OpenType face is drawn on a 16-pixel grid: at its grid's ems it
// lists and converts as its bitmap twin does, and any other em says that
// its pixels are resampled.
TEST(PixelGridFont, ConvertsAtItsGridLikeItsBitmapTwin)
{
    const std::string otf = "/usr/share/fonts/opentype/unifont/unifont.otf";
    const std::string pcf = "/usr/share/fonts/X11/misc/unifont.pcf.gz";
    if (!std::filesystem::exists(otf) || !std::filesystem::exists(pcf))
        GTEST_SKIP() << "unifont is not installed (fonts-unifont, xfonts-unifont)";
    const fc::FontFileSizes sizes = fc::FontFilePixelSizes(otf);
    EXPECT_TRUE(sizes.scalable);
    EXPECT_EQ(sizes.gridEm, 16);
    EXPECT_EQ(sizes.pixels, (std::vector<int>{16, 32, 48}));
    EXPECT_EQ(fc::FontFilePixelSizes(kDejaVu).gridEm, 0);

    const fc::Conversion outline = fc::Convert(RequestOf(FileSettings(otf, "16px", "32 - 255")));
    const fc::Conversion bitmap = fc::Convert(RequestOf(FileSettings(pcf, "16px", "32 - 255")));
    EXPECT_EQ(outline.text, bitmap.text);  // every glyph, and the name
    for (const std::string& w : outline.warnings) EXPECT_THAT(w, ::testing::Not(HasSubstr("grid"))) << w;

    const fc::Conversion off = fc::Convert(RequestOf(FileSettings(otf, "17px", "65")));
    ASSERT_FALSE(off.warnings.empty());
    EXPECT_THAT(off.warnings.front(), HasSubstr("is drawn on a 16-pixel grid"));
    EXPECT_THAT(off.warnings.front(), HasSubstr("'16px', '32px' or '48px'"));
}

TEST(PixelSize, ABitmapFontListsAndConvertsAtItsOwnSizes)
{
    const fc::FontFileSizes bitmap = fc::FontFilePixelSizes(kDisplay);
    EXPECT_FALSE(bitmap.scalable);
    EXPECT_EQ(bitmap.pixels, std::vector<int>{12});
    const fc::FontFileSizes outline = fc::FontFilePixelSizes(kDejaVu);
    EXPECT_TRUE(outline.scalable);
    EXPECT_TRUE(outline.pixels.empty());

    // Its own size by name, and a taller ask takes it too; the range 0, 1,
    // 7, j is 9 rows high (rows 2 to 10 of the 12).
    for (const char* size : {"12px", "16px", "9px"}) {
        const fc::DecodedTable table = Decoded(FileSettings(kDisplay, size, "48, 49, 55, 106"));
        EXPECT_EQ(table.height, 9) << size;
        EXPECT_EQ(table.name, std::string("FcDisplay_") + size);
        EXPECT_EQ(InkRows(GlyphOf(table, '0')), (std::vector<int>{0, 1, 2, 3, 4, 5, 6})) << size;
    }
    // 9 points at 96 dpi is its 12 pixels.
    EXPECT_EQ(Decoded(FileSettings(kDisplay, "9", "48")).height, 7);
}

TEST(PixelSize, SaysWhichSizesABitmapFontHasAndHowToAskForOne)
{
    EXPECT_EQ(ErrorOf([] { fc::Convert(RequestOf(FileSettings(kDisplay, "10", "48"))); }),
              "Font '" + kDisplay +
                  "' has no 13-pixel size (10 points at 96 dpi); its sizes are 12 pixels: "
                  "write '12px' as the size to convert it at its own size");
    EXPECT_EQ(ErrorOf([] { fc::Convert(RequestOf(FileSettings(kDisplay, "8px", "48, 106"))); }),
              "Font '" + kDisplay +
                  "' is a bitmap font with no size whose table is at most 8 pixels high; "
                  "its sizes are 12 pixels: write '12px' for its 12-pixel size");
}

// ---- glyphs from elsewhere ----

TEST(GlyphSources, AnotherFontsGlyphSitsOnTheBaseline)
{
    fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48");
    typed.glyphs = {"128-129=" + kIcons + ":U+E000-U+E001"};
    const fc::Conversion conversion = fc::Convert(RequestOf(typed));
    const fc::DecodedTable table = fc::ReadIncludeFile(conversion.text);
    ASSERT_TRUE(table.Valid());
    // The 0 takes rows 2 to 8 of the font, the bar two rows below: the table
    // is rows 2 to 10, 9 high. The box's bottom row is the 0's.
    EXPECT_EQ(table.height, 9);
    EXPECT_EQ(InkRows(GlyphOf(table, '0')), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    const fc::DecodedGlyph& box = GlyphOf(table, 128);
    EXPECT_EQ(InkRows(box), (std::vector<int>{3, 4, 5, 6}));
    EXPECT_TRUE(box.Ink(0, 3) && box.Ink(3, 3) && box.Ink(0, 6) && box.Ink(3, 6));
    EXPECT_FALSE(box.Ink(1, 4) || box.Ink(4, 3));
    EXPECT_EQ(box.width, 5);
    EXPECT_EQ(InkRows(GlyphOf(table, 129)), (std::vector<int>{7, 8}));
    // The comments name the source; the reader passes over them.
    EXPECT_THAT(conversion.text, HasSubstr("' Code for \x80\r\n' from U+E000 of display-icons.bdf\r\n  $05,"));
    EXPECT_THAT(conversion.text, HasSubstr("' from U+E001 of display-icons.bdf\r\n"));
}

TEST(GlyphSources, TheFontsOwnCharacterAtAnotherCode)
{
    fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48, 176");
    typed.glyphs = {"$80=U+00B0"};
    const fc::DecodedTable table = Decoded(typed);
    const fc::DecodedGlyph& degree = GlyphOf(table, 176);
    const fc::DecodedGlyph& at128 = GlyphOf(table, 128);
    EXPECT_EQ(InkRows(at128), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(at128.pixels, degree.pixels);
    EXPECT_EQ(at128.width, degree.width);

    // The same font converted next without the glyph has its own code 128
    // again (the font keeps rendered glyphs by code).
    const fc::DecodedTable plain = Decoded(FileSettings(kDisplay, "12px", "48, 128, 176"));
    EXPECT_NE(GlyphOf(plain, 128).pixels, degree.pixels);
}

TEST(GlyphSources, RefusesWhatCannotBeDrawn)
{
    fc::TypedSettings lacks = FileSettings(kDisplay, "12px", "48");
    lacks.glyphs = {"128=U+2603"};
    EXPECT_EQ(ErrorOf([&] { fc::Convert(RequestOf(lacks)); }), "Glyph '128=U+2603': the font has no character U+2603");

    fc::TypedSettings iconLacks = FileSettings(kDisplay, "12px", "48");
    iconLacks.glyphs = {"128-130=" + kIcons + ":U+E002-U+E004"};
    EXPECT_EQ(ErrorOf([&] { fc::Convert(RequestOf(iconLacks)); }),
              "Glyph '128-130=" + kIcons + ":U+E002-U+E004': '" + kIcons + "' has no character U+E004");

    fc::TypedSettings noFont = FileSettings(kDisplay, "12px", "48");
    noFont.glyphs = {"128=" + kFonts + "/not-a-font.ttf:U+41"};
    EXPECT_THAT(ErrorOf([&] { fc::Convert(RequestOf(noFont)); }),
                HasSubstr("Glyph '128=" + kFonts + "/not-a-font.ttf:U+41': Font file '" + kFonts + "/not-a-font.ttf'"));
}

// ---- steady digits ----

TEST(TabularDigits, DigitsTakeTheWidestDigitsWidthAndNothingElseChanges)
{
    auto widths = [](bool tabular, bool fixed) {
        fc::Options options;
        options.tabularDigits = tabular;
        options.fixedWidth = fixed;
        const fc::DecodedTable table =
            Decoded(FileSettings(kDisplay, "12px", "48, 49, 55, 65, 106", "Regular", options));
        std::vector<int> w;
        for (const fc::DecodedGlyph& g : table.glyphs) w.push_back(g.width);
        return w;
    };
    // 0, 1, 7, A, j: ink to column 3, 2, 4, 4, 1, and a blank column after.
    EXPECT_EQ(widths(false, false), (std::vector<int>{5, 4, 6, 6, 3}));
    EXPECT_EQ(widths(true, false), (std::vector<int>{6, 6, 6, 6, 3}));
    EXPECT_EQ(widths(true, true), widths(false, true));

    // The 1 keeps its place in the wider box: ink from column 1.
    fc::Options tabular;
    tabular.tabularDigits = true;
    const fc::DecodedTable table = Decoded(FileSettings(kDisplay, "12px", "48, 49, 55", "Regular", tabular));
    const fc::DecodedGlyph& one = GlyphOf(table, '1');
    EXPECT_EQ(one.width, 6);
    EXPECT_TRUE(one.Ink(1, 0) && one.Ink(2, 0) && one.Ink(2, 6));
    EXPECT_FALSE(one.Ink(0, 0) || one.Ink(3, 0));
}

// ---- a flash budget ----

TEST(Budget, ATableOverItsBudgetIsRefusedWithItsWidestGlyphs)
{
    fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48, 49, 55, 106");
    const fc::Conversion free = fc::Convert(RequestOf(typed));
    // 2 header bytes, 4 index entries of 2, glyphs of 5, 4, 6 and 3 columns
    // with 2 bytes a column (9 rows) and their width bytes: 11 + 9 + 13 + 7.
    EXPECT_EQ(free.bytes, 2u + 8u + 11u + 9u + 13u + 7u);
    EXPECT_EQ(free.bytes, fc::ReadIncludeFile(free.text).dataBytes);

    typed.budget = std::to_string(free.bytes);
    EXPECT_EQ(fc::Convert(RequestOf(typed)).text, free.text);
    typed.budget = std::to_string(free.bytes - 1);
    EXPECT_EQ(ErrorOf([&] { fc::Convert(RequestOf(typed)); }),
              "The table takes 50 bytes, over the budget of 49 bytes by 1; it is not written. Its widest glyphs, "
              "each with its index entry: '7' (code 55, 15 bytes), '0' (code 48, 13 bytes), '1' (code 49, 11 bytes), "
              "'j' (code 106, 9 bytes)");

    // A glyph drawn from elsewhere goes by its source, not by the code
    // page's character at its code (128 is the euro sign in 1252).
    fc::TypedSettings icon = FileSettings(kDisplay, "12px", "106");
    icon.glyphs = {"128=" + kIcons + ":U+E000", "129=U+006A"};
    icon.budget = "1";
    EXPECT_THAT(ErrorOf([&] { fc::Convert(RequestOf(icon)); }),
                ::testing::EndsWith("each with its index entry: (code 128, from U+E000 of " +
                                    std::filesystem::path(kIcons).filename().string() +
                                    ", 13 bytes), 'j' (code 106, 9 bytes), (code 129, from U+006A, 9 bytes)"));
}

}  // namespace
