// The table format's rules, each once: the bytes a glyph takes, the second
// header byte both ways, and glyph bytes from pixels and pixels from bytes
// in both scans, which must agree with each other and with the converter's
// own fast encoders.
#include "core/Converter.h"
#include "core/TableFormat.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using fc::Scan;

TEST(TableFormat, BytesAGlyphTakesAndTheSecondHeaderByte)
{
    struct Case {
        Scan scan;
        int height, width;
        int bytes;  // width byte included
    };
    const Case cases[] = {
        {Scan::Columns, 8, 6, 1 + 6},     {Scan::Columns, 9, 6, 1 + 12}, {Scan::Columns, 16, 1, 1 + 2},
        {Scan::Columns, 50, 51, 1 + 357}, {Scan::Columns, 12, 0, 1},     {Scan::Rows, 8, 6, 1 + 8},
        {Scan::Rows, 8, 9, 1 + 16},       {Scan::Rows, 20, 16, 1 + 40},  {Scan::Rows, 50, 51, 1 + 350},
        {Scan::Rows, 14, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " high, " + std::to_string(c.width) + " wide");
        EXPECT_EQ(fc::GlyphBytes(c.scan, c.height, c.width), c.bytes);
        EXPECT_EQ(static_cast<int>(fc::EncodeGlyphBytes(fc::GlyphPixels(c.width, c.height), c.scan).size()),
                  c.bytes - 1);
    }
    // Column scan: bytes per column, at least one; row scan: the maximum width.
    for (const auto& [height, second] : {std::pair{1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {50, 7}}) {
        EXPECT_EQ(fc::SecondHeaderByte(Scan::Columns, height, 30), second);
        EXPECT_EQ(fc::ScanOfHeader(height, second), Scan::Columns);
        // A maximum width other than those bytes says row scan by itself.
        EXPECT_EQ(fc::ScanOfHeader(height, second + 1), Scan::Rows);
    }
    EXPECT_EQ(fc::SecondHeaderByte(Scan::Rows, 12, 23), 23);
}

// Random pixels of many sizes: decoded from their bytes they come back, in
// both scans; the bytes are the ones the converter's encoders write; bits
// outside the glyph (below the height, past the width) are no pixels, and
// missing bytes read blank.
TEST(TableFormat, EncodeAndDecodeArePairedAndAgreeWithTheConverter)
{
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + static_cast<int>(random() % 51), h = 1 + static_cast<int>(random() % 50);
        fc::GlyphPixels glyph(w, h);
        fc::GlyphBitmap bitmap;
        bitmap.SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (random() % 3 == 0) {
                    glyph.Set(x, y, true);
                    bitmap.SetInk(x, y);
                }
        for (Scan scan : {Scan::Columns, Scan::Rows}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + (scan == Scan::Rows ? " rows" : " columns"));
            const std::vector<std::uint8_t> bytes = fc::EncodeGlyphBytes(glyph, scan);
            EXPECT_EQ(fc::DecodeGlyphBytes(bytes, w, h, scan), glyph);
            std::string text = "$" + fc::Hex2(static_cast<std::uint32_t>(w));
            for (std::uint8_t b : bytes) text += ",$" + fc::Hex2(b);
            EXPECT_EQ(scan == Scan::Rows ? fc::EncodeRows(bitmap, w, h) : fc::EncodeColumns(bitmap, w, h), text);
            // Every bit set: only the glyph's own pixels come out, all ink.
            const std::vector<std::uint8_t> full(bytes.size(), 0xFF);
            const fc::GlyphPixels all = fc::DecodeGlyphBytes(full, w, h, scan);
            EXPECT_EQ(std::count(all.pixels.begin(), all.pixels.end(), 1), w * h);
            // Half the bytes: the rest is blank.
            const std::vector<std::uint8_t> half(bytes.begin(),
                                                 bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
            EXPECT_EQ(fc::EncodeGlyphBytes(fc::DecodeGlyphBytes(half, w, h, scan), scan), [&] {
                std::vector<std::uint8_t> padded = half;
                padded.resize(bytes.size(), 0);
                return padded;
            }());
        }
    }
}

}  // namespace
