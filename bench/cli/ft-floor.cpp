// The floor for the command-line benchmark: a plain FreeType program that
// opens a font file and renders the glyphs of a code range once, which is
// the least any converter of that range has to do.
//   ft-floor FONTFILE PPEM FIRST LAST
#include "bench/core/FreeTypePass.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: ft-floor FONTFILE PPEM FIRST LAST\n");
        return 2;
    }
    try {
        fc::bench::FreeTypeLibrary lib;
        const auto ink = fc::bench::RenderRange(lib.Get(), argv[1], std::atoi(argv[2]), std::atoi(argv[3]),
                                                std::atoi(argv[4]));
        std::printf("%llu\n", static_cast<unsigned long long>(ink));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ft-floor: %s\n", e.what());
        return 1;
    }
    return 0;
}
