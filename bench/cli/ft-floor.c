/* The floor for the command-line benchmark: the least a converter of a code
 * range has to do, as plain as FreeType allows. Plain C (no C++ runtime to
 * load), one FT_Load_Char with rendering per code, nothing else.
 *   ft-floor FONTFILE PPEM FIRST LAST
 * Codes 0x80-0x9F go through Windows-1252 like the converter's default code
 * page (the five undefined ones keep their number); the bytecode interpreter
 * is pinned to the converter's, so both do the same hinting work. */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <stdio.h>
#include <stdlib.h>

static const unsigned short kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

int main(int argc, char** argv)
{
    FT_Library lib;
    FT_Face face;
    FT_UInt version = TT_INTERPRETER_VERSION_35;
    int code, first, last;
    if (argc != 5) {
        fprintf(stderr, "usage: ft-floor FONTFILE PPEM FIRST LAST\n");
        return 2;
    }
    first = atoi(argv[3]);
    last = atoi(argv[4]);
    if (FT_Init_FreeType(&lib) != 0) return 1;
    FT_Property_Set(lib, "truetype", "interpreter-version", &version);
    if (FT_New_Face(lib, argv[1], 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, (FT_UInt)atoi(argv[2])) != 0) {
        fprintf(stderr, "ft-floor: cannot open %s at %s pixels\n", argv[1], argv[2]);
        return 1;
    }
    for (code = first; code <= last; ++code) {
        const FT_ULong c = code >= 0x80 && code <= 0x9F ? kCp1252High[code - 0x80] : (FT_ULong)code;
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
