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
    fc::MeasuredGlyph item;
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
    const std::vector<std::pair<int, int>> sizes{{1, 1},   {2, 8},   {7, 9},    {8, 16},   {9, 17},
                                                 {17, 50}, {51, 50}, {146, 50}, {200, 50}, {300, 7}};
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

}  // namespace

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

}  // namespace

namespace {

// The encoders as the table describes them, pixel by pixel through IsInk:
// the reference the packed encoders are held to.
std::string ReferenceColumns(const fc::GlyphBitmap& b, int width, int height)
{
    std::string s = fc::HexText(static_cast<std::uint32_t>(width));
    for (int x = 0; x < width; ++x)
        for (int band = 0; band < (height + 7) / 8; ++band) {
            int v = 0;
            for (int i = 0; i < 8; ++i)
                if (8 * band + i < height && b.IsInk(x, 8 * band + i)) v |= 1 << i;
            s += "," + fc::HexText(static_cast<std::uint32_t>(v));
        }
    return s;
}

std::string ReferenceRows(const fc::GlyphBitmap& b, int width, int height)
{
    std::string s = fc::HexText(static_cast<std::uint32_t>(width));
    for (int y = 0; y < height; ++y)
        for (int byte = 0; byte < (width + 7) / 8; ++byte) {
            int v = 0;
            for (int i = 0; i < 8; ++i)
                if (8 * byte + i < width && b.IsInk(8 * byte + i, y)) v |= 0x80 >> i;
            s += "," + fc::HexText(static_cast<std::uint32_t>(v));
        }
    return s;
}

struct EncodeCase {
    int bitmapWidth, bitmapHeight;  // the drawn bitmap
    int width, height;  // what is encoded: inside, equal to or past the bitmap
    int inkLeft, inkTop, inkRight, inkBottom;  // where random ink may fall
};

class PackedEncoding : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PackedEncoding, MatchesThePixelByPixelReference)
{
    const EncodeCase& c = GetParam();
    std::mt19937 random(static_cast<unsigned>(c.bitmapWidth * 1000 + c.bitmapHeight * 10 + c.width));
    for (int round = 0; round < 12; ++round) {
        fc::GlyphBitmap b;
        b.SetSize(c.bitmapWidth, c.bitmapHeight);
        // Sparse, dense, then a full box: every byte value turns up.
        const unsigned density = 1 + round % 4;
        for (int y = c.inkTop; y <= c.inkBottom; ++y)
            for (int x = c.inkLeft; x <= c.inkRight; ++x)
                if (round == 11 || random() % (density + 1) == 0) b.SetInk(x, y);
        ASSERT_EQ(fc::EncodeColumns(b, c.width, c.height), ReferenceColumns(b, c.width, c.height))
            << c.bitmapWidth << "x" << c.bitmapHeight << " as " << c.width << "x" << c.height << ", round " << round;
        ASSERT_EQ(fc::EncodeRows(b, c.width, c.height), ReferenceRows(b, c.width, c.height))
            << c.bitmapWidth << "x" << c.bitmapHeight << " as " << c.width << "x" << c.height << ", round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AwkwardSizes, PackedEncoding,
    ::testing::Values(
        EncodeCase{1, 1, 1, 1, 0, 0, 0, 0}, EncodeCase{3, 7, 3, 7, 0, 0, 2, 6}, EncodeCase{7, 9, 9, 9, 0, 0, 6, 8},
        EncodeCase{8, 8, 8, 8, 0, 0, 7, 7}, EncodeCase{9, 17, 9, 17, 0, 0, 8, 16},
        EncodeCase{15, 16, 17, 16, 0, 0, 14, 15}, EncodeCase{16, 15, 16, 15, 3, 2, 12, 14},
        EncodeCase{17, 23, 15, 20, 0, 0, 16, 22},  // encoded narrower and shorter than drawn
        EncodeCase{31, 33, 33, 40, 5, 9, 29, 30},  // ink away from every edge, encoded past the bitmap
        EncodeCase{50, 50, 50, 50, 0, 0, 49, 49}, EncodeCase{50, 50, 52, 50, 42, 41, 49, 49},
        EncodeCase{57, 31, 57, 31, 0, 0, 56, 30}, EncodeCase{63, 9, 63, 9, 0, 0, 62, 8},
        EncodeCase{64, 24, 64, 24, 0, 0, 63, 23}, EncodeCase{65, 25, 65, 25, 1, 1, 64, 24},
        EncodeCase{71, 50, 71, 50, 8, 16, 15, 23},  // one 8 x 8 block of ink
        EncodeCase{300, 7, 300, 7, 0, 0, 299, 6}, EncodeCase{20, 20, 20, 20, 5, 5, 4, 4},  // no ink at all
        EncodeCase{12, 10, 0, 10, 0, 0, 11, 9}, EncodeCase{12, 10, 12, 0, 0, 0, 11, 9}));  // nothing encoded

// Everything a backend may hand the bitmap, and the pixels it should get:
// runs of packed bits (padding bits set, to be ignored), runs of one byte a
// pixel, and whole blocks, anywhere on, across or off the bitmap.
TEST(GlyphBitmap, PackedDrawingInksThePixelsOfEveryDrawingCall)
{
    std::mt19937 random(5);
    const int w = 45, h = 21;
    for (int round = 0; round < 400; ++round) {
        fc::GlyphBitmap block, runs, bytes, pixels, boxed;
        for (fc::GlyphBitmap* b : {&block, &runs, &bytes, &pixels, &boxed}) b->SetSize(w, h);
        boxed.SetBoxOnly(true);
        for (int shape = 0; shape < 3; ++shape) {
            const int width = 1 + static_cast<int>(random() % 80);
            const int rows = 1 + static_cast<int>(random() % 12);
            const int pitch = (width + 7) / 8 + static_cast<int>(random() % 3);
            std::vector<std::uint8_t> bits(static_cast<std::size_t>(pitch) * rows);
            for (auto& v : bits) v = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0);
            const int x = static_cast<int>(random() % 140) - 90;
            const int y = static_cast<int>(random() % 40) - 15;
            block.InkBlock(x, y, bits.data(), pitch, width, rows);
            boxed.InkBlock(x, y, bits.data(), pitch, width, rows);
            for (int r = 0; r < rows; ++r) {
                const std::uint8_t* row = bits.data() + static_cast<std::size_t>(r) * pitch;
                runs.InkBits(x, y + r, row, width);
                std::vector<std::uint8_t> mask(static_cast<std::size_t>(width));
                for (int i = 0; i < width; ++i) {
                    const bool ink = (row[i / 8] >> (7 - i % 8)) & 1;
                    mask[static_cast<std::size_t>(i)] = ink ? static_cast<std::uint8_t>(1 + random() % 255) : 0;
                    if (ink) pixels.SetInk(x + i, y + r);
                }
                bytes.InkRow(x, y + r, mask.data(), width);
            }
        }
        for (const fc::GlyphBitmap* b : {&block, &runs, &bytes, &boxed}) {
            ASSERT_EQ(b->InkLeft(), pixels.InkLeft()) << round;
            ASSERT_EQ(b->InkRight(), pixels.InkRight()) << round;
            ASSERT_EQ(b->InkTop(), pixels.InkTop()) << round;
            ASSERT_EQ(b->InkBottom(), pixels.InkBottom()) << round;
        }
        std::vector<std::uint8_t> read(w + 5);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(block.IsInk(x, y), pixels.IsInk(x, y)) << round << " at " << x << "," << y;
                ASSERT_EQ(runs.IsInk(x, y), pixels.IsInk(x, y)) << round << " at " << x << "," << y;
                ASSERT_EQ(bytes.IsInk(x, y), pixels.IsInk(x, y)) << round << " at " << x << "," << y;
                ASSERT_FALSE(boxed.IsInk(x, y)) << round << " at " << x << "," << y;
            }
            // The packed row keeps its bits past the width clear, and reads
            // back a byte a pixel, white past the width.
            EXPECT_EQ(block.RowBits(y)[block.Stride() - 1] & ((1 << (8 * block.Stride() - w)) - 1), 0);
            block.ReadRow(y, read.data(), w + 5);
            for (int x = 0; x < w + 5; ++x) ASSERT_EQ(read[static_cast<std::size_t>(x)], block.IsInk(x, y) ? 1 : 0);
        }
        // A fill clears every pixel drawn.
        block.FillWhite();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) ASSERT_FALSE(block.IsInk(x, y)) << round << " at " << x << "," << y;
    }
}

struct BoxCase {
    bool boxOnly;
    int left, top, right, bottom;
    bool taken;
};

class InkBoxOnly : public ::testing::TestWithParam<BoxCase> {};

TEST_P(InkBoxOnly, TakesABoxInsideTheBitmapWhenMeasuringAlone)
{
    const BoxCase& c = GetParam();
    fc::GlyphBitmap b;
    b.SetSize(10, 8);
    b.SetBoxOnly(c.boxOnly);
    b.SetInk(4, 4);
    EXPECT_EQ(b.InkBoxOnly(c.left, c.top, c.right, c.bottom), c.taken);
    EXPECT_EQ(b.InkLeft(), c.taken ? std::min(4, c.left) : 4);
    EXPECT_EQ(b.InkRight(), c.taken ? std::max(4, c.right) : 4);
    EXPECT_EQ(b.InkTop(), c.taken ? std::min(4, c.top) : 4);
    EXPECT_EQ(b.InkBottom(), c.taken ? std::max(4, c.bottom) : 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(b.IsInk(x, y), !c.boxOnly && x == 4 && y == 4) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Table, InkBoxOnly,
                         ::testing::Values(BoxCase{true, 1, 2, 6, 7, true},
                                           BoxCase{true, 0, 0, 9, 7, true},  // inside, up to every edge
                                           BoxCase{true, 5, 5, 5, 5, true},  // one pixel
                                           BoxCase{true, -1, 2, 6, 7, false},
                                           BoxCase{true, 1, -1, 6, 7, false},  // across an edge
                                           BoxCase{true, 1, 2, 10, 7, false}, BoxCase{true, 1, 2, 6, 8, false},
                                           BoxCase{true, 6, 2, 5, 7, false},  // empty
                                           BoxCase{false, 1, 2, 6, 7, false}));  // drawing: pixels needed

}  // namespace
