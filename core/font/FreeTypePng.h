// libpng for a FreeType linked into the program (FC_STATIC_FREETYPE, the
// command line): FreeType draws the PNG glyphs of colour fonts (CBDT, sbix)
// with it. Rather than map libpng, and the maths library it needs, at every
// start, the program loads it when it opens a colour font; the functions
// FreeType calls by name (FreeTypePngExports.cpp, in the programs that carry
// FreeType) go to it. Programs that load FreeType as a shared library load
// libpng with it, and the loading here finds it there.
#pragma once

#include <png.h>

#include <string>

namespace fc::detail {

// The libpng functions FreeType 2 calls.
#define FC_FREETYPE_PNG_FUNCTIONS(X)                                                                                   \
    X(png_create_read_struct)                                                                                          \
    X(png_create_info_struct)                                                                                          \
    X(png_destroy_read_struct)                                                                                         \
    X(png_error)                                                                                                       \
    X(png_get_IHDR)                                                                                                    \
    X(png_get_error_ptr)                                                                                               \
    X(png_get_io_ptr)                                                                                                  \
    X(png_get_valid)                                                                                                   \
    X(png_read_end)                                                                                                    \
    X(png_read_image)                                                                                                  \
    X(png_read_info)                                                                                                   \
    X(png_read_update_info)                                                                                            \
    X(png_set_expand_gray_1_2_4_to_8)                                                                                  \
    X(png_set_filler)                                                                                                  \
    X(png_set_gray_to_rgb)                                                                                             \
    X(png_set_interlace_handling)                                                                                      \
    X(png_set_longjmp_fn)                                                                                              \
    X(png_set_packing)                                                                                                 \
    X(png_set_palette_to_rgb)                                                                                          \
    X(png_set_read_fn)                                                                                                 \
    X(png_set_read_user_transform_fn)                                                                                  \
    X(png_set_strip_16)                                                                                                \
    X(png_set_tRNS_to_alpha)

struct FreeTypePng {
#define FC_MEMBER(function) decltype(&::function) function;
    FC_FREETYPE_PNG_FUNCTIONS(FC_MEMBER)
#undef FC_MEMBER
};

// The functions, libpng loaded at the first call; nullptr when it cannot be
// loaded, with the loader's message in `why`. Safe to call from any thread.
const FreeTypePng* LoadFreeTypePng(std::string* why = nullptr);

}  // namespace fc::detail
