// A symbol font in the Wingdings manner, built at test time with fontTools:
// its Microsoft Symbol cmap decides, not the Macintosh cmap FreeType lists first.
#include "core/font/Font.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string Python()
{
    // Debian's interpreter, where python3-fonttools is installed.
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

class SymbolFont : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
#ifdef FC_SYMBOL_FONT
        // A cross build's test program cannot start the build machine's
        // Python: the font was built with the test program.
        file_ = FC_SYMBOL_FONT;
        built_ = std::filesystem::exists(file_);
        return;
#endif
        dir_ = std::filesystem::temp_directory_path() / ("fc-symbol-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "symbol.ttf").string();
        const std::string command =
            Python() + " '" + std::string(FC_TEST_FONTS) + "/make-symbol-font.py' '" + file_ + "'";
        built_ = std::system(command.c_str()) == 0 && std::filesystem::exists(file_);
    }
    static void TearDownTestSuite()
    {
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    // The ink box of one code drawn at 6 points (8 pixels to the em).
    static std::pair<int, int> InkSize(std::uint8_t code)
    {
        fc::FontRequest request;
        request.file = file_;
        request.points = 6;
        auto font = fc::OpenFont(request);
        fc::GlyphBitmap bitmap;
        bitmap.SetSize(20, 20);
        bitmap.FillWhite();
        font->Draw(bitmap, 0, 0, {code, fc::Cp1252ToUnicode(code)});
        if (bitmap.InkLeft() > bitmap.InkRight()) return {0, 0};
        return {bitmap.InkRight() - bitmap.InkLeft() + 1, bitmap.InkBottom() - bitmap.InkTop() + 1};
    }

    static inline std::filesystem::path dir_;
    static inline std::string file_;
    static inline bool built_ = false;
};

TEST_F(SymbolFont, DrawsThroughTheMicrosoftSymbolCmapAtF000PlusCodeThenAtTheCode)
{
    ASSERT_TRUE(built_) << "could not build the font with " << Python() << " (package python3-fonttools)";
    // "wide" is 500 x 500 units, "tall" 250 x 750: 4 x 4 and 2 x 6 pixels at 8 ppem.
    EXPECT_EQ(InkSize('A'), (std::pair<int, int>{4, 4}));  // 0xF041 in the (3,0) cmap
    EXPECT_EQ(InkSize('B'), (std::pair<int, int>{2, 6}));  // 0x0042 in the (3,0) cmap
    EXPECT_EQ(InkSize('C'), (std::pair<int, int>{0, 0}));  // in neither: the empty .notdef
    // The code page plays no part in a symbol font: the code decides, not
    // the character the code page gives it.
    fc::FontRequest request;
    request.file = file_;
    request.points = 6;
    request.codePage = 1251;
    const auto font = fc::OpenFont(request);
    EXPECT_EQ(font->Extent({'A', U'A'}).width, 5);  // "wide" advances 600 units
    EXPECT_EQ(font->Extent({'A', U'\u0416'}).width, 5);
}

}  // namespace
