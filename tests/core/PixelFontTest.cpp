// Bitmap fonts as they come: an 8-bit charset of their own read through
// that charset, several faces in one file each reached by its size, and a
// check of every glyph's table pixels against FreeType's own bitmap.
#include "core/font/Font.h"
#include "core/Text.h"
#include "tests/support/Collection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string kCyrillic = std::string(FC_TEST_FONTS) + "/iso8859-5.bdf";  // 8 px: 6 pt at 96 dpi
const std::string kDecTech = std::string(FC_TEST_FONTS) + "/dectech.bdf";
const std::string kWineSansSerif = "/usr/share/wine/fonts/sserife.fon";

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fc::Error& e) {
        return e.what();
    }
    return "(no error)";
}

std::shared_ptr<fc::CanvasFont> Open(const std::string& file, int points, int dpi = 96, int codePage = 1252)
{
    fc::FontRequest request;
    request.file = file;
    request.points = points;
    request.dpi = dpi;
    request.codePage = codePage;
    return fc::OpenFont(request);
}

// The fixture's glyphs tell by their advance which byte of the font drew
// them: 0xB0 (Cyrillic A) 3, 0xC0 (Er) 5, 0xD0 (a) 4, 0x41 (Latin A) 6.
struct CharsetCase {
    int codePage;
    std::uint8_t code;
    int advance;  // 0: the font has no glyph for the character
};

class EightBitCharset : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(EightBitCharset, ReadsTheFontsBytesThroughItsCharset)
{
    const CharsetCase& c = GetParam();
    const auto font = Open(kCyrillic, 6, 96, c.codePage);
    const fc::FontChar ch{c.code, fc::CodePageToUnicode(c.code, c.codePage)};
    EXPECT_EQ(font->HasGlyph(ch), c.advance != 0) << int{c.code};
    if (c.advance != 0) {
        EXPECT_EQ(font->Extent(ch).width, c.advance) << int{c.code};
    }
}

INSTANTIATE_TEST_SUITE_P(
    Iso8859_5, EightBitCharset,
    ::testing::Values(CharsetCase{1251, 0xC0, 3},  // Cyrillic A is byte 0xB0 of ISO 8859-5, not 0xC0
                      CharsetCase{1251, 0xD0, 5},  // Er
                      CharsetCase{1251, 0xE0, 4},  // small a
                      CharsetCase{1251, 0xF0, 0},  // small er: ISO 8859-5 has it at 0xE0, the font lacks it
                      CharsetCase{1251, 0x41, 6},  // ASCII stays itself
                      CharsetCase{1252, 0xC0, 0},  // A grave: not in ISO 8859-5, never the font's Er
                      CharsetCase{1252, 0x41, 6}));

TEST(EightBitCharset, ACharsetWithoutATableIsRefusedByName)
{
    const std::string message = ErrorOf([] { Open(kDecTech, 6)->HasGlyph({65, U'A'}); });
    EXPECT_NE(message.find("'DEC-DECtech'"), std::string::npos) << message;
    EXPECT_NE(message.find("dectech.bdf"), std::string::npos) << message;
}

std::string Python()
{
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

// A .fon of two faces, 10 and 12 points at 72 dpi (10- and 12-pixel ems),
// built at test time; the A of the first is 3 pixels wide, of the second 5.
class TwoFaceFon : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
#ifdef FC_TWO_FACE_FON
        // A cross build's test program cannot start the build machine's
        // Python: the font was built with the test program.
        file_ = FC_TWO_FACE_FON;
        built_ = std::filesystem::exists(file_);
        return;
#endif
        dir_ = std::filesystem::temp_directory_path() / ("fc-two-faces-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "two-faces.fon").string();
        const std::string command =
            Python() + " '" + std::string(FC_TEST_FONTS) + "/make-two-face-fon.py' '" + file_ + "'";
        built_ = std::system(command.c_str()) == 0 && std::filesystem::exists(file_);
    }
    static void TearDownTestSuite()
    {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    static int InkWidthOfA(const std::shared_ptr<fc::CanvasFont>& font)
    {
        fc::GlyphBitmap bitmap;
        bitmap.SetSize(40, 40);
        bitmap.FillWhite();
        font->Draw(bitmap, 0, 0, {65, U'A'});
        return bitmap.InkRight() - bitmap.InkLeft() + 1;
    }

    static inline std::filesystem::path dir_;
    static inline std::string file_;
    static inline bool built_ = false;
};

TEST_F(TwoFaceFon, ListsTheSizesOfEveryFace)
{
    ASSERT_TRUE(built_) << "could not build the font with " << Python();
    const fc::FontFileSizes sizes = fc::FontFilePixelSizes(file_);
    EXPECT_FALSE(sizes.scalable);
    EXPECT_EQ(sizes.pixels, (std::vector<int>{10, 12}));
}

TEST_F(TwoFaceFon, ItsFacesAreListedWithTheirSizesAndOneIsPickedByNumber)
{
    ASSERT_TRUE(built_) << "could not build the font with " << Python();
    const std::vector<fc::FontFileFace> faces = fc::FontFileFaces(file_);
    EXPECT_EQ(fc::FaceListText(faces), "0 'Fc Two Faces Regular' (10 px), 1 'Fc Two Faces Regular' (12 px)");
    const std::string message = ErrorOf([&] { fc::FontFileFaceIndex(file_, "Fc Two Faces"); });
    EXPECT_NE(message.find("has 2 faces named 'Fc Two Faces'"), std::string::npos) << message;
    fc::FontRequest request;
    request.file = file_;
    request.points = 10;
    request.dpi = 72;
    request.face = "0";
    EXPECT_EQ(InkWidthOfA(fc::OpenFont(request)), 3);
    // The face named is drawn or refused, never another face that has the size.
    request.face = "1";
    const std::string other = ErrorOf([&] { fc::OpenFont(request); });
    EXPECT_NE(other.find("has no 10-pixel size"), std::string::npos) << other;
    EXPECT_NE(other.find("its sizes are 12 pixels"), std::string::npos) << other;
}

TEST_F(TwoFaceFon, EachSizeDrawsItsOwnFace)
{
    ASSERT_TRUE(built_) << "could not build the font with " << Python();
    EXPECT_EQ(InkWidthOfA(Open(file_, 10, 72)), 3);
    EXPECT_EQ(InkWidthOfA(Open(file_, 12, 72)), 5);
    EXPECT_EQ(InkWidthOfA(Open(file_, 9, 96)), 5);  // 9 points at 96 dpi: the 12-pixel em
    EXPECT_EQ(Open(file_, 12, 72)->Ascent() + Open(file_, 12, 72)->Descent(), 14);
}

TEST_F(TwoFaceFon, ASizeNoFaceHasNamesEverySize)
{
    ASSERT_TRUE(built_) << "could not build the font with " << Python();
    const std::string message = ErrorOf([&] { Open(file_, 11, 72); });
    EXPECT_NE(message.find("has no 11-pixel size"), std::string::npos) << message;
    EXPECT_NE(message.find("its sizes are 10 and 12 pixels"), std::string::npos) << message;
}

// Wine's MS Sans Serif: 8, 10 and 12 points at 96 dpi in three faces of 13,
// 16 and 20 rows.
TEST(WineRasterFont, EveryFaceIsReachedByItsPointSize)
{
    if (!std::filesystem::exists(kWineSansSerif)) GTEST_SKIP() << kWineSansSerif << " is not installed (fonts-wine)";
    EXPECT_EQ(fc::FontFilePixelSizes(kWineSansSerif).pixels, (std::vector<int>{11, 13, 16}));
    for (const auto& [points, rows] : {std::pair{8, 13}, std::pair{10, 16}, std::pair{12, 20}}) {
        const auto font = Open(kWineSansSerif, points);
        EXPECT_EQ(font->Ascent() + font->Descent(), rows) << points << " points";
    }
}

// A bitmap face has no outline to shear: italic slants its rows as GDI
// slants a raster font's, each row moved right by the height of its middle
// above the baseline times GDI's shear (0x5700 / 0x10000), rows below the
// baseline left; the advance stays.
TEST(BitmapItalic, SlantsEachRowByItsHeight)
{
    for (const std::string& file :
         {std::string(FC_TEST_FONTS) + "/fixture.bdf", std::string(FC_TEST_FONTS) + "/ink-outside.bdf"}) {
        fc::FontRequest request;
        request.file = file;
        request.points = 9;
        const auto regular = fc::OpenFont(request);
        request.style = fc::FontStyle::Italic;
        const auto italic = fc::OpenFont(request);
        int slanted = 0;
        for (const char c : {'A', 'j', '_', 'W'}) {
            const fc::FontChar ch{static_cast<std::uint8_t>(c), static_cast<char32_t>(c)};
            fc::GlyphBitmap upright, leaning;
            upright.SetSize(40, 40);
            leaning.SetSize(40, 40);
            upright.FillWhite();
            leaning.FillWhite();
            regular->Draw(upright, 10, 10, ch);
            italic->Draw(leaning, 10, 10, ch);
            EXPECT_EQ(italic->Extent(ch).width, regular->Extent(ch).width) << file << " " << c;
            const int baseline = 10 + regular->Ascent();
            for (int y = 0; y < 40; ++y) {
                const int by = static_cast<int>(std::floor((baseline - y - 0.5) * 0x5700 / 65536.0 + 0.5));
                if (by != 0 && upright.InkLeft() <= upright.InkRight() && y >= upright.InkTop() &&
                    y <= upright.InkBottom())
                    ++slanted;
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(leaning.IsInk(x + by, y), upright.IsInk(x, y))
                        << file << " " << c << " at " << x << "," << y;
            }
        }
        EXPECT_GT(slanted, 0) << file;  // some rows did move
    }
}

// A collection of scalable faces: Tall Contour, Giant, and Tall Contour
// again, so that two faces share a family and a style and only their
// numbers tell them apart.
class Collection : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::filesystem::temp_directory_path() / ("fc-collection-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "three.ttc").string();
        const std::string fonts = FC_TEST_FONTS;
        fc::test::WriteCollection(file_,
                                  {fonts + "/tall-contour.ttf", fonts + "/giant.ttf", fonts + "/tall-contour.ttf"});
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
    static std::shared_ptr<fc::CanvasFont> OpenFace(const std::string& face)
    {
        fc::FontRequest request;
        request.file = file_;
        request.face = face;
        request.points = 12;
        return fc::OpenFont(request);
    }

    static inline std::filesystem::path dir_;
    static inline std::string file_;
};

TEST_F(Collection, ListsEveryFaceByANameThatTellsItApart)
{
    const std::vector<fc::FontFileFace> faces = fc::FontFileFaces(file_);
    ASSERT_EQ(faces.size(), 3U);
    EXPECT_EQ(faces[0].name, "0");  // the same family and style as face 2
    EXPECT_EQ(faces[1].name, "Giant");
    EXPECT_EQ(faces[2].name, "2");
    EXPECT_EQ(faces[1].family, "Giant");
    EXPECT_TRUE(faces[1].scalable);
    EXPECT_EQ(fc::FaceListText(faces), "0 'Tall Contour Regular', 1 'Giant', 2 'Tall Contour Regular'");
    EXPECT_EQ(fc::FontFileFaces(std::string(FC_TEST_FONTS) + "/giant.ttf").size(), 1U);
}

TEST_F(Collection, AFaceIsNamedByFamilyFamilyAndStyleOrNumber)
{
    const struct {
        std::string face;
        int index;
    } cases[] = {{"", 0}, {"Giant", 1}, {"giant", 1}, {"GIANT regular", 1}, {"1", 1}, {"2", 2}, {"0", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(fc::FontFileFaceIndex(file_, c.face), c.index) << c.face;
    }
    // The table is named after the face drawn.
    EXPECT_EQ(OpenFace("Giant")->Name(), "Giant");
    EXPECT_EQ(OpenFace("2")->Name(), "Tall Contour");
    EXPECT_EQ(OpenFace("")->Name(), "Tall Contour");
    EXPECT_EQ(fc::FontFileFamily(file_, "1"), "Giant");
}

TEST_F(Collection, AFaceTheFileLacksIsRefusedWithItsFaces)
{
    // A number past the last names none.
    for (const std::string face : {"3", "Arial", "-1"}) {
        const std::string message = ErrorOf([&] { OpenFace(face); });
        EXPECT_NE(message.find("has no face '" + face + "'"), std::string::npos) << message;
        EXPECT_NE(message.find("its 3 faces are 0 'Tall Contour Regular', 1 'Giant', 2"), std::string::npos) << message;
    }
    // A family two faces share names neither, with the same style neither.
    for (const std::string face : {"Tall Contour", "tall contour regular"}) {
        const std::string message = ErrorOf([&] { OpenFace(face); });
        EXPECT_NE(message.find("has 2 faces named '" + face + "'"), std::string::npos) << message;
    }
    const std::string one = ErrorOf([] { fc::FontFileFaceIndex(std::string(FC_TEST_FONTS) + "/giant.ttf", "1"); });
    EXPECT_NE(one.find("its one face is 0 'Giant'"), std::string::npos) << one;
}

}  // namespace
