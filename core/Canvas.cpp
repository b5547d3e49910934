// The parts of the canvas that need no font library: styles, the em size
// and the bitmap.
#include "core/Canvas.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace fc {

// Matches the exact, case-sensitive spellings that StyleName returns; for other text it returns
// false and leaves style untouched.
bool StyleFromName(std::string_view name, FontStyle& style)
{
    if (name == "Regular") style = FontStyle::Regular;
    else if (name == "Italic") style = FontStyle::Italic;
    else if (name == "Bold") style = FontStyle::Bold;
    else if (name == "Bold Italic") style = FontStyle::BoldItalic;
    else return false;
    return true;
}

std::string StyleName(FontStyle style)
{
    switch (style) {
    case FontStyle::Regular: return "Regular";
    case FontStyle::Italic: return "Italic";
    case FontStyle::Bold: return "Bold";
    case FontStyle::BoldItalic: return "Bold Italic";
    }
    return "Regular";
}

// Differs from StyleName in two cases: Regular gives an empty string and BoldItalic has no space.
std::string StyleWord(FontStyle style)
{
    switch (style) {
    case FontStyle::Regular: return "";
    case FontStyle::Italic: return "Italic";
    case FontStyle::Bold: return "Bold";
    case FontStyle::BoldItalic: return "BoldItalic";
    }
    return "";
}

int PixelsPerEm(int points, int dpi)
{
    // Widened before multiplying, so two large ints cannot overflow. 10 points at 96 dpi give 960,
    // and (960 + 36) / 72 is 13; 9 points at 100 dpi are exactly 12.5 and give 13.
    const std::int64_t product = static_cast<std::int64_t>(points) * dpi;
    // MulDiv rounds half away from zero.
    const std::int64_t ppem = product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72);
    return static_cast<int>(std::clamp<std::int64_t>(ppem, INT32_MIN, INT32_MAX));
}

// Negative sizes become zero. The old contents are cleared, not carried over, and the ink box
// starts again with them.
void GlyphBitmap::SetSize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
    ResetInkBox();
}

void GlyphBitmap::InkRow(int x, int y, const std::uint8_t* mask, int n)
{
    if (y < 0 || y >= height_) return;
    // Clips in mask indices: with x = -3, n = 8 and a width of 10, indices 3 to 7 remain and land
    // in columns 0 to 4.
    const int begin = std::max(0, -x);
    const int end = std::min(n, width_ - x);
    if (begin >= end) return;
    int first = begin;
    while (first < end && !mask[first]) ++first;
    // A blank row must not widen the ink box; past this point the backward scan is sure to stop at
    // ink.
    if (first == end) return;
    int last = end - 1;
    while (!mask[last]) --last;
    OrSpan(x, y, mask, first, last);
}

// The caller vouches that mask[first] and mask[last] are ink, since an unclipped span goes into
// the box unexamined.
void GlyphBitmap::InkSpan(int x, int y, const std::uint8_t* mask, int first, int last)
{
    if (y < 0 || y >= height_ || first > last) return;
    if (x + first < 0 || x + last >= width_) {  // clipped: the ends are not known to be ink
        InkRow(x, y, mask, last + 1);
        return;
    }
    OrSpan(x, y, mask, first, last);
}

// Does no clipping: the span must already lie inside the bitmap. In box-only mode the pixels stay
// untouched but the box still grows.
void GlyphBitmap::OrSpan(int x, int y, const std::uint8_t* mask, int first, int last)
{
    if (!boxOnly_) {
        std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_ + x;
        int i = first;
        // Eight pixels a step: a long span (a huge glyph) costs an eighth.
        for (; i + 8 <= last + 1; i += 8) {
            // memcpy allows unaligned addresses, and a bytewise OR gives the same result in either
            // byte order.
            std::uint64_t a, b;
            std::memcpy(&a, row + i, 8);
            std::memcpy(&b, mask + i, 8);
            a |= b;
            std::memcpy(row + i, &a, 8);
        }
        for (; i <= last; ++i) row[i] |= mask[i];
    }
    inkLeft_ = std::min(inkLeft_, x + first);
    inkRight_ = std::max(inkRight_, x + last);
    inkTop_ = std::min(inkTop_, y);
    inkBottom_ = std::max(inkBottom_, y);
}

void GlyphBitmap::SetBoxOnly(bool on)
{
    // Must run before the flag changes: with boxOnly_ already on, it would skip the pixels yet
    // forget the box that locates them.
    FillWhite();
    boxOnly_ = on;
}

// Clears just the ink box, so the cost follows the glyph drawn and not the bitmap's size.
void GlyphBitmap::FillWhite()
{
    for (int y = inkTop_; !boxOnly_ && y <= inkBottom_; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + inkLeft_, inkRight_ - inkLeft_ + 1,
                    std::uint8_t{0});
    ResetInkBox();
}

} // namespace fc
