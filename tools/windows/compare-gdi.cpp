// The same installed fonts by name (GDI draws them) and by file (FreeType
// draws them), glyph by glyph: how many glyphs have the same pixels in the
// character cell and the same advance. Built and run by compare-gdi.sh.
#include "core/Text.h"
#include "core/font/Font.h"

#include <cstdio>
#include <string>

namespace {

struct Family {
    const char* name;
    const char* files[4];  // Regular, Bold, Italic, Bold Italic
};

// Index s picks the same style here, in kStyles and in the columns of the files table in main, so
// the three must keep one order.
const char* const kStyleNames[] = {"Regular", "Bold", "Italic", "Bold Italic"};
const fc::FontStyle kStyles[] = {fc::FontStyle::Regular, fc::FontStyle::Bold, fc::FontStyle::Italic,
                                 fc::FontStyle::BoldItalic};

}  // namespace

// Opens each of 80 fonts twice, 4 families by 4 styles by 5 sizes, prints a line for each and adds
// its counts to the totals. Differences show only in the printed numbers: the exit status is 0
// however many there are.
int main()
{
    const std::string lib = "/usr/share/fonts/truetype/liberation2/";
    const std::string dv = "/usr/share/fonts/truetype/dejavu/";
    const std::string files[][4] = {
        {lib + "LiberationSans-Regular.ttf", lib + "LiberationSans-Bold.ttf", lib + "LiberationSans-Italic.ttf",
         lib + "LiberationSans-BoldItalic.ttf"},
        {lib + "LiberationSerif-Regular.ttf", lib + "LiberationSerif-Bold.ttf", lib + "LiberationSerif-Italic.ttf",
         lib + "LiberationSerif-BoldItalic.ttf"},
        {lib + "LiberationMono-Regular.ttf", lib + "LiberationMono-Bold.ttf", lib + "LiberationMono-Italic.ttf",
         lib + "LiberationMono-BoldItalic.ttf"},
        {dv + "DejaVuSans.ttf", dv + "DejaVuSans-Bold.ttf", dv + "DejaVuSans-Oblique.ttf",
         dv + "DejaVuSans-BoldOblique.ttf"},
    };
    // Row f of files holds the fonts of names[f]; a family added to one has to be added to the
    // other, and to the loop's bound.
    const char* const names[] = {"Liberation Sans", "Liberation Serif", "Liberation Mono", "DejaVu Sans"};
    long glyphs = 0, samePixels = 0, sameAdvance = 0, asciiGlyphs = 0, asciiSame = 0, sameMetrics = 0, fonts = 0;
    std::printf("%-17s %-11s %4s %8s %8s %8s\n", "family", "style", "pt", "glyphs", "pixels=", "advance=");
    for (int f = 0; f < 4; ++f) {
        for (int s = 0; s < 4; ++s) {
            for (const int points : {8, 10, 12, 16, 24}) {
                fc::FontRequest byName;
                byName.name = names[f];
                byName.style = kStyles[s];
                byName.points = points;
                // Copied before the name is replaced by a path, so both requests ask for the same
                // style and size.
                fc::FontRequest byFile = byName;
                byFile.name.clear();
                byFile.file = files[f][s];
                const auto gdi = fc::OpenFont(byName);
                const auto ft = fc::OpenFont(byFile);
                ++fonts;
                if (gdi->Ascent() == ft->Ascent() && gdi->Descent() == ft->Descent()) ++sameMetrics;
                int n = 0, pixels = 0, advances = 0;
                for (int code = 33; code <= 255; ++code) {
                    const auto c8 = static_cast<std::uint8_t>(code);
                    const fc::FontChar c{c8, fc::Cp1252ToUnicode(c8)};
                    // The file's font decides which codes count, so a code it lacks enters neither
                    // the counts nor the percentages.
                    if (!ft->HasGlyph(c)) continue;
                    ++n;
                    // The character cell as the converter draws it: the top
                    // row at the ascent, the last at the descent.
                    const int width = 3 * points + 20, height = ft->Ascent() + ft->Descent();
                    fc::GlyphBitmap a, b;
                    a.SetSize(width, height);
                    b.SetSize(width, height);
                    gdi->Draw(a, 0, 0, c);
                    ft->Draw(b, 0, 0, c);
                    bool same = true;
                    // Both loops stop at the first differing pixel; one is enough to make the
                    // glyph count as different.
                    for (int y = 0; y < height && same; ++y)
                        for (int x = 0; x < width && same; ++x) same = a.IsInk(x, y) == b.IsInk(x, y);
                    pixels += same;
                    // Advances are compared apart from the pixels, since a glyph may look the same
                    // and still move the next one elsewhere.
                    advances += gdi->Extent(c).width == ft->Extent(c).width;
                    // The loop starts at 33, so this takes the printable ASCII codes 33 to 126.
                    if (code < 127) {
                        ++asciiGlyphs;
                        asciiSame += same;
                    }
                }
                glyphs += n;
                samePixels += pixels;
                sameAdvance += advances;
                std::printf("%-17s %-11s %4d %8d %8d %8d\n", names[f], kStyleNames[s], points, n, pixels, advances);
            }
        }
    }
    std::printf("\n%ld fonts (family, style, size); ascent and descent equal in %ld\n", fonts, sameMetrics);
    // The factor 100.0 comes first so that the division is done in floating point, not on whole
    // numbers.
    std::printf("glyphs with equal pixels: %ld of %ld (%.1f%%); codes 33-126: %ld of %ld\n", samePixels, glyphs,
                100.0 * samePixels / glyphs, asciiSame, asciiGlyphs);
    std::printf("equal advances: %ld of %ld (%.1f%%)\n", sameAdvance, glyphs, 100.0 * sameAdvance / glyphs);
}
