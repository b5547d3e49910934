// Comparing a fix's pictures, and their rows as text.
#include "run/GlyphFix.h"

namespace fc {

bool GlyphFix::SameInk(const GlyphPixels& a, int aBaseline, const GlyphPixels& b, int bBaseline)
{
    // Every ink pixel of each is ink in the other, at the same level.
    const auto covered = [](const GlyphPixels& p, int pb, const GlyphPixels& q, int qb) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.Ink(x, y) && !q.Ink(x, y - pb + qb)) return false;
        return true;
    };
    return covered(a, aBaseline, b, bBaseline) && covered(b, bBaseline, a, aBaseline);
}

bool GlyphFix::SameGlyph(const GlyphPixels& a, int aBaseline, const GlyphPixels& b, int bBaseline)
{
    return a.width == b.width && SameInk(a, aBaseline, b, bBaseline);
}

std::string PixelRowText(const GlyphPixels& pixels, int y)
{
    std::string row;
    for (int x = 0; x < pixels.width; ++x) row += pixels.Ink(x, y) ? '#' : '.';
    return row;
}

}  // namespace fc
