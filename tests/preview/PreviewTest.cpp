// The preview picture of a fixture table: its size, and pixels whose colour
// follows from the table's bytes and the sheet's layout. Read back from the
// PNG bytes, so the encoding is checked too.
#include "preview/Picture.h"

#include "run/Run.h"
#include "tests/support/Conversions.h"

#include <gtest/gtest.h>
#include <png.h>

namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";

fc::DecodedTable FixtureTable(const std::string& range, bool rows = false)
{
    fc::Options o;
    o.scan = rows ? fc::Scan::Rows : fc::Scan::Columns;
    const fc::DecodedTable table =
        fc::ReadIncludeFile(fc::test::ConvertText(fc::test::FileSettings(kFixture, "9", range, "Regular", o)));
    EXPECT_TRUE(table.problems.empty());
    return table;
}

fc::Picture DecodePng(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) throw std::runtime_error(image.message);
    image.format = PNG_FORMAT_RGB;
    fc::Picture pic(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, pic.pixels.data(), 0, nullptr)) throw std::runtime_error(image.message);
    return pic;
}

TEST(PreviewPicture, FixtureSheetHasItsSizeAndTheTablesPixels)
{
    // Space, "!" and "A" at height 8: magnified 8 times (64 / 8). Each glyph
    // cell is 50 wide (6 columns x 8 + 2), 6 apart, after an 8-pixel margin;
    // its box starts 12 rows below the label.
    const fc::Picture pic = DecodePng(fc::EncodePng(fc::DrawPreview(FixtureTable("32, 33, 65"))));
    EXPECT_EQ(pic.width, 8 + 3 * 50 + 2 * 6 + 8);
    // sheet 8 + 12 + 66 + 8, the sample at 1x (8) and 8x (64) with a gap of 6, and a margin
    EXPECT_EQ(pic.height, 94 + 8 + 6 + 64 + 8);

    const int bang = 8 + 56, a = 8 + 2 * 56, boxTop = 20;
    auto pixel = [&](int x0, int gx, int gy) { return pic.At(x0 + 1 + gx * 8 + 3, boxTop + 1 + gy * 8 + 3); };
    EXPECT_EQ(pic.At(bang, boxTop), fc::kBoxEdge);
    EXPECT_EQ(pic.At(bang + 2 * 8 + 1, boxTop), fc::kBoxEdge);  // "!" is 2 wide
    EXPECT_EQ(pic.At(bang + 2 * 8 + 2, boxTop + 5), fc::kPaper);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(pixel(bang, 0, y), fc::kInk) << y;  // $FF
    EXPECT_EQ(pixel(bang, 1, 4), fc::kGlyphBox);
    // "A": column 0 is $FC (rows 2-7), column 1 is $12 (rows 1 and 4).
    EXPECT_EQ(pixel(a, 0, 1), fc::kGlyphBox);
    EXPECT_EQ(pixel(a, 0, 2), fc::kInk);
    EXPECT_EQ(pixel(a, 1, 1), fc::kInk);
    EXPECT_EQ(pixel(a, 1, 2), fc::kGlyphBox);
    EXPECT_EQ(pixel(a, 5, 4), fc::kGlyphBox);  // the blank column
    // The label "33": the top bar of the first "3", 2 x 2 pixels a dot.
    EXPECT_EQ(pic.At(bang, 8), fc::kLabel);
    EXPECT_EQ(pic.At(bang + 5, 9), fc::kLabel);
    EXPECT_EQ(pic.At(bang + 6, 8), fc::kPaper);
}

TEST(PreviewPicture, TextAdvancesByEachEncodedWidthAndWrapsInTheFrame)
{
    // "A" (6 wide) and "!" (2 wide) in row scan; "x" has no glyph and is skipped.
    const fc::DecodedTable table = FixtureTable("33, 65", true);
    const fc::Picture line = fc::DrawText(table, "AxA!", 1);
    EXPECT_EQ(line.width, 6 + 6 + 2);
    EXPECT_EQ(line.height, table.height);
    for (int y = 0; y < table.height; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(line.At(x, y) == fc::kInk, table.glyphs[1].Ink(x, y));
            EXPECT_EQ(line.At(6 + x, y) == fc::kInk, table.glyphs[1].Ink(x, y));
        }
        EXPECT_EQ(line.At(12, y) == fc::kInk, table.glyphs[0].Ink(0, y));
    }
    // A frame 10 pixels wide holds one "A": the second wraps to the next
    // line, which a frame one table high cuts off.
    const fc::Picture framed = fc::DrawText(table, "AA", 2, 10, table.height);
    EXPECT_EQ(framed.width, 10 * 2 + 2);
    EXPECT_EQ(framed.height, table.height * 2 + 2);
    EXPECT_EQ(framed.At(0, 0), fc::kFrameEdge);
    int inked = 0;
    for (int y = 1; y < framed.height - 1; ++y)
        for (int x = 13; x < framed.width - 1; ++x) inked += framed.At(x, y) == fc::kInk;
    EXPECT_EQ(inked, 0);
    const fc::Picture tall = fc::DrawText(table, "AA", 1, 10, 2 * table.height);
    EXPECT_EQ(tall.At(1 + 0, 1 + table.height + 4), fc::kInk);  // row 4 of "A" is $F8, on the second line
}

}  // namespace
