// A glyph fixed by hand, as a conversion takes it: the pixels the font drew
// and the pixels the person made, placed against the baseline and the
// glyph's left edge, so that they stand where they stood whatever row the
// table's cell starts at.
#pragma once

#include "writer/TableEdit.h"

#include <string>

namespace fc {

struct GlyphFix {
    int code = 0;  // 32 to 255
    int baseline = 0;  // rows of `from` and `to` above the baseline (may lie outside them)
    GlyphPixels from;  // as the conversion drew it
    GlyphPixels to;  // as the person made it: the same rows, its own width
    int line = 0;  // its "[fix CODE]" line in a project file; 0 when made here

    // Whether two pictures show the same glyph: the same width and every ink
    // pixel at the same place against the baseline and the left edge.
    static bool SameGlyph(const GlyphPixels& a, int aBaseline, const GlyphPixels& b, int bBaseline);
    // The same ink, whatever the widths.
    static bool SameInk(const GlyphPixels& a, int aBaseline, const GlyphPixels& b, int bBaseline);
    bool operator==(const GlyphFix& other) const
    {
        return code == other.code && SameGlyph(from, baseline, other.from, other.baseline) &&
               SameGlyph(to, baseline, other.to, other.baseline);
    }
};

// One row of a picture as a project file and a conflict's text write it: "#"
// for ink, "." for paper.
std::string PixelRowText(const GlyphPixels& pixels, int y);

}  // namespace fc
