// PNG encoding through libpng, into memory: the caller decides where the
// bytes go (a file replaced only when they are complete).
#include "preview/Picture.h"

#include "core/Text.h"
#ifdef FC_PNG_SONAME
#include "core/font/LazyLibrary.h"
#endif

#include <csetjmp>
#include <png.h>

namespace fc {
namespace {

// The libpng functions this file calls, through one table: where the build
// loads libpng lazily (FC_PNG_SONAME, its soname) the table is filled when
// the first picture is encoded, so that a conversion without a picture never
// maps libpng for it; elsewhere it holds the directly linked functions.
#define FC_PNG_FUNCTIONS(X)                                                                                            \
    X(png_create_write_struct)                                                                                         \
    X(png_create_info_struct)                                                                                          \
    X(png_destroy_write_struct)                                                                                        \
    X(png_set_longjmp_fn)                                                                                              \
    X(png_set_write_fn)                                                                                                \
    X(png_get_io_ptr)                                                                                                  \
    X(png_set_IHDR)                                                                                                    \
    X(png_write_info)                                                                                                  \
    X(png_write_image)                                                                                                 \
    X(png_write_end)

struct LibPng {
#define FC_MEMBER(function) decltype(&::function) function;
    FC_PNG_FUNCTIONS(FC_MEMBER)
#undef FC_MEMBER
};

const LibPng& Png()
{
#ifdef FC_PNG_SONAME
    static const LibPng functions = [] {
        static const detail::LazyLibrary library(FC_PNG_SONAME);
        LibPng table;
#define FC_LOOK_UP(function) table.function = library.Function<decltype(&::function)>(#function);
        FC_PNG_FUNCTIONS(FC_LOOK_UP)
#undef FC_LOOK_UP
        return table;
    }();
#else
#define FC_ADDRESS(function) &::function,
    static const LibPng functions{FC_PNG_FUNCTIONS(FC_ADDRESS)};
#undef FC_ADDRESS
#endif
    return functions;
}

void Append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(Png().png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

// libpng reports failure by longjmp: nothing with a destructor may live in
// this frame between setjmp and the end.
bool Encode(const LibPng& lib, const Picture& picture, std::string* out, png_bytepp rows)
{
    png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = lib.png_create_info_struct(png);
    // png_jmpbuf(png), spelled out: its macro calls png_set_longjmp_fn by name.
    if (!info || setjmp(*lib.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
        lib.png_destroy_write_struct(&png, &info);
        return false;
    }
    lib.png_set_write_fn(png, out, Append, Flush);
    lib.png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    lib.png_write_info(png, info);
    lib.png_write_image(png, rows);
    lib.png_write_end(png, info);
    lib.png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string EncodePng(const Picture& picture)
{
    static_assert(sizeof(Rgb) == 3, "pixels are packed RGB rows");
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        rows[static_cast<std::size_t>(y)] = reinterpret_cast<png_bytep>(
            const_cast<Rgb*>(picture.pixels.data() + static_cast<std::size_t>(y) * picture.width));
    std::string out;
    if (picture.width < 1 || picture.height < 1 || !Encode(Png(), picture, &out, rows.data()))
        throw Error("Cannot encode the picture as PNG");
    return out;
}

}  // namespace fc
