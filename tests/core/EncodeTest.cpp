// Column and row encoding on bitmaps drawn by hand.
#include "core/Converter.h"
#include "core/Range.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace {

fc::GlyphBitmap Bitmap(int w, int h, const std::vector<std::pair<int, int>>& ink)
{
    fc::GlyphBitmap b;
    b.SetSize(w, h);
    for (auto [x, y] : ink) b.SetInk(x, y);
    return b;
}

// A glyph's bytes in both scans, each encoded from the pixels.
struct Encoding {
    std::string ColumnData, RowData;
    std::int32_t ColumnDataCount = 0, RowDataCount = 0;
};

Encoding Encoded(const fc::GlyphBitmap& b, int width, int height)
{
    fc::TItem item;
    item.Width = width;
    item.Height = height;
    const fc::EncodedGlyph columns = fc::EncodeGlyph(b, item, height, fc::Scan::Columns);
    const fc::EncodedGlyph rows = fc::EncodeGlyph(b, item, height, fc::Scan::Rows);
    EXPECT_EQ(columns.Width, width);
    EXPECT_EQ(rows.Width, width);
    return {columns.Data, rows.Data, columns.DataCount, rows.DataCount};
}

std::vector<int> Bytes(const std::string& data)
{
    std::vector<int> out;
    for (const auto& e : fc::CommaTextSplit(data)) out.push_back(fc::StrToInt(e));
    return out;
}

TEST(ColumnEncoding, ThreeByTenExample)
{
    const auto item = Encoded(Bitmap(3, 10, {{0, 0}, {1, 9}, {2, 4}}), 3, 10);
    EXPECT_EQ(item.ColumnData, "$03,$01,$00,$00,$02,$10,$00");
    EXPECT_EQ(item.ColumnDataCount, 7);
    EXPECT_EQ(item.RowData, "$03,$80,$00,$00,$00,$20,$00,$00,$00,$00,$40");
    EXPECT_EQ(item.RowDataCount, 11);
}

TEST(ColumnEncoding, BandsStartAFreshByteInEveryColumn)
{
    // Eight rows: one byte per column, top row in bit 0.
    EXPECT_EQ(Encoded(Bitmap(2, 8, {{0, 0}, {1, 7}}), 2, 8).ColumnData, "$02,$01,$80");
    // Nine rows: the second byte holds only the ninth row, in bit 0.
    EXPECT_EQ(Encoded(Bitmap(2, 9, {{0, 8}, {1, 0}, {1, 8}}), 2, 9).ColumnData, "$02,$00,$01,$01,$01");
    // Twelve rows with ink in rows 0 and 11 of a column.
    EXPECT_EQ(Encoded(Bitmap(1, 12, {{0, 0}, {0, 11}}), 1, 12).ColumnData, "$01,$01,$08");
}

TEST(ColumnEncoding, ColumnsBeyondTheBitmapReadWhite)
{
    // The trailing blank column of a glyph whose ink reaches the box's edge.
    const auto item = Encoded(Bitmap(2, 8, {{1, 3}}), 3, 8);
    EXPECT_EQ(item.ColumnData, "$03,$00,$08,$00");
}

TEST(RowEncoding, PacksRowsLeftmostPixelFirst)
{
    // Eight columns: one byte a row, no shift.
    auto eight = Encoded(Bitmap(8, 1, {{0, 0}, {7, 0}}), 8, 1);
    EXPECT_EQ(eight.RowData, "$08,$81");
    // Nine columns: two bytes a row, column 8 in bit 7 of the second.
    auto nine = Encoded(Bitmap(9, 1, {{0, 0}, {8, 0}}), 9, 1);
    EXPECT_EQ(nine.RowData, "$09,$80,$80");
    EXPECT_EQ(nine.RowDataCount, 3);
    // The space: width 2, Height bytes of zero.
    auto space = Encoded(Bitmap(2, 5, {}), 2, 5);
    EXPECT_EQ(space.ColumnData, "$02,$00,$00");
    EXPECT_EQ(space.RowData, "$02,$00,$00,$00,$00,$00");
}

TEST(RowEncoding, BothScansReadBackToThePixelsForAnySize)
{
    std::mt19937 random(7);
    // Widths beyond 146 columns at 50 rows, which fixed-size buffers could not hold.
    const std::vector<std::pair<int, int>> sizes{{1, 1}, {2, 8}, {7, 9}, {8, 16}, {9, 17}, {17, 50},
                                                 {51, 50}, {146, 50}, {200, 50}, {300, 7}};
    for (auto [w, h] : sizes) {
        fc::GlyphBitmap b;
        b.SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (random() % 3 == 0) b.SetInk(x, y);
        const auto item = Encoded(b, w, h);
        ASSERT_EQ(fc::EncodeRows(b, w, h), item.RowData) << w << "x" << h;
        ASSERT_EQ(fc::EncodeColumns(b, w, h), item.ColumnData) << w << "x" << h;
        const int perRow = (w + 7) / 8;
        ASSERT_EQ(item.RowDataCount, 1 + h * perRow) << w << "x" << h;
        ASSERT_EQ(item.ColumnDataCount, 1 + w * ((h + 7) / 8));
        const auto rows = Bytes(item.RowData);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(item.RowDataCount));
        EXPECT_EQ(rows[0], w);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int byte = rows[1 + static_cast<std::size_t>(y) * perRow + x / 8];
                const bool ink = (byte >> (7 - x % 8)) & 1;
                ASSERT_EQ(ink, b.IsInk(x, y)) << w << "x" << h << " at " << x << "," << y;
            }
            // Bits past the width stay 0.
            const int last = rows[1 + static_cast<std::size_t>(y) * perRow + perRow - 1];
            if (w % 8 != 0) {
                EXPECT_EQ(last & ((1 << (8 - w % 8)) - 1), 0);
            }
        }
        // The column scan of the same pixels: top row of each band in bit 0,
        // bits past the last row 0. Both scans describe one glyph.
        const auto columns = Bytes(item.ColumnData);
        const int bands = (h + 7) / 8;
        ASSERT_EQ(columns.size(), static_cast<std::size_t>(item.ColumnDataCount));
        EXPECT_EQ(columns[0], w);
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < bands * 8; ++y) {
                const int byte = columns[1 + static_cast<std::size_t>(x) * bands + y / 8];
                const bool ink = (byte >> (y % 8)) & 1;
                ASSERT_EQ(ink, y < h && b.IsInk(x, y)) << w << "x" << h << " at " << x << "," << y;
            }
        }
    }
}

} // namespace

namespace {

TEST(GlyphBitmap, BoxOnlyDrawingFindsTheSameInkBoxAndLeavesThePixelsWhite)
{
    // Spans that fall inside, cross either edge (their clipped ends are not
    // ink) or miss the bitmap, drawn normally and box-only.
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        fc::GlyphBitmap drawn, boxed;
        drawn.SetSize(12, 9);
        boxed.SetSize(12, 9);
        boxed.SetBoxOnly(true);
        for (int span = 0; span < 3; ++span) {
            std::uint8_t mask[16] = {};
            int first = -1, last = -1;
            for (int i = 0; i < 16; ++i) {
                if (random() % 4 != 0) continue;
                mask[i] = 1;
                if (first < 0) first = i;
                last = i;
            }
            if (first < 0) continue;
            const int x = static_cast<int>(random() % 24) - 10;
            const int y = static_cast<int>(random() % 13) - 2;
            drawn.InkSpan(x, y, mask, first, last);
            boxed.InkSpan(x, y, mask, first, last);
        }
        const int px = static_cast<int>(random() % 14) - 1, py = static_cast<int>(random() % 11) - 1;
        drawn.SetInk(px, py);
        boxed.SetInk(px, py);
        ASSERT_EQ(boxed.InkLeft(), drawn.InkLeft()) << round;
        ASSERT_EQ(boxed.InkRight(), drawn.InkRight()) << round;
        ASSERT_EQ(boxed.InkTop(), drawn.InkTop()) << round;
        ASSERT_EQ(boxed.InkBottom(), drawn.InkBottom()) << round;
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x) ASSERT_FALSE(boxed.IsInk(x, y)) << round << " at " << x << "," << y;
        // Back to drawing: a clear bitmap that inks again.
        boxed.SetBoxOnly(false);
        EXPECT_GT(boxed.InkLeft(), boxed.InkRight());
        boxed.SetInk(3, 4);
        EXPECT_TRUE(boxed.IsInk(3, 4));
    }
}

} // namespace
