// The bitmap-font table's format, each rule once: how many bytes a glyph
// takes, what the second header byte says, and a glyph's bytes from its
// pixels and its pixels from its bytes in either scan. The converter, the
// writer, the reader and the table edit all follow these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fc {

// Largest cell, in pixels either way, that the table format and the preview take.
inline constexpr int kMaxCell = 50;
// Largest byte offset the table's two-byte index entries hold.
inline constexpr int kMaxIndexOffset = 65535;

// Column scan (each column top to bottom, 8 rows a byte, the first row in
// bit 0) or row scan (each row left to right, 8 columns a byte, the first
// column in bit 7).
enum class Scan { Columns, Rows };

// A glyph's pixels: width x height, row by row from the top, 1 for ink.
struct GlyphPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    GlyphPixels() = default;
    GlyphPixels(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
    // The pixels alone of a glyph that holds more (a glyph read from a table).
    static GlyphPixels Of(const GlyphPixels& glyph) { return glyph; }
    bool Ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && pixels[static_cast<std::size_t>(y) * width + x] != 0;
    }
    void Set(int x, int y, bool ink)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = ink ? 1 : 0;
    }
    bool operator==(const GlyphPixels&) const = default;
};

// The bytes a column takes in a column-scan table of this height, one for
// each 8 rows; at least one.
int ColumnBands(int height);
// The bytes of one row of a row-scan glyph this wide, one for each 8 columns.
int RowBytes(int width);
// The bytes a glyph takes in a table of this height, its width byte included.
int GlyphBytes(Scan scan, int height, int width);

// The second header byte: bytes per column in a column-scan table, the
// maximum width in a row-scan one.
int SecondHeaderByte(Scan scan, int height, int maxWidth);
// The scan a header says by itself (the first line's comment names it
// otherwise): a second byte other than a column's bytes is a maximum width.
Scan ScanOfHeader(int height, int second);

// A glyph's bytes after its width byte, GlyphBytes - 1 of them.
std::vector<std::uint8_t> EncodeGlyphBytes(const GlyphPixels& glyph, Scan scan);
// The pixels of a glyph of this width and height from its bytes after the
// width byte: missing bytes read blank, extra ones are not read, bits below
// the height (column scan) or past the width (row scan) are not pixels.
GlyphPixels DecodeGlyphBytes(std::span<const std::uint8_t> bytes, int width, int height, Scan scan);

}  // namespace fc
