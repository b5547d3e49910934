// PNG pictures through libpng, from memory. Where the build loads libpng
// lazily (FC_PNG_SONAME) it is mapped when the first PNG picture is read;
// the page's build reads no PNG (FC_PICTURE_WITHOUT_PNG) and says so.
#include "core/GlyphPicture.h"

#include "core/font/Basics.h"

#ifndef FC_PICTURE_WITHOUT_PNG
#ifdef FC_PNG_SONAME
#include "core/font/LazyLibrary.h"
#endif

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <vector>
#endif

namespace fc::detail {

#ifdef FC_PICTURE_WITHOUT_PNG

InkPicture DecodePng(std::string_view, const std::string& name)
{
    throw Error("Picture " + Quoted(name) + " is a PNG, which this build does not read; save it as BMP or PBM");
}

#else

namespace {

// The one list of libpng functions this file may call. It is expanded three times: into the
// members of LibPng, into the look-ups by name, and into the list of addresses. The address list
// fills the struct by position, which holds because both come from this order. A further libpng
// call needs its name added here first, or `lib.` has no such member.
#define FC_PNG_READ_FUNCTIONS(X)                                                                                       \
    X(png_create_read_struct)                                                                                          \
    X(png_create_info_struct)                                                                                          \
    X(png_destroy_read_struct)                                                                                         \
    X(png_set_read_fn)                                                                                                 \
    X(png_get_io_ptr)                                                                                                  \
    X(png_get_error_ptr)                                                                                               \
    X(png_error)                                                                                                       \
    X(png_set_user_limits)                                                                                             \
    X(png_read_info)                                                                                                   \
    X(png_get_IHDR)                                                                                                    \
    X(png_set_expand)                                                                                                  \
    X(png_set_strip_16)                                                                                                \
    X(png_set_gray_to_rgb)                                                                                             \
    X(png_set_add_alpha)                                                                                               \
    X(png_set_interlace_handling)                                                                                      \
    X(png_read_update_info)                                                                                            \
    X(png_get_rowbytes)                                                                                                \
    X(png_read_image)                                                                                                  \
    X(png_read_end)

struct LibPng {
// The pointer's type comes from png.h's own declaration. decltype does not evaluate its operand,
// so this alone makes no link-time reference to libpng.
#define FC_MEMBER(function) decltype(&::function) function;
    FC_PNG_READ_FUNCTIONS(FC_MEMBER)
#undef FC_MEMBER
};

// The function table, built on the first call and shared from then on. DecodePng calls this before
// Decode starts, so the callbacks below find the table ready and never build it in the middle of a
// libpng call.
const LibPng& Png()
{
#ifdef FC_PNG_SONAME
    static const LibPng functions = [] {
        // Static, so the library object lasts as long as the pointers taken from it.
        static const LazyLibrary library(FC_PNG_SONAME);
        LibPng table;
#define FC_LOOK_UP(function) table.function = library.Function<decltype(&::function)>(#function);
        FC_PNG_READ_FUNCTIONS(FC_LOOK_UP)
#undef FC_LOOK_UP
        return table;
    }();
#else
#define FC_ADDRESS(function) &::function,
    static const LibPng functions{FC_PNG_READ_FUNCTIONS(FC_ADDRESS)};
#undef FC_ADDRESS
#endif
    return functions;
}

// Everything that outlives a longjmp stays here, in the caller's frame.
struct Reading {
    // Set by DecodePng before Decode runs; Decode dereferences it without a check.
    const LibPng* lib = nullptr;
    std::string_view bytes;
    // The next byte to hand out. It never passes bytes.size(), so the subtraction in ReadBytes
    // cannot wrap.
    std::size_t at = 0;
    // Good only while Decode's frame is live, since Fail jumps back into it.
    std::jmp_buf jump;
    // Stays empty when libpng gave no reason; DecodePng then leaves the reason off its error.
    char message[200] = {};
    png_uint_32 width = 0, height = 0;
    bool tooLarge = false;
    std::vector<png_byte> pixels;  // RGBA rows
    // Pointers into `pixels`, one a row, so `pixels` must not be resized once they are set.
    std::vector<png_bytep> rows;
};

// libpng's read callback: it must deliver exactly `length` bytes or not return. A short remainder
// goes to png_error, which ends in Fail's longjmp, so the copy below runs only when all the bytes
// are there.
void ReadBytes(png_structp png, png_bytep data, png_size_t length)
{
    Reading& r = *static_cast<Reading*>(Png().png_get_io_ptr(png));
    if (r.bytes.size() - r.at < length) Png().png_error(png, "the file is cut short");
    std::copy_n(r.bytes.data() + r.at, length, reinterpret_cast<char*>(data));
    r.at += length;
}

// libpng's error callback, which may not return. The text is copied first, cut to 199 characters,
// because it can sit in a stack frame the jump abandons; then control lands in Decode's setjmp
// branch, which frees the structs.
[[noreturn]] void Fail(png_structp png, png_const_charp message)
{
    Reading& r = *static_cast<Reading*>(Png().png_get_error_ptr(png));
    std::snprintf(r.message, sizeof r.message, "%s", message ? message : "");
    std::longjmp(r.jump, 1);
}

// Drops warnings; without a callback of its own, libpng would print them to stderr.
void Warn(png_structp, png_const_charp) {}

// libpng reports failure by longjmp: nothing with a destructor may live in
// this frame.
bool Decode(Reading& r)
{
    const LibPng& lib = *r.lib;
    png_structp png = lib.png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, Fail, Warn);
    if (!png) return false;
    png_infop info = lib.png_create_info_struct(png);
    // Reached twice: directly, where setjmp gives 0 and reading goes on, and again from Fail with
    // 1, which cleans up and returns false. No call that can end in Fail may come before it.
    if (!info || setjmp(r.jump)) {
        lib.png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    lib.png_set_read_fn(png, &r, ReadBytes);
    // Lifts libpng's own limits on the sides, so that an oversized picture gets as far as the
    // check below and is reported with its size.
    lib.png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    lib.png_read_info(png, info);
    int depth = 0, colour = 0, interlace = 0;
    lib.png_get_IHDR(png, info, &r.width, &r.height, &depth, &colour, &interlace, nullptr, nullptr);
    // 4096 x 1024 is exactly 4,194,304 pixels and passes; 4096 x 1025 does not.
    if (r.width > static_cast<png_uint_32>(kMaxPictureSide) || r.height > static_cast<png_uint_32>(kMaxPictureSide) ||
        static_cast<std::int64_t>(r.width) * r.height > kMaxPicturePixels) {
        r.tooLarge = true;
        lib.png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Every kind to 8-bit RGBA, as stored: no gamma, palette and low-depth
    // grey expanded, a tRNS chunk as alpha, 16-bit samples cut to their high byte.
    lib.png_set_expand(png);
    // These requests must all come before png_read_update_info, which works out the row layout
    // they lead to.
    lib.png_set_strip_16(png);
    lib.png_set_gray_to_rgb(png);
    // Gives alpha 255 to pictures that have none; those with alpha, stored or expanded from tRNS,
    // keep theirs.
    lib.png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run every pass of an interlaced file over the same rows.
    lib.png_set_interlace_handling(png);
    lib.png_read_update_info(png, info);
    // The buffer below allows four bytes a pixel, so a picture 10 wide must give rows of 40 bytes;
    // longer rows would be written past their end.
    if (lib.png_get_rowbytes(png, info) != static_cast<png_size_t>(r.width) * 4)
        lib.png_error(png, "unexpected row layout");
    r.pixels.resize(static_cast<std::size_t>(r.width) * r.height * 4);
    r.rows.resize(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y) r.rows[y] = r.pixels.data() + static_cast<std::size_t>(y) * r.width * 4;
    lib.png_read_image(png, r.rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still fails.
    lib.png_read_end(png, nullptr);
    lib.png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

InkPicture DecodePng(std::string_view bytes, const std::string& name)
{
    // The size, from the first chunk (IHDR), before libpng allocates for it.
    const auto be32 = [&](std::size_t at) {
        png_uint_32 v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<png_byte>(bytes[at + i]);
        return v;
    };
    // Eight bytes of signature and four of chunk length put the name at 12, the width at 16 and
    // the height at 20, hence the 24 bytes needed. Data that does not fit this goes on to libpng
    // to be refused there.
    if (bytes.size() >= 24 && bytes.substr(12, 4) == "IHDR") {
        const png_uint_32 width = be32(16), height = be32(20);
        if (width > static_cast<png_uint_32>(kMaxPictureSide) || height > static_cast<png_uint_32>(kMaxPictureSide) ||
            static_cast<std::int64_t>(width) * height > kMaxPicturePixels)
            throw Error("Picture " + Quoted(name) + " is " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels, larger than a glyph picture may be (at most " + std::to_string(kMaxPictureSide) +
                        " pixels a side and " + std::to_string(kMaxPicturePixels) + " in all)");
    }
    // Lives here and not in Decode, so its vectors are destroyed normally even after a longjmp.
    Reading r;
    r.lib = &Png();
    r.bytes = bytes;
    if (!Decode(r)) {
        if (r.tooLarge)
            throw Error("Picture " + Quoted(name) + " is " + std::to_string(r.width) + " x " +
                        std::to_string(r.height) + " pixels, larger than a glyph picture may be (at most " +
                        std::to_string(kMaxPictureSide) + " pixels a side and " + std::to_string(kMaxPicturePixels) +
                        " in all)");
        throw Error("Picture " + Quoted(name) + " is no PNG that can be read" +
                    (r.message[0] ? std::string(": ") + r.message : std::string()));
    }
    InkPicture out;
    out.width = static_cast<int>(r.width);
    out.height = static_cast<int>(r.height);
    out.ink.resize(static_cast<std::size_t>(out.width) * out.height);
    for (std::size_t i = 0; i < out.ink.size(); ++i) {
        const png_byte* p = r.pixels.data() + i * 4;
        // An opaque grey of 127 is ink and 128 is not; black with alpha 127 is not ink either.
        out.ink[i] = IsInk(p[0], p[1], p[2], p[3]) ? 1 : 0;
    }
    return out;
}

#endif

}  // namespace fc::detail
