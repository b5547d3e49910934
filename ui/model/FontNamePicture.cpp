/*
 * Measures the name first, then draws it glyph by glyph into a bitmap of that size, through the
 * same font object.
 */
#include "ui/model/FontNamePicture.h"

#include "core/Text.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace fc::ui {

GlyphBitmap DrawFontName(const std::string& fontFile, const std::string& utf8Name, int pixels)
{
    FontRequest request;
    request.file = fontFile;
    request.dpi = 72;  // points are pixels
    request.points = std::clamp(pixels, 1, kMaxPixelsPerEm);
    const FontFileSizes sizes = FontFilePixelSizes(fontFile);
    if (!sizes.scalable && !sizes.pixels.empty()) {
        // A bitmap font draws at its own sizes only.
        int chosen = sizes.pixels.front();
        // The last size not above the wanted one wins, which relies on ascending sizes: of 10, 13
        // and 16, 14 gives 13 and 8 gives 10.
        for (const int strike : sizes.pixels)
            if (strike <= pixels) chosen = strike;
        request.points = chosen;
    }
    const std::shared_ptr<CanvasFont> font = OpenFont(request);
    std::vector<FontChar> chars;
    for (const char32_t c : DecodeUtf8(utf8Name)) {
        const std::uint8_t code = UnicodeToCodePage(c, request.codePage);
        // A '?' that was not in the name marks a character outside the code page; it gets code 0.
        chars.push_back({code == '?' && c != U'?' ? std::uint8_t{0} : code, c});
    }
    int width = 0;
    for (const FontChar& c : chars) width += std::max(0, font->Extent(c).width);
    GlyphBitmap bitmap;
    bitmap.SetSize(std::max(1, width), std::max(1, font->Ascent() + font->Descent()));
    bitmap.FillWhite();
    int x = 0;
    for (const FontChar& c : chars) {
        font->Draw(bitmap, x, 0, c);
        // The same clamped advance as in the width sum, so the glyph positions match the bitmap.
        x += std::max(0, font->Extent(c).width);
    }
    font->CheckFile();
    return bitmap;
}

}  // namespace fc::ui
