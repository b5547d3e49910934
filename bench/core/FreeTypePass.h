// The plain FreeType pass the converter is measured against: open a face,
// set the pixel size, then load (hinted for bilevel output) and render
// (monochrome) each glyph of a code range once. Nothing else: no cell, no
// encoding, no text. Shared by the core benchmark and the command-line floor.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace fc::bench {

// Windows-1252 codes 0x80-0x9F; the five undefined ones keep their number.
inline char32_t Cp1252(unsigned code)
{
    static constexpr char32_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return code >= 0x80 && code <= 0x9F ? k80[code - 0x80] : char32_t(code);
}

// The em in pixels for a point size, half rounding up, as the converter does.
inline int PixelsPerEm(int points, int dpi)
{
    return (points * dpi + 36) / 72;
}

class FreeTypeLibrary {
public:
    FreeTypeLibrary()
    {
        if (FT_Init_FreeType(&lib_) != 0) throw std::runtime_error("FT_Init_FreeType failed");
        // The same interpreter the converter pins, so both do the same hinting work.
        FT_UInt version = TT_INTERPRETER_VERSION_35;
        FT_Property_Set(lib_, "truetype", "interpreter-version", &version);
    }
    ~FreeTypeLibrary() { FT_Done_FreeType(lib_); }
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
    FT_Library Get() const { return lib_; }

private:
    FT_Library lib_ = nullptr;
};

// Opens `file`, renders codes first..last at `ppem` and closes the face.
// Returns the number of ink bytes seen, so the work cannot be dropped.
inline std::uint64_t RenderRange(FT_Library lib, const std::string& file, int ppem, int first, int last)
{
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) throw std::runtime_error("cannot open " + file);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) != 0) {
        FT_Done_Face(face);
        throw std::runtime_error("cannot set the size");
    }
    std::uint64_t ink = 0;
    for (int code = first; code <= last; ++code) {
        const FT_UInt index = FT_Get_Char_Index(face, Cp1252(static_cast<unsigned>(code)));
        if (FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH) != 0) continue;
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const unsigned char* line = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
            for (unsigned b = 0; b < (bm.width + 7) / 8; ++b) ink += line[b] != 0;
        }
    }
    FT_Done_Face(face);
    return ink;
}

}  // namespace fc::bench
