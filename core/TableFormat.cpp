/*
 * Works out how many bytes a glyph takes in either scan, and packs pixels into those bytes and
 * back. Encoder and decoder use the same strides, so they undo each other when width, height and
 * scan agree. Neither touches the width byte that GlyphBytes counts.
 */
#include "core/TableFormat.h"

#include <algorithm>
#include <bit>

namespace fc {

int ColumnBands(int height)
{
    return std::max(1, (height + 7) / 8);
}

int RowBytes(int width)
{
    return (std::max(0, width) + 7) / 8;
}

int GlyphBytes(Scan scan, int height, int width)
{
    height = std::max(0, height);
    width = std::max(0, width);
    // The bands are computed here without ColumnBands, whose minimum of one would give bytes to a
    // glyph of height 0. For width 10 and height 12, rows take 1 + 12 * 2 = 25 bytes and columns 1
    // + 10 * 2 = 21.
    return 1 + (scan == Scan::Rows ? height * RowBytes(width) : width * ((height + 7) / 8));
}

int SecondHeaderByte(Scan scan, int height, int maxWidth)
{
    return scan == Scan::Columns ? ColumnBands(height) : maxWidth;
}

Scan ScanOfHeader(int height, int second)
{
    return second != ColumnBands(height) ? Scan::Rows : Scan::Columns;
}

std::vector<std::uint8_t> EncodeGlyphBytes(const GlyphPixels& glyph, Scan scan)
{
    const int w = std::max(0, glyph.width), h = std::max(0, glyph.height);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(GlyphBytes(scan, h, w) - 1), 0);
    if (scan == Scan::Columns) {
        const int bands = (h + 7) / 8;
        // With h = 12 there are 2 bands, so pixel (3, 10) goes to byte 3 * 2 + 1 = 7, bit 2.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (glyph.Ink(x, y))
                    bytes[static_cast<std::size_t>(x * bands + y / 8)] |= static_cast<std::uint8_t>(1u << (y % 8));
    } else {
        const int perRow = RowBytes(w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (glyph.Ink(x, y))
                    bytes[static_cast<std::size_t>(y * perRow + x / 8)] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
    return bytes;
}

GlyphPixels DecodeGlyphBytes(std::span<const std::uint8_t> bytes, int width, int height, Scan scan)
{
    GlyphPixels g(std::max(0, width), std::max(0, height));
    const int w = g.width, h = g.height;
    std::uint8_t* pixels = g.pixels.data();
    // Runs through the bytes in storage order; when they end early, the remaining pixels keep
    // their initial 0.
    std::size_t at = 0;
    if (scan == Scan::Columns) {
        const int bands = (h + 7) / 8;
        for (int x = 0; x < w && at < bytes.size(); ++x)
            for (int b = 0; b < bands && at < bytes.size(); ++b, ++at) {
                const int rows = std::min(8, h - b * 8);
                // The mask drops bits below the glyph: at h = 12 the second band has 4 rows and
                // keeps 0x0F. Clearing the lowest set bit each time gives one step per ink pixel.
                for (unsigned v = bytes[at] & ((1u << rows) - 1); v != 0; v &= v - 1)
                    pixels[static_cast<std::size_t>(b * 8 + std::countr_zero(v)) * w + x] = 1;
            }
    } else {
        const int perRow = RowBytes(w);
        for (int y = 0; y < h && at < bytes.size(); ++y)
            for (int j = 0; j < perRow && at < bytes.size(); ++j, ++at) {
                const int cols = std::min(8, w - j * 8);
                std::uint8_t* row = pixels + static_cast<std::size_t>(y) * w + j * 8;
                // At w = 10 the second byte has 2 columns and keeps 0xC0; bit 7 is the leftmost
                // column, hence 7 minus the bit number.
                for (unsigned v = bytes[at] & (0xFFu << (8 - cols) & 0xFFu); v != 0; v &= v - 1)
                    row[7 - std::countr_zero(v)] = 1;
            }
    }
    return g;
}

}  // namespace fc
