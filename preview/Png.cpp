// PNG encoding through libpng, into memory: the caller decides where the
// bytes go (a file replaced only when they are complete).
#include "preview/Picture.h"

#include "core/Text.h"

#include <csetjmp>
#include <png.h>

namespace fc {
namespace {

void Append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

// libpng reports failure by longjmp: nothing with a destructor may live in
// this frame between setjmp and the end.
bool Encode(const Picture& picture, std::string* out, png_bytepp rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::string EncodePng(const Picture& picture)
{
    static_assert(sizeof(Rgb) == 3, "pixels are packed RGB rows");
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            reinterpret_cast<png_bytep>(const_cast<Rgb*>(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width));
    std::string out;
    if (picture.width < 1 || picture.height < 1 || !Encode(picture, &out, rows.data()))
        throw Error("Cannot encode the picture as PNG");
    return out;
}

} // namespace fc
