// Inside the FreeType backend: a glyph as the canvas font keeps it, its
// pixels packed one bit a pixel, and what makes them from a glyph slot.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace fc::detail {

// A rectangle of the character cell, in pixels from the cell's top-left
// corner (where Draw places it), right and bottom edges excluded.
struct CellBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Contains(const CellBox& o) const
    {
        return o.left >= left && o.top >= top && o.right <= right && o.bottom <= bottom;
    }
    std::int64_t Pixels() const
    {
        return std::max<std::int64_t>(0, std::int64_t{right} - left) *
               std::max<std::int64_t>(0, std::int64_t{bottom} - top);
    }
};

struct Glyph {
    int advance = 0;
    bool rendered = false;  // false: only the advance is known
    bool whole = true;  // false: the pixels are only those inside `kept`
    CellBox kept;  // the part of the cell the pixels were clipped to
    int left = 0;  // bitmap_left
    int top = 0;  // bitmap_top
    int width = 0;
    int rows = 0;
    int pitch = 0;  // bytes a row: (width + 7) / 8 or more
    // The pixels as FreeType renders a monochrome glyph: rows of `pitch`
    // bytes, column 0 in bit 7 of a row's first byte, bits past the width 0.
    std::vector<std::uint8_t> bits;
    // The ink among them: columns inkLeft to inkRight, rows inkTop to
    // inkBottom, each edge inked; none when inkLeft > inkRight.
    int inkLeft = 0, inkRight = -1, inkTop = 0, inkBottom = -1;
    std::int64_t Pixels() const { return std::int64_t{width} * rows; }
};

// Keeps pixel coordinates well inside int, wherever FT_Pos (a long) is 32
// or 64 bits wide.
inline constexpr FT_Pos kFarPosition =
    static_cast<FT_Pos>(std::min<long long>(1LL << 36, std::numeric_limits<FT_Pos>::max() / 128));
inline int PixelFloor(FT_Pos v)
{
    return static_cast<int>(std::clamp<FT_Pos>(v, -kFarPosition, kFarPosition) >> 6);
}
inline int PixelCeil(FT_Pos v)
{
    return static_cast<int>((std::clamp<FT_Pos>(v, -kFarPosition, kFarPosition) + 63) >> 6);
}
inline CellBox Intersect(const CellBox& a, const CellBox& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// Cell coordinates put the cell's top-left corner at 0, 0 and the baseline
// at row `ascent`; a glyph's left and top are FreeType's bitmap_left and
// bitmap_top.

// What FT_Render_Glyph does in monochrome mode to an outline slot whose
// bitmap FT_Load_Glyph has placed and sized, into the glyph's own pixels.
void RenderPreset(FT_GlyphSlot slot, Glyph& g);
// The farthest from its origin, in pixels, that FreeType's rasteriser can
// take an outline: it holds coordinates in 16 bits.
inline constexpr int kMaxRasterPixels = 0x7FFF;

// Rasterises only the part of an outline slot inside `window`. False,
// drawing nothing, when the outline moved to the window reaches beyond
// kMaxRasterPixels.
bool RenderWindow(FT_GlyphSlot slot, const CellBox& window, int ascent, Glyph& g);
// The slot's rendered bitmap, or its part inside `window`, at any depth,
// with a pixel inked when its coverage is at least half of full.
void CopyPixels(FT_GlyphSlot slot, const CellBox* window, int ascent, Glyph& g);

}  // namespace fc::detail
