// The glyph bitmap the fonts draw into: one byte a pixel and the box of the
// ink drawn since the last fill.
#include "core/font/Font.h"

#include <algorithm>
#include <cstring>

namespace fc {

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
    const int begin = std::max(0, -x);
    const int end = std::min(n, width_ - x);
    if (begin >= end) return;
    int first = begin;
    while (first < end && !mask[first]) ++first;
    if (first == end) return;
    int last = end - 1;
    while (!mask[last]) --last;
    OrSpan(x, y, mask, first, last);
}

void GlyphBitmap::InkSpan(int x, int y, const std::uint8_t* mask, int first, int last)
{
    if (y < 0 || y >= height_ || first > last) return;
    if (x + first < 0 || x + last >= width_) {  // clipped: the ends are not known to be ink
        InkRow(x, y, mask, last + 1);
        return;
    }
    OrSpan(x, y, mask, first, last);
}

void GlyphBitmap::OrSpan(int x, int y, const std::uint8_t* mask, int first, int last)
{
    if (!boxOnly_) {
        std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_ + x;
        int i = first;
        // Eight pixels a step: a long span (a huge glyph) costs an eighth.
        for (; i + 8 <= last + 1; i += 8) {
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
    FillWhite();
    boxOnly_ = on;
}

void GlyphBitmap::FillWhite()
{
    for (int y = inkTop_; !boxOnly_ && y <= inkBottom_; ++y)
        std::fill_n(pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_ + inkLeft_, inkRight_ - inkLeft_ + 1,
                    std::uint8_t{0});
    ResetInkBox();
}

} // namespace fc
