// A loaded glyph's pixels, packed one bit a pixel, and the part of a glyph
// slot's bitmap that a cell can show.
#include "core/font/FreeTypeGlyph.h"

#include FT_OUTLINE_H
#include FT_BITMAP_H

#include <algorithm>
#include <bit>
#include <cstring>

namespace fc::detail {

namespace {

// The glyph's ink box from its rows.
void FindInk(Glyph& g)
{
    g.inkLeft = g.width;  // no ink until a row has some
    g.inkRight = -1;
    g.inkTop = 0;
    g.inkBottom = -1;
    const int bytes = (g.width + 7) / 8;  // the pixels' bytes; any further ones are padding
    for (int r = 0; r < g.rows; ++r) {
        const std::uint8_t* row = g.bits.data() + static_cast<std::size_t>(r) * g.pitch;
        int first = 0;
        while (first < bytes && row[first] == 0) ++first;
        if (first == bytes) continue;
        int last = bytes - 1;
        while (row[last] == 0) --last;
        g.inkLeft = std::min(g.inkLeft, 8 * first + std::countl_zero(row[first]));
        g.inkRight = std::max(g.inkRight, 8 * last + 7 - std::countr_zero(row[last]));
        if (g.inkBottom < 0) g.inkTop = r;
        g.inkBottom = r;
    }
}

// Pixels c0 to c0 + n - 1 of a bitmap row `width` pixels wide, packed
// into out (bit 7 first, (n + 7) / 8 bytes, zero on entry).
void PackRow(unsigned char mode, const unsigned char* row, int width, int c0, int n, std::uint8_t* out)
{
    const int bytes = (n + 7) / 8;
    switch (mode) {
    case FT_PIXEL_MODE_MONO: {
        const unsigned char* from = row + (c0 >> 3);
        const int shift = c0 & 7;
        if (shift == 0) {
            std::memcpy(out, from, static_cast<std::size_t>(bytes));
        } else {
            // The row's bytes end with the byte of its last pixel.
            const int have = (width + 7) / 8 - (c0 >> 3);
            for (int i = 0; i < bytes; ++i)
                out[i] = static_cast<std::uint8_t>(from[i] << shift | (i + 1 < have ? from[i + 1] >> (8 - shift) : 0));
        }
        if (n % 8 != 0) out[bytes - 1] &= static_cast<std::uint8_t>(0xFF00u >> (n % 8));
        return;
    }
    case FT_PIXEL_MODE_GRAY2:
        for (int i = 0; i < n; ++i) {
            const int c = c0 + i;
            if (((row[c >> 2] >> (6 - 2 * (c & 3))) & 3) >= 2)
                out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
        }
        return;
    case FT_PIXEL_MODE_GRAY4:
        for (int i = 0; i < n; ++i) {
            const int c = c0 + i;
            if (((row[c >> 1] >> (4 - 4 * (c & 1))) & 15) >= 8)
                out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
        }
        return;
    case FT_PIXEL_MODE_GRAY:
        for (int i = 0; i < n; ++i)
            if (row[c0 + i] >= 128) out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
        return;
    case FT_PIXEL_MODE_BGRA:
        for (int i = 0; i < n; ++i)
            if (row[4 * static_cast<std::size_t>(c0 + i) + 3] >= 128)
                out[i >> 3] |= static_cast<std::uint8_t>(0x80u >> (i & 7));
        return;
    default: return;  // no other depth comes from a glyph load
    }
}

// Copies the slot's bitmap (or its part inside `window`) into g, packed
// one bit a pixel, with one rule for ink at every depth: a pixel is ink when
// its coverage is at least half of full, that is a level of at least
// 2^(bits - 1) (1 of 1, 2 of 3, 8 of 15, 128 of 255, for colour glyphs
// an alpha of 128). A glyph without pixel data is blank.
void CopyBitmap(const FT_Bitmap& bm, int left, int top, const CellBox* window, int ascent, Glyph& g)
{
    int c0 = 0, r0 = 0;
    int c1 = static_cast<int>(bm.width), r1 = static_cast<int>(bm.rows);
    if (window) {
        // The window is in cell coordinates: column `left` and row
        // ascent - top of the cell are the bitmap's first.
        c0 = std::max(c0, window->left - left);
        c1 = std::min(c1, window->right - left);
        r0 = std::max(r0, window->top - (ascent - top));
        r1 = std::min(r1, window->bottom - (ascent - top));
    }
    g.left = left + c0;
    g.top = top - r0;
    if (!bm.buffer || c1 <= c0 || r1 <= r0) return;
    g.width = c1 - c0;
    g.rows = r1 - r0;
    g.pitch = (g.width + 7) / 8;
    g.bits.assign(static_cast<std::size_t>(g.pitch) * g.rows, 0);
    const std::size_t pitch = static_cast<std::size_t>(bm.pitch < 0 ? -static_cast<long>(bm.pitch) : bm.pitch);
    for (int r = 0; r < g.rows; ++r) {
        const int full = r0 + r;
        const int sourceRow = bm.pitch < 0 ? static_cast<int>(bm.rows) - 1 - full : full;
        const unsigned char* row = bm.buffer + static_cast<std::size_t>(sourceRow) * pitch;
        std::uint8_t* out = g.bits.data() + static_cast<std::size_t>(r) * g.pitch;
        PackRow(bm.pixel_mode, row, static_cast<int>(bm.width), c0, g.width, out);
    }
    FindInk(g);
}

}  // namespace

// What FT_Render_Glyph does in monochrome mode, into the glyph's own
// pixels: the same rasteriser on the outline moved by the same whole
// pixels into a bitmap of the same box and pitch, so the same pixels,
// without a bitmap of FreeType's to allocate and copy.
void RenderPreset(FT_GlyphSlot slot, Glyph& g)
{
    const long left = slot->bitmap_left;
    const long top = slot->bitmap_top;
    const long width = slot->bitmap.width;
    const long rows = slot->bitmap.rows;
    // FT_Render_Glyph refuses a box beyond 16-bit coordinates, and so
    // draws nothing.
    if (left < -0x8000 || left + width > 0x7FFF || top > 0x7FFF || top - rows < -0x8000) return;
    g.left = static_cast<int>(left);
    g.top = static_cast<int>(top);
    if (width <= 0 || rows <= 0) return;
    g.width = static_cast<int>(width);
    g.rows = static_cast<int>(rows);
    g.pitch = static_cast<int>(((width + 15) >> 4) << 1);  // FreeType's pitch for a monochrome bitmap
    g.bits.assign(static_cast<std::size_t>(g.pitch) * g.rows, 0);
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.width = static_cast<unsigned>(width);
    target.rows = static_cast<unsigned>(rows);
    target.pitch = g.pitch;
    target.buffer = g.bits.data();
    target.pixel_mode = FT_PIXEL_MODE_MONO;
    target.num_grays = 2;
    FT_Outline_Translate(&slot->outline, -left * 64, (rows - top) * 64);
    if (FT_Outline_Get_Bitmap(slot->library, &slot->outline, &target) != 0) {
        g.width = g.rows = g.pitch = 0;
        g.bits.clear();
        return;
    }
    FindInk(g);
}

// Rasterises only the window of the outline: the outline moves by whole
// pixels so that the window's bottom-left corner is the origin, and the
// rasteriser drops whatever falls outside the window-sized bitmap.
bool RenderWindow(FT_GlyphSlot slot, const CellBox& window, int ascent, Glyph& g)
{
    const int width = window.right - window.left;
    const int rows = window.bottom - window.top;
    const int pitch = (width + 7) / 8;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(pitch) * rows, 0);
    FT_Bitmap target;
    FT_Bitmap_Init(&target);
    target.width = static_cast<unsigned>(width);
    target.rows = static_cast<unsigned>(rows);
    target.pitch = pitch;
    target.buffer = buffer.data();
    target.pixel_mode = FT_PIXEL_MODE_MONO;
    target.num_grays = 2;
    FT_Outline_Translate(&slot->outline, -static_cast<FT_Pos>(window.left) * 64,
                         -static_cast<FT_Pos>(ascent - window.bottom) * 64);
    FT_BBox moved;
    FT_Outline_Get_CBox(&slot->outline, &moved);
    const FT_Pos limit = FT_Pos{kMaxRasterPixels} * 64;
    if (moved.xMin < -limit || moved.yMin < -limit || moved.xMax > limit || moved.yMax > limit) return false;
    if (FT_Outline_Get_Bitmap(slot->library, &slot->outline, &target) != 0) return true;
    CopyBitmap(target, window.left, ascent - window.top, nullptr, ascent, g);
    return true;
}

void CopyPixels(FT_GlyphSlot slot, const CellBox* window, int ascent, Glyph& g)
{
    CopyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top, window, ascent, g);
}

}  // namespace fc::detail
