// libFuzzer target for the BMP and Netpbm readers of glyph pictures. Any
// bytes: the reader either gives a picture inside the bounds, its ink one
// byte a pixel of 0 or 1, or refuses with an Error that names the file; it
// never crashes, reads past the bytes or throws anything else. PNG input
// goes to libpng, which has fuzzers of its own, and is passed over here.
#include "core/GlyphPicture.h"
#include "core/font/Basics.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "\x89PNG") return 0;
    try {
        const fc::InkPicture picture = fc::DecodeInkPicture(bytes, "fuzz.bmp");
        Require(picture.width >= 1 && picture.height >= 1);
        Require(picture.width <= fc::kMaxPictureSide && picture.height <= fc::kMaxPictureSide);
        Require(static_cast<std::int64_t>(picture.width) * picture.height <= fc::kMaxPicturePixels);
        Require(picture.ink.size() == static_cast<std::size_t>(picture.width) * picture.height);
        for (const std::uint8_t v : picture.ink) Require(v <= 1);
    } catch (const fc::Error& e) {
        const std::string message = e.what();
        Require(message.rfind("Picture 'fuzz.bmp' ", 0) == 0);
        Require(message.size() < 400);
    } catch (...) {
        std::abort();
    }
    return 0;
}
