// Fonts by name on Windows, drawn by GDI: the family that serves a name,
// the font list, metrics against the same font's file through FreeType, a
// symbol font made known to GDI for this process only, simulated bold, and
// drawing that only adds ink where GDI draws black.
#include "core/font/Font.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

const std::string kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const std::string kLiberationMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";
const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

fc::FontChar Ch(char c)
{
    return {static_cast<std::uint8_t>(c), fc::Cp1252ToUnicode(static_cast<std::uint8_t>(c))};
}

fc::FontRequest ByName(const std::string& name, int points, fc::FontStyle style = fc::FontStyle::Regular)
{
    fc::FontRequest request;
    request.name = name;
    request.points = points;
    request.style = style;
    return request;
}

// The glyph's ink as rows of '#' and '.', drawn at (x, y) into a bitmap of
// this size.
std::vector<std::string> Pixels(fc::CanvasFont& font, fc::FontChar c, int width, int height, int x = 0, int y = 0)
{
    fc::GlyphBitmap bitmap;
    bitmap.SetSize(width, height);
    font.Draw(bitmap, x, y, c);
    std::vector<std::string> rows;
    for (int r = 0; r < height; ++r) {
        std::string row;
        for (int col = 0; col < width; ++col) row += bitmap.IsInk(col, r) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Width and height of the ink box of one code.
std::pair<int, int> InkSize(fc::CanvasFont& font, fc::FontChar c)
{
    fc::GlyphBitmap bitmap;
    bitmap.SetSize(40, 40);
    font.Draw(bitmap, 0, 0, c);
    if (bitmap.InkLeft() > bitmap.InkRight()) return {0, 0};
    return {bitmap.InkRight() - bitmap.InkLeft() + 1, bitmap.InkBottom() - bitmap.InkTop() + 1};
}

struct GdiServedCase {
    const char* name;
    const char* family;  // nullptr: any family other than the name
    fc::ServedFont::Kind kind;
    const std::string* needs;
};

void PrintTo(const GdiServedCase& c, std::ostream* os)
{
    *os << "'" << c.name << "'";
}

class GdiServedFamily : public ::testing::TestWithParam<GdiServedCase> {};

// GDI's own choice, told the way Linux tells fontconfig's: the family
// itself in any case, the default face, or a substitute with its name.
TEST_P(GdiServedFamily, IsTheFaceGdiChose)
{
    const GdiServedCase& c = GetParam();
    if (!std::filesystem::exists(*c.needs)) GTEST_SKIP() << *c.needs << " is not where the test looks for it";
    const fc::ServedFont served = fc::ServedFamily(c.name, fc::FontStyle::Regular);
    EXPECT_EQ(served.kind, c.kind);
    if (c.family)
        EXPECT_EQ(served.family, c.family);
    else
        EXPECT_NE(served.family, c.name);
    EXPECT_FALSE(served.family.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, GdiServedFamily,
    ::testing::Values(
        GdiServedCase{"Liberation Sans", "Liberation Sans", fc::ServedFont::Kind::Installed, &kLiberationSans},
        GdiServedCase{"lIBERATION sANS", "Liberation Sans", fc::ServedFont::Kind::Installed, &kLiberationSans},
        GdiServedCase{"DejaVu Sans", "DejaVu Sans", fc::ServedFont::Kind::Installed, &kDejaVuSans},
        GdiServedCase{"Zz No Such Font", nullptr, fc::ServedFont::Kind::Substitute, &kLiberationSans},
        GdiServedCase{"Default", nullptr, fc::ServedFont::Kind::DefaultFace, &kLiberationSans},
        GdiServedCase{"", nullptr, fc::ServedFont::Kind::DefaultFace, &kLiberationSans}));

TEST(GdiFontList, HasTheInstalledFamiliesAndNoVerticalNames)
{
    const auto names = fc::FontList();
    EXPECT_NE(std::find(names.begin(), names.end(), "Default"), names.end());
    if (std::filesystem::exists(kLiberationSans)) {
        EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Sans"), names.end());
    }
    for (const std::string& name : names) {
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name.front(), '@') << name;
    }
    for (std::size_t k = 1; k < names.size(); ++k)
        EXPECT_LT(fc::CompareNoCase(names[k - 1], names[k]), 0) << names[k - 1] << " / " << names[k];
}

// A font by name keeps the name asked for; its metrics are the file's (GDI
// and the FreeType side read the same OS/2 and VDMX tables).
TEST(GdiFont, MetricsOfANameAreThoseOfItsFile)
{
    struct Case {
        std::string name;
        const std::string* file;
    };
    int compared = 0;
    for (const Case& c : {Case{"Liberation Sans", &kLiberationSans}, Case{"Liberation Serif", &kLiberationSerif},
                          Case{"Liberation Mono", &kLiberationMono}, Case{"DejaVu Sans", &kDejaVuSans}}) {
        if (!std::filesystem::exists(*c.file)) continue;
        for (const int points : {8, 10, 12, 36}) {
            SCOPED_TRACE(c.name + " " + std::to_string(points));
            const auto gdi = fc::OpenFont(ByName(c.name, points));
            fc::FontRequest byFile;
            byFile.file = *c.file;
            byFile.points = points;
            const auto file = fc::OpenFont(byFile);
            EXPECT_EQ(gdi->Name(), c.name);
            EXPECT_EQ(gdi->Ascent(), file->Ascent());
            EXPECT_EQ(gdi->Descent(), file->Descent());
            EXPECT_EQ(gdi->Extent(Ch('A')).height, gdi->Ascent() + gdi->Descent());
            ++compared;
        }
    }
    if (compared == 0) GTEST_SKIP() << "neither Liberation nor DejaVu is where the test looks for it";
}

// Drawing adds the black pixels GDI draws and changes nothing else: a second
// glyph beside the first leaves it standing, and a glyph drawn further on
// is the same pixels moved, cut where the bitmap ends.
TEST(GdiFont, DrawingAddsInkAndMovesWithThePoint)
{
    if (!std::filesystem::exists(kLiberationSans)) GTEST_SKIP() << "Liberation Sans is not installed";
    const auto font = fc::OpenFont(ByName("Liberation Sans", 10));
    const int height = font->Ascent() + font->Descent();
    const auto alone = Pixels(*font, Ch('H'), 12, height);
    const auto moved = Pixels(*font, Ch('H'), 12, height, 3, 2);
    int ink = 0;
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < 12; ++x) {
            if (alone[r][x] == '#') ++ink;
            const char expected = r >= 2 && x >= 3 ? alone[r - 2][x - 3] : '.';
            EXPECT_EQ(moved[r][x], expected) << "row " << r << " column " << x;
        }
    EXPECT_GT(ink, 10);

    fc::GlyphBitmap both;
    both.SetSize(24, height);
    font->Draw(both, 0, 0, Ch('H'));
    font->Draw(both, 12, 0, Ch('H'));
    for (int r = 0; r < height; ++r)
        for (int x = 0; x < 12; ++x) {
            EXPECT_EQ(both.IsInk(x, r), alone[r][x] == '#');
            EXPECT_EQ(both.IsInk(x + 12, r), alone[r][x] == '#');
        }
}

// The ink box drawn while measuring (no pixel written) is the box of the
// pixels drawn otherwise.
TEST(GdiFont, TheMeasuringPassFindsTheSameInkBox)
{
    if (!std::filesystem::exists(kLiberationSans)) GTEST_SKIP() << "Liberation Sans is not installed";
    const auto font = fc::OpenFont(ByName("Liberation Sans", 12, fc::FontStyle::Italic));
    fc::GlyphBitmap drawn, boxOnly;
    drawn.SetSize(20, 20);
    boxOnly.SetSize(20, 20);
    boxOnly.SetBoxOnly(true);
    for (const char c : {'g', 'W', 'j', '|'}) {
        drawn.FillWhite();
        boxOnly.FillWhite();
        font->Draw(drawn, 1, 0, Ch(c));
        font->Draw(boxOnly, 1, 0, Ch(c));
        EXPECT_EQ(boxOnly.InkLeft(), drawn.InkLeft()) << c;
        EXPECT_EQ(boxOnly.InkRight(), drawn.InkRight()) << c;
        EXPECT_EQ(boxOnly.InkTop(), drawn.InkTop()) << c;
        EXPECT_EQ(boxOnly.InkBottom(), drawn.InkBottom()) << c;
        EXPECT_LE(drawn.InkLeft(), drawn.InkRight()) << c;
    }
}

// Fonts are shared between the threads of a batch: the same glyphs come
// out however many draw at once.
TEST(GdiFont, ThreadsDrawingOneFontGetTheSamePixels)
{
    if (!std::filesystem::exists(kLiberationSans)) GTEST_SKIP() << "Liberation Sans is not installed";
    const auto font = fc::OpenFont(ByName("Liberation Sans", 11, fc::FontStyle::Bold));
    const int height = font->Ascent() + font->Descent();
    std::vector<std::vector<std::string>> expected;
    for (int code = 33; code < 127; ++code) expected.push_back(Pixels(*font, Ch(static_cast<char>(code)), 16, height));
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round)
                for (int code = 33; code < 127; ++code)
                    if (Pixels(*font, Ch(static_cast<char>(code)), 16, height) != expected[code - 33]) ++mismatches[t];
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// The symbol font of the tests, known to GDI for this process alone: drawn
// by code (U+F000 + code), whatever the code page says the code stands for;
// bold is simulated one pixel wider, as GDI does for a face without bold.
#ifdef FC_SYMBOL_FONT
class GdiSymbolFont : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::filesystem::path file(FC_SYMBOL_FONT);
        added_ = ::AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) > 0;
    }
    static void TearDownTestSuite()
    {
        if (added_) ::RemoveFontResourceExW(std::filesystem::path(FC_SYMBOL_FONT).c_str(), FR_PRIVATE, nullptr);
    }
    static inline bool added_ = false;
};

TEST_F(GdiSymbolFont, IsDrawnByCodeAndBoldIsSimulated)
{
    ASSERT_TRUE(added_) << "GDI did not take " << FC_SYMBOL_FONT;
    const fc::ServedFont served = fc::ServedFamily("Fc Symbol", fc::FontStyle::Regular);
    EXPECT_EQ(served.kind, fc::ServedFont::Kind::Installed);
    EXPECT_EQ(served.family, "Fc Symbol");

    fc::FontRequest request = ByName("Fc Symbol", 6);  // 8 pixels to the em
    request.codePage = 1251;
    const auto font = fc::OpenFont(request);
    // 'A' is U+F041 in the symbol cmap: "wide", 500 x 500 units.
    EXPECT_TRUE(font->HasGlyph({'A', U'\u0416'}));
    EXPECT_EQ(InkSize(*font, {'A', U'\u0416'}), (std::pair<int, int>{4, 4}));
    EXPECT_EQ(font->Extent({'A', U'\u0416'}).width, 5);  // advances 600 units
    // 'B' is U+0042 in the symbol cmap, without the offset: "tall", 250 x 750.
    EXPECT_TRUE(font->HasGlyph({'B', U'\u0417'}));
    EXPECT_EQ(InkSize(*font, {'B', U'\u0417'}), (std::pair<int, int>{2, 6}));
    // 'C' is in neither cmap.
    EXPECT_FALSE(font->HasGlyph({'C', U'C'}));

    // At 24 points (32 pixels to the em) "wide" is 16 pixels wide; bold
    // draws it wider (Windows strikes it twice, Wine thickens the outline)
    // and advances one pixel more.
    const auto regular = fc::OpenFont(ByName("Fc Symbol", 24));
    const auto bold = fc::OpenFont(ByName("Fc Symbol", 24, fc::FontStyle::Bold));
    EXPECT_EQ(bold->Extent({'A', U'A'}).width, regular->Extent({'A', U'A'}).width + 1);
    EXPECT_EQ(InkSize(*regular, {'A', U'A'}).first, 16);
    EXPECT_GT(InkSize(*bold, {'A', U'A'}).first, 16);
}
#endif

}  // namespace
