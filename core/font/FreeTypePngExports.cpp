// The libpng functions a FreeType linked into the program calls by name,
// each passed on to libpng loaded when it is first needed (FreeTypePng.h).
// Only the programs that carry FreeType are built with this file
// (fc_link_freetype): in any other these names are libpng's own.
#include "core/font/FreeTypePng.h"

#include <cstdlib>

namespace {

using fc::detail::FreeTypePng;

// Every call after png_create_read_struct has a read struct, so libpng is loaded.
const FreeTypePng& Png()
{
    const FreeTypePng* png = fc::detail::LoadFreeTypePng();
    if (!png) std::abort();
    return *png;
}

}  // namespace

// The first call of every PNG glyph: without libpng no read struct, which
// FreeType takes as a glyph it cannot load. A colour font fails to open
// before then (FreeTypeFace.cpp), with the loader's message.
png_structp png_create_read_struct(png_const_charp version, png_voidp errorPtr, png_error_ptr errorFn,
                                   png_error_ptr warnFn)
{
    const FreeTypePng* png = fc::detail::LoadFreeTypePng();
    return png ? png->png_create_read_struct(version, errorPtr, errorFn, warnFn) : nullptr;
}

png_infop png_create_info_struct(png_const_structrp p)
{
    return Png().png_create_info_struct(p);
}

void png_destroy_read_struct(png_structpp p, png_infopp info, png_infopp endInfo)
{
    Png().png_destroy_read_struct(p, info, endInfo);
}

void png_error(png_const_structrp p, png_const_charp message)
{
    Png().png_error(p, message);
    std::abort();  // libpng's png_error returns only by longjmp
}

png_uint_32 png_get_IHDR(png_const_structrp p, png_const_inforp info, png_uint_32* width, png_uint_32* height,
                         int* bitDepth, int* colorType, int* interlace, int* compression, int* filter)
{
    return Png().png_get_IHDR(p, info, width, height, bitDepth, colorType, interlace, compression, filter);
}

png_voidp png_get_error_ptr(png_const_structrp p)
{
    return Png().png_get_error_ptr(p);
}

png_voidp png_get_io_ptr(png_const_structrp p)
{
    return Png().png_get_io_ptr(p);
}

png_uint_32 png_get_valid(png_const_structrp p, png_const_inforp info, png_uint_32 flag)
{
    return Png().png_get_valid(p, info, flag);
}

void png_read_end(png_structrp p, png_inforp info)
{
    Png().png_read_end(p, info);
}

void png_read_image(png_structrp p, png_bytepp image)
{
    Png().png_read_image(p, image);
}

void png_read_info(png_structrp p, png_inforp info)
{
    Png().png_read_info(p, info);
}

void png_read_update_info(png_structrp p, png_inforp info)
{
    Png().png_read_update_info(p, info);
}

void png_set_expand_gray_1_2_4_to_8(png_structrp p)
{
    Png().png_set_expand_gray_1_2_4_to_8(p);
}

void png_set_filler(png_structrp p, png_uint_32 filler, int flags)
{
    Png().png_set_filler(p, filler, flags);
}

void png_set_gray_to_rgb(png_structrp p)
{
    Png().png_set_gray_to_rgb(p);
}

int png_set_interlace_handling(png_structrp p)
{
    return Png().png_set_interlace_handling(p);
}

jmp_buf* png_set_longjmp_fn(png_structrp p, png_longjmp_ptr longjmpFn, size_t size)
{
    return Png().png_set_longjmp_fn(p, longjmpFn, size);
}

void png_set_packing(png_structrp p)
{
    Png().png_set_packing(p);
}

void png_set_palette_to_rgb(png_structrp p)
{
    Png().png_set_palette_to_rgb(p);
}

void png_set_read_fn(png_structrp p, png_voidp io, png_rw_ptr readFn)
{
    Png().png_set_read_fn(p, io, readFn);
}

void png_set_read_user_transform_fn(png_structrp p, png_user_transform_ptr fn)
{
    Png().png_set_read_user_transform_fn(p, fn);
}

void png_set_strip_16(png_structrp p)
{
    Png().png_set_strip_16(p);
}

void png_set_tRNS_to_alpha(png_structrp p)
{
    Png().png_set_tRNS_to_alpha(p);
}
