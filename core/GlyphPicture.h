// Pictures drawn as glyphs: an icon made in a paint program (PNG, BMP, PBM
// or PGM) read into its ink, pixel for pixel, never scaled.
//
// The ink rule, for every format: each pixel is taken to 8-bit red, green,
// blue and alpha (opaque where the file has no alpha), its luminance is
// (299 R + 587 G + 114 B + 500) / 1000 in whole numbers (a grey pixel's
// luminance is its grey), and it is ink exactly when alpha >= 128 and
// luminance < 128: dark and opaque. Samples of other depths are taken to 8
// bits first: a 1-, 2- or 4-bit grey is stretched over 0 to 255 (2 bits
// give 0, 85, 170, 255); a 16-bit PNG sample keeps its high byte; a PGM
// sample v of maxval m becomes (255 v + m / 2) / m, and so does a BMP
// bit-field of m + 1 values. A PBM's 1 is black: ink.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

// The largest picture read: each side at most 4096 pixels and at most
// 4,194,304 pixels in all (a strip of 256 icons 64 pixels wide and 256
// high); the file at most 64 MB. A header that says more is refused before
// anything is allocated for it.
inline constexpr int kMaxPictureSide = 4096;
inline constexpr std::int64_t kMaxPicturePixels = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxPictureFileBytes = 64u * 1024 * 1024;

// A picture's ink, one byte a pixel (1 ink, 0 not), row by row from the top.
struct InkPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink;
    bool Ink(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
    }
};

// Whether a path names a picture by its extension, in any case: .png,
// .bmp, .pbm, .pgm, .ppm or .pnm.
bool IsPictureName(std::string_view path);

// The ink of a picture's bytes, its format told by its first bytes (PNG's
// signature, "BM", or "P1", "P2", "P3", "P4", "P5", "P6"). `name` names it
// in every message. Throws Error for anything else, a file cut short, a
// depth or compression not read (BMP run lengths), a size over the bounds
// or a picture without a pixel.
InkPicture DecodeInkPicture(std::string_view bytes, const std::string& name);

// The picture file at `path`, read whole and decoded. Throws Error naming the file.
InkPicture ReadInkPicture(const std::string& path);

// The same pixels as text, one line a row ('#' ink, '.' not): for tests and
// the command line's display.
std::string InkPictureText(const InkPicture& picture);

namespace detail {
// libpng's reading, in a file of its own (the build may load libpng lazily,
// or, on the page, read no PNG at all). Throws Error naming `name`.
InkPicture DecodePng(std::string_view bytes, const std::string& name);
// The ink rule on 8-bit samples.
inline bool IsInk(int r, int g, int b, int a)
{
    return a >= 128 && (299 * r + 587 * g + 114 * b + 500) / 1000 < 128;
}
}  // namespace detail

}  // namespace fc
