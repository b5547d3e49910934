// The FreeType canvas draws each glyph with exactly the pixels FreeType's
// own monochrome rendering gives it (FT_Load_Glyph and FT_Render_Glyph),
// placed at its bitmap origin below the ascent: the glyph path renders into
// packed bits of its own, and this holds it to FreeType's.
#include "core/font/Font.h"
#include "core/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct RenderCase {
    std::string file;
    int points;
    fc::FontStyle style;  // Regular, or Bold simulated from a regular face
};

class FreeTypeRendering : public ::testing::TestWithParam<RenderCase> {};

// Each code is drawn twice from the same file, by the canvas font and by a FreeType library opened
// here, so the two share no face or glyph slot. They agree only while size, interpreter version
// and load flags match on both sides.
TEST_P(FreeTypeRendering, EveryCodeDrawsFreeTypesOwnPixels)
{
    const RenderCase& c = GetParam();
    if (!std::filesystem::exists(c.file)) GTEST_SKIP() << c.file << " is not installed";
    fc::FontRequest request;
    request.file = c.file;
    request.points = c.points;
    request.style = c.style;
    const auto font = fc::OpenFontUncached(request);
    // Taken from the request's own dpi, so that the FreeType face below gets the same em as the
    // canvas font.
    const int ppem = fc::PixelsPerEm(c.points, request.dpi);

    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_UInt version = TT_INTERPRETER_VERSION_35;  // the interpreter the canvas pins
    FT_Property_Set(lib, "truetype", "interpreter-version", &version);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, c.file.c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)), 0);
    // The lookups below pass Unicode values, not code page bytes, so the face must have its
    // Unicode charmap selected.
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);

    // Room for every glyph around its origin, with nothing clipped.
    const int side = 4 * ppem + 8, origin = ppem + 4;
    int inked = 0;
    for (int code = 32; code <= 255; ++code) {
        const fc::FontChar ch{static_cast<std::uint8_t>(code), fc::Cp1252ToUnicode(static_cast<std::uint8_t>(code))};
        fc::GlyphBitmap drawn, expected;
        drawn.SetSize(side, side);
        expected.SetSize(side, side);
        font->Draw(drawn, origin, origin, ch);

        // A character the font lacks gives index 0, whose missing-glyph shape is then the expected
        // picture; such codes are compared too.
        const FT_UInt index = FT_Get_Char_Index(face, ch.unicode);
        // The mono target chooses hinting for one-bit output; hinting for grey levels could move
        // the outlines and change pixels.
        ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH), 0) << code;
        ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), 0) << code;
        const FT_Bitmap& bm = face->glyph->bitmap;
        const int left = origin + face->glyph->bitmap_left;
        // bitmap_top counts up from the baseline while rows count down: with origin 20, ascent 15
        // and bitmap_top 12, the first row is 23.
        const int top = origin + font->Ascent() - face->glyph->bitmap_top;
        // Rows are pitch bytes apart, eight pixels to a byte with the leftmost in the high bit:
        // pixel 10 is bit 5 of byte 1. Stopping at width leaves the padding bits unread.
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned i = 0; i < bm.width; ++i)
                if ((bm.buffer[r * static_cast<unsigned>(bm.pitch) + i / 8] >> (7 - i % 8)) & 1) {
                    expected.SetInk(left + static_cast<int>(i), top + static_cast<int>(r));
                    // GDI's simulated bold: once more, a pixel to the right.
                    if (c.style == fc::FontStyle::Bold)
                        expected.SetInk(left + static_cast<int>(i) + 1, top + static_cast<int>(r));
                }
        // The ink boxes are compared first, so the pixel loop can stay inside the expected box:
        // stray ink outside it would already have moved an edge.
        ASSERT_EQ(drawn.InkLeft(), expected.InkLeft()) << "code " << code;
        ASSERT_EQ(drawn.InkRight(), expected.InkRight()) << "code " << code;
        ASSERT_EQ(drawn.InkTop(), expected.InkTop()) << "code " << code;
        ASSERT_EQ(drawn.InkBottom(), expected.InkBottom()) << "code " << code;
        for (int y = expected.InkTop(); y <= expected.InkBottom(); ++y)
            for (int x = expected.InkLeft(); x <= expected.InkRight(); ++x)
                ASSERT_EQ(drawn.IsInk(x, y), expected.IsInk(x, y)) << "code " << code << " at " << x << "," << y;
        // A blank glyph, such as the space, has its left edge past its right one and is not
        // counted.
        if (expected.InkLeft() <= expected.InkRight()) ++inked;
    }
    EXPECT_GT(inked, 150);  // the comparison saw real glyphs
    // The face goes before the library that owns it, since closing the library frees its faces as
    // well.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kDejaVuMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const std::string kCff = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";  // PostScript outlines
const std::string kType1 = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1";

// The files cover TrueType, CFF and Type 1 outlines, from small sizes, where hinting decides most
// pixels, to large ones. Bold is asked of regular files, so it has to be simulated.
INSTANTIATE_TEST_SUITE_P(
    Table, FreeTypeRendering,
    ::testing::Values(RenderCase{kDejaVu, 5, fc::FontStyle::Regular}, RenderCase{kDejaVu, 8, fc::FontStyle::Regular},
                      RenderCase{kDejaVu, 12, fc::FontStyle::Regular}, RenderCase{kDejaVu, 18, fc::FontStyle::Bold},
                      RenderCase{kDejaVu, 35, fc::FontStyle::Regular}, RenderCase{kDejaVu, 72, fc::FontStyle::Regular},
                      RenderCase{kDejaVuMono, 11, fc::FontStyle::Bold},
                      RenderCase{kLiberation, 9, fc::FontStyle::Regular},
                      RenderCase{kLiberation, 27, fc::FontStyle::Regular}, RenderCase{kCff, 14, fc::FontStyle::Regular},
                      RenderCase{kCff, 20, fc::FontStyle::Bold}, RenderCase{kType1, 13, fc::FontStyle::Regular}));

}  // namespace
