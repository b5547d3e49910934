// The glyph bitmap the fonts draw into: one bit a pixel in packed rows and
// the box of the ink drawn since the last fill.
#include "core/font/Font.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace fc {

namespace {

// The pixels i to i + 7 of a packed run, bit 7 first; the caller masks the
// bits at or past the run's end. Pixel i lies inside the run.
std::uint8_t PackedEight(const std::uint8_t* bits, int n, int i)
{
    const int q = i >> 3;
    const int r = i & 7;
    if (r == 0) return bits[q];
    unsigned v = static_cast<unsigned>(bits[q]) << r;
    if ((q + 1) * 8 < n) v |= static_cast<unsigned>(bits[q + 1]) >> (8 - r);
    return static_cast<std::uint8_t>(v);
}

// The pixels i to i + 7 of a run given one byte a pixel, as packed bits.
std::uint8_t MaskEight(const std::uint8_t* mask, int n, int i)
{
    unsigned v = 0;
    const int m = std::min(8, n - i);
    for (int k = 0; k < m; ++k)
        if (mask[i + k]) v |= 0x80u >> k;
    return static_cast<std::uint8_t>(v);
}

// The part [begin, end) of a run of n pixels from column x that lies on the
// bitmap; begin >= end when none does.
void Clip(int width, int x, int n, int& begin, int& end)
{
    begin = static_cast<int>(std::clamp<long long>(-static_cast<long long>(x), 0, n));
    end = static_cast<int>(std::clamp<long long>(static_cast<long long>(width) - x, 0, n));
}

}  // namespace

void GlyphBitmap::SetSize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    stride_ = (width_ + 7) / 8;
    bits_.assign(static_cast<std::size_t>(stride_) * height_, 0);
    ResetInkBox();
}

// The pixels [begin, end) of a run whose pixel 0 lands on column x of row y,
// clipped to the bitmap by the caller; eight(i) gives pixels i to i + 7.
template <typename Eight>
void GlyphBitmap::InkRun(int x, int y, int begin, int end, Eight eight)
{
    std::uint8_t* row = boxOnly_ ? nullptr : bits_.data() + static_cast<std::size_t>(y) * stride_;
    int first = -1;
    int last = -1;
    for (int i = begin; i < end; i += 8) {
        auto b = static_cast<std::uint8_t>(eight(i));
        if (end - i < 8) b = static_cast<std::uint8_t>(b & (0xFF00u >> (end - i)));
        if (b == 0) continue;
        if (first < 0) first = i + std::countl_zero(b);
        last = i + 7 - std::countr_zero(b);
        if (row) {
            const int p = x + i;  // where bit 7 of b lands
            const int shift = p & 7;
            row[p >> 3] |= static_cast<std::uint8_t>(b >> shift);
            // The bits pushed into the next byte are pixels of the run, so
            // inside the row, whenever there are any.
            const auto spill = static_cast<std::uint8_t>(b << (8 - shift));
            if (shift != 0 && spill != 0) row[(p >> 3) + 1] |= spill;
        }
    }
    if (first >= 0) GrowInkBox(x + first, x + last, y);
}

void GlyphBitmap::InkBits(int x, int y, const std::uint8_t* bits, int n)
{
    if (y < 0 || y >= height_ || n <= 0) return;
    int begin, end;
    Clip(width_, x, n, begin, end);
    if (begin >= end) return;
    if ((begin & 7) == 0)
        InkRun(x, y, begin, end, [bits](int i) { return bits[i >> 3]; });
    else
        InkRun(x, y, begin, end, [bits, n](int i) { return PackedEight(bits, n, i); });
}

void GlyphBitmap::InkBlock(int x, int y, const std::uint8_t* bits, int pitch, int width, int rows)
{
    if (width <= 0 || rows <= 0) return;
    const auto r0 = static_cast<int>(std::clamp<long long>(-static_cast<long long>(y), 0, rows));
    const auto r1 = static_cast<int>(std::clamp<long long>(static_cast<long long>(height_) - y, 0, rows));
    if (r0 >= r1) return;
    if (x < 0 || static_cast<long long>(x) + width > width_) {
        // Cut at the left or right edge: the runs clip themselves.
        for (int r = r0; r < r1; ++r) InkBits(x, y + r, bits + static_cast<std::ptrdiff_t>(r) * pitch, width);
        return;
    }
    // Whole rows fit: each source byte lands on one or two bitmap bytes.
    const int bytes = (width + 7) / 8;
    const int shift = x & 7;
    int left = width, right = -1, top = -1, bottom = -1;
    if (shift + width <= 64) {
        // A row and its shift fit one 64-bit word, pixel 0 in the top bit:
        // the first and last inked columns are its leading and trailing
        // zeros, and it lands on the bitmap in one shift.
        const std::uint64_t mask = ~std::uint64_t{0} << (64 - width);
        const int landing = (shift + width + 7) / 8;  // bitmap bytes the row reaches
        for (int r = r0; r < r1; ++r) {
            const std::uint8_t* src = bits + static_cast<std::ptrdiff_t>(r) * pitch;
            std::uint64_t v = 0;
            for (int k = 0; k < bytes; ++k) v |= static_cast<std::uint64_t>(src[k]) << (56 - 8 * k);
            v &= mask;
            if (v == 0) continue;
            left = std::min(left, std::countl_zero(v));
            right = std::max(right, 63 - std::countr_zero(v));
            if (top < 0) top = r;
            bottom = r;
            if (boxOnly_) continue;
            v >>= shift;
            std::uint8_t* dst = bits_.data() + static_cast<std::size_t>(y + r) * stride_ + (x >> 3);
            for (int k = 0; k < landing; ++k) dst[k] |= static_cast<std::uint8_t>(v >> (56 - 8 * k));
        }
    } else {
        const auto lastMask = static_cast<std::uint8_t>(0xFF00u >> (width - 8 * (bytes - 1)));
        for (int r = r0; r < r1; ++r) {
            const std::uint8_t* src = bits + static_cast<std::ptrdiff_t>(r) * pitch;
            const auto at = [src, bytes, lastMask](int k) {
                return k + 1 < bytes ? src[k] : static_cast<std::uint8_t>(src[k] & lastMask);
            };
            int first = 0;
            while (first < bytes && at(first) == 0) ++first;
            if (first == bytes) continue;
            int last = bytes - 1;
            while (at(last) == 0) --last;
            left = std::min(left, 8 * first + std::countl_zero(at(first)));
            right = std::max(right, 8 * last + 7 - std::countr_zero(at(last)));
            if (top < 0) top = r;
            bottom = r;
            if (boxOnly_) continue;
            std::uint8_t* dst = bits_.data() + static_cast<std::size_t>(y + r) * stride_ + (x >> 3);
            if (shift == 0) {
                for (int k = first; k <= last; ++k) dst[k] |= at(k);
            } else {
                // The bits pushed past the last byte are pixels inside the row.
                unsigned carry = 0;
                for (int k = first; k <= last; ++k) {
                    const unsigned b = at(k);
                    dst[k] |= static_cast<std::uint8_t>(carry | b >> shift);
                    carry = (b << (8 - shift)) & 0xFFu;
                }
                if (carry != 0) dst[last + 1] |= static_cast<std::uint8_t>(carry);
            }
        }
    }
    if (top < 0) return;
    GrowInkBox(x + left, x + right, y + top);
    GrowInkBox(x + left, x + right, y + bottom);
}

void GlyphBitmap::InkRow(int x, int y, const std::uint8_t* mask, int n)
{
    if (y < 0 || y >= height_ || n <= 0) return;
    int begin, end;
    Clip(width_, x, n, begin, end);
    if (begin >= end) return;
    InkRun(x, y, begin, end, [mask, end](int i) { return MaskEight(mask, end, i); });
}

void GlyphBitmap::InkSpan(int x, int y, const std::uint8_t* mask, int first, int last)
{
    if (first > last) return;
    InkRow(x + first, y, mask + first, last - first + 1);
}

bool GlyphBitmap::InkBoxOnly(int left, int top, int right, int bottom)
{
    if (!boxOnly_ || left > right || top > bottom || left < 0 || top < 0 || right >= width_ || bottom >= height_)
        return false;
    GrowInkBox(left, right, top);
    GrowInkBox(left, right, bottom);
    return true;
}

void GlyphBitmap::ReadRow(int y, std::uint8_t* out, int n) const
{
    const std::uint8_t* row = RowBits(y);
    const int inside = std::clamp(n, 0, width_);
    for (int x = 0; x < inside; ++x) out[x] = static_cast<std::uint8_t>((row[x >> 3] >> (7 - (x & 7))) & 1);
    if (n > inside) std::memset(out + inside, 0, static_cast<std::size_t>(n - inside));
}

void GlyphBitmap::SetBoxOnly(bool on)
{
    FillWhite();
    boxOnly_ = on;
}

void GlyphBitmap::FillWhite()
{
    // The inked rows follow one another: one clear reaches all of them.
    if (!boxOnly_ && inkTop_ <= inkBottom_)
        std::memset(bits_.data() + static_cast<std::size_t>(inkTop_) * stride_, 0,
                    static_cast<std::size_t>(inkBottom_ - inkTop_ + 1) * stride_);
    ResetInkBox();
}

}  // namespace fc
