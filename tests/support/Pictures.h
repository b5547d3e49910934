// Picture files made at test time, in every format and depth the glyph
// pictures read: PNG written by libpng itself (a target using this links
// PkgConfig::LIBPNG), BMP and Netpbm written byte by byte here.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

namespace fc::test {

// ---- PNG ----

struct PngLayout {
    // The fields not taken here are set afterwards; `sample` must be set unless `headerOnly` is,
    // since calling an empty std::function throws.
    PngLayout(int w, int h, int type, int bits, bool interlace = false)
        : width(w), height(h), colourType(type), depth(bits), interlaced(interlace)
    {}
    int width = 0, height = 0;
    int colourType = PNG_COLOR_TYPE_GRAY;
    int depth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    // May be shorter than `palette`: PNG takes the colours without an entry as opaque.
    std::vector<png_byte> paletteAlpha;  // tRNS of a palette picture
    bool greyKey = false;  // tRNS of a grey picture: `key` is transparent
    int key = 0;
    bool headerOnly = false;  // the signature and IHDR, no pixels
    // Sample k of pixel (x, y), in the depth's range.
    std::function<int(int x, int y, int k)> sample;
};

// libpng hands over the file piece by piece; the io pointer is the string that MakePng gave to
// png_set_write_fn.
inline void PngAppend(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// The bytes are already in memory. A null flush function would let libpng fall back to its own,
// which takes the io pointer for a FILE*.
inline void PngFlush(png_structp) {}

inline std::string MakePng(const PngLayout& s)
{
    const int channels = s.colourType == PNG_COLOR_TYPE_GRAY         ? 1
                         : s.colourType == PNG_COLOR_TYPE_PALETTE    ? 1
                         : s.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : s.colourType == PNG_COLOR_TYPE_RGB        ? 3
                                                                     : 4;
    // Packed rows, samples big-endian as the file holds them.
    const std::size_t stride = (static_cast<std::size_t>(s.width) * channels * s.depth + 7) / 8;
    // Starts at zero because samples shallower than 16 bits are ORed in. A row is rounded up to
    // whole bytes: 3 grey pixels of 2 bits are 6 bits, so 1 byte.
    std::vector<png_byte> pixels(stride * static_cast<std::size_t>(s.height));
    // Points into `pixels`, which must not be resized before png_write_image has read the rows.
    std::vector<png_bytep> rows;
    if (!s.headerOnly) {
        for (int y = 0; y < s.height; ++y) {
            png_bytep row = pixels.data() + stride * static_cast<std::size_t>(y);
            rows.push_back(row);
            for (int x = 0; x < s.width; ++x)
                for (int k = 0; k < channels; ++k) {
                    const unsigned v = static_cast<unsigned>(s.sample(x, y, k));
                    const std::size_t bit = (static_cast<std::size_t>(x) * channels + k) * s.depth;
                    if (s.depth == 16) {
                        row[bit / 8] = static_cast<png_byte>(v >> 8);
                        row[bit / 8 + 1] = static_cast<png_byte>(v);
                    } else {
                        // The leftmost pixel takes the highest bits: at depth 2, grey pixel 1
                        // starts at bit 2 and shifts by 4, so sample 3 becomes 0x30. A sample
                        // beyond the depth's range would spill into its neighbour's bits.
                        row[bit / 8] |= static_cast<png_byte>(v << (8 - s.depth - bit % 8));
                    }
                }
        }
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, for instance on a depth the colour type does
    // not allow. The vectors and the string are made before this point, so the jump passes over
    // none of their destructors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(png, &out, PngAppend, PngFlush);
    // Has to come before the palette and the transparency, which libpng checks against the colour
    // type.
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.depth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, const_cast<png_colorp>(s.palette.data()), static_cast<int>(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(s.paletteAlpha.data()), static_cast<int>(s.paletteAlpha.size()),
                     nullptr);
    if (s.greyKey) {
        png_color_16 key{};
        // Compared with the samples as stored, so the key is in the picture's own depth, not
        // scaled to 8 bits.
        key.gray = static_cast<png_uint_16>(s.key);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    if (!s.headerOnly) {
        // Takes whole rows even for an interlaced picture: libpng picks out the pixels of each
        // Adam7 pass itself.
        png_write_image(png, rows.data());
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- BMP ----

inline void Le(std::string& out, std::uint32_t v, int bytes)
{
    // Lowest byte first: 300 in 2 bytes is 2C 01. `bytes` is at most 4, the width of `v`.
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

struct BmpSpec {
    BmpSpec(int w, int h, int pixelBits, int headerBytes = 40)
        : width(w), height(h), bits(pixelBits), header(headerBytes)
    {}
    int width = 0, height = 0;
    int bits = 24;
    int header = 40;  // 12, 40, 108 or 124 bytes
    std::uint32_t compression = 0;  // 0 plain, 3 bit fields
    // A 40-byte header is followed by these only when `compression` is 3; the longer headers have
    // them inside, whatever the compression.
    std::vector<std::uint32_t> masks;  // red, green, blue (and alpha in a 108- or 124-byte header)
    std::vector<std::uint32_t> palette;  // 0xRRGGBB
    bool topDown = false;
    // A palette index (1 to 8 bits), 0xRRGGBB (24), or the pixel as stored (16, 32).
    std::function<std::uint32_t(int x, int y)> pixel;
};

inline std::string MakeBmp(const BmpSpec& s)
{
    std::string info;
    if (s.header == 12) {
        Le(info, 12, 4), Le(info, static_cast<std::uint32_t>(s.width), 2),
            Le(info, static_cast<std::uint32_t>(s.height), 2);
        Le(info, 1, 2), Le(info, static_cast<std::uint32_t>(s.bits), 2);
    } else {
        Le(info, static_cast<std::uint32_t>(s.header), 4), Le(info, static_cast<std::uint32_t>(s.width), 4);
        // A negative height, stored as two's complement, tells the reader that the top row comes
        // first; the row loop below follows the same flag.
        Le(info, static_cast<std::uint32_t>(s.topDown ? -s.height : s.height), 4);
        Le(info, 1, 2), Le(info, static_cast<std::uint32_t>(s.bits), 2), Le(info, s.compression, 4);
        Le(info, 0, 4), Le(info, 2835, 4), Le(info, 2835, 4);
        Le(info, static_cast<std::uint32_t>(s.palette.size()), 4), Le(info, 0, 4);
        if (s.header > 40) {
            // Four mask fields are filled, zero where none is given, making 56 bytes; the resize
            // pads the rest of the header with zeros.
            for (int i = 0; i < 4; ++i)
                Le(info, i < static_cast<int>(s.masks.size()) ? s.masks[static_cast<std::size_t>(i)] : 0, 4);
            info.resize(static_cast<std::size_t>(s.header), '\0');
        } else if (s.compression == 3) {
            // Kept in `info`, so that the pixel offset worked out below counts them.
            for (const std::uint32_t m : s.masks) Le(info, m, 4);
        }
    }
    std::string palette;
    for (const std::uint32_t c : s.palette) {
        // Stored blue, green, red, with a fourth zero byte except after the 12-byte header, whose
        // entries are 3 bytes long.
        Le(palette, c & 0xFF, 1), Le(palette, (c >> 8) & 0xFF, 1), Le(palette, (c >> 16) & 0xFF, 1);
        if (s.header != 12) Le(palette, 0, 1);
    }
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, so 12 bytes with
    // 3 of padding.
    const std::size_t stride = (static_cast<std::size_t>(s.width) * s.bits + 31) / 32 * 4;
    std::string data;
    for (int row = 0; row < s.height; ++row) {
        // Bottom row first unless `topDown`: with height 4, row 0 of the file is y = 3.
        const int y = s.topDown ? row : s.height - 1 - row;
        std::string line(stride, '\0');
        for (int x = 0; x < s.width; ++x) {
            const std::uint32_t v = s.pixel(x, y);
            const std::size_t bit = static_cast<std::size_t>(x) * s.bits;
            if (s.bits <= 8) {
                line[bit / 8] =
                    static_cast<char>(static_cast<unsigned char>(line[bit / 8]) | (v << (8 - s.bits - bit % 8)));
            } else {
                std::string px;
                // Low byte first, so 0xRRGGBB at 24 bits lands as blue, green, red.
                Le(px, v, s.bits / 8);
                line.replace(bit / 8, px.size(), px);
            }
        }
        data += line;
    }
    // The file header takes 14 bytes: with a 40-byte header and 2 colours the pixels start at 14 +
    // 40 + 8 = 62.
    const std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + palette.size());
    std::string out = "BM";
    Le(out, static_cast<std::uint32_t>(offset + data.size()), 4), Le(out, 0, 4), Le(out, offset, 4);
    return out + info + palette + data;
}

// ---- Netpbm ----

// "P1".."P6" with width, height (and maxval), then the samples: text forms
// one number a sample, binary forms packed (PBM) or one or two bytes a
// sample, big-endian.
inline std::string MakePnm(char kind, int width, int height, int maxval,
                           const std::function<int(int x, int y, int k)>& sample)
{
    const bool bitmap = kind == '1' || kind == '4';
    const int samples = kind == '3' || kind == '6' ? 3 : 1;
    // The comment line makes a reader skip one before it finds the width.
    std::string out =
        std::string("P") + kind + "\n# made by a test\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    if (!bitmap) out += std::to_string(maxval) + "\n";
    for (int y = 0; y < height; ++y) {
        unsigned packed = 0;
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < samples; ++k) {
                const int v = sample(x, y, k);
                if (kind == '1' || kind == '2' || kind == '3') {
                    // Bitmap digits may stand together, being one character each; longer numbers
                    // need the space to stay apart.
                    out += std::to_string(v) + (kind == '1' ? "" : " ");
                } else if (kind == '4') {
                    packed |= static_cast<unsigned>(v) << (7 - x % 8);
                    // A byte goes out after 8 pixels and at the row's end, so a row 10 wide takes
                    // 2 bytes, the last 6 bits zero. Clearing `packed` keeps old bits out of the
                    // next byte.
                    if (x % 8 == 7 || x == width - 1) out += static_cast<char>(packed), packed = 0;
                } else if (maxval > 255) {
                    out += static_cast<char>(v >> 8), out += static_cast<char>(v & 0xFF);
                } else {
                    out += static_cast<char>(v);
                }
            }
        }
        // Only the text forms: in a binary one the newline would be read as a sample.
        if (kind == '1' || kind == '2' || kind == '3') out += "\n";
    }
    return out;
}

}  // namespace fc::test
