// The glyph canvas: a black-and-white bitmap and the font that draws into it.
// This is our stand-in for drawing text with GDI into a 16-colour bitmap: the
// measurement and the encoders only ever see this interface, so tests can
// run them on fonts made in memory. FreeType and fontconfig live behind
// OpenFont(), FontList(), ServedFamily() and FontFileFamily() alone.
#pragma once

#include "core/Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

enum class FontStyle { Regular, Bold, Italic, BoldItalic };

// Exact, case-sensitive look-up of a style box text: "Regular", "Bold",
// "Italic", "Bold Italic". Anything else has no style.
bool StyleFromName(std::string_view name, FontStyle& style);
// "Regular", "Italic", "Bold", "Bold Italic".
std::string StyleName(FontStyle style);
// The style word of table names and the font line: "", "Italic", "Bold", "BoldItalic".
std::string StyleWord(FontStyle style);

// The font as the converter asks for it.
struct FontRequest {
    std::string name;      // family, looked up through fontconfig (substitutes, never fails)
    std::string file;      // when not empty: this font file instead of name
    FontStyle style = FontStyle::Regular;
    int points = 10;
    int dpi = 96;
    // The Windows code page whose characters codes 128 to 255 draw.
    int codePage = kDefaultCodePage;
    bool operator==(const FontRequest&) const = default;
};

// The em height in pixels: MulDiv(points, dpi, 72), half rounding up.
int PixelsPerEm(int points, int dpi);
// Largest em we agree to rasterise; beyond it the extent box would be absurd.
inline constexpr int kMaxPixelsPerEm = 1000;

// One bit per pixel, white unless inked; reads outside the bitmap are white
// and writes outside it are dropped. It keeps the box of the ink drawn since
// the last fill, so scans and fills need only visit that.
class GlyphBitmap {
public:
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    void FillWhite();
    // While on, drawing grows the ink box and changes no pixel: for a
    // measurement that needs nothing but the box. Switching clears the bitmap.
    void SetBoxOnly(bool on);
    void SetInk(int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        if (!boxOnly_) pixels_[static_cast<std::size_t>(y) * width_ + x] = 1;
        if (x < inkLeft_) inkLeft_ = x;
        if (x > inkRight_) inkRight_ = x;
        if (y < inkTop_) inkTop_ = y;
        if (y > inkBottom_) inkBottom_ = y;
    }
    bool IsInk(int x, int y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               pixels_[static_cast<std::size_t>(y) * width_ + x] != 0;
    }
    // Inks row y wherever mask[i] is non-zero for pixel x + i, i < n; clipped.
    void InkRow(int x, int y, const std::uint8_t* mask, int n);
    // The same for a mask (of 0 and 1) whose ink lies in [first, last], with
    // mask[first] and mask[last] inked.
    void InkSpan(int x, int y, const std::uint8_t* mask, int first, int last);
    // The pixels of row y (0 white, 1 ink), Width() of them; y must be inside.
    const std::uint8_t* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(y) * width_; }
    // No pixel is inked when InkLeft() > InkRight(). Outside the box
    // [InkLeft, InkRight] x [InkTop, InkBottom] every pixel is white.
    int InkLeft() const { return inkLeft_; }
    int InkRight() const { return inkRight_; }
    int InkTop() const { return inkTop_; }
    int InkBottom() const { return inkBottom_; }

private:
    // ORs mask[first..last] into row y from x; the span is inside the bitmap
    // and its ends are ink.
    void OrSpan(int x, int y, const std::uint8_t* mask, int first, int last);
    void ResetInkBox() { inkLeft_ = width_; inkRight_ = -1; inkTop_ = height_; inkBottom_ = -1; }

    int width_ = 0;
    int height_ = 0;
    int inkLeft_ = 0, inkRight_ = -1, inkTop_ = 0, inkBottom_ = -1;
    bool boxOnly_ = false;
    std::vector<std::uint8_t> pixels_;
};

struct TextExtent {
    int width = 0;   // advance in whole pixels
    int height = 0;  // ascent + descent
};

// A font set on the canvas: one face at one pixel size and style.
class CanvasFont {
public:
    virtual ~CanvasFont() = default;
    // The family name the canvas font carries (for a file: the file's family).
    virtual std::string Name() const = 0;
    virtual int Ascent() const = 0;
    virtual int Descent() const = 0;
    // Extent of the one-character text with this 8-bit code (a character of
    // the request's code page; a symbol font's own code).
    virtual TextExtent Extent(std::uint8_t code) = 0;
    // Draws the character in black with the top-left corner of its cell at (x, y).
    virtual void Draw(GlyphBitmap& bitmap, int x, int y, std::uint8_t code) = 0;
};

// Opens the font a request names, through a process-wide cache, so that the
// measurement and the run after it share one face and its rendered glyphs.
// Throws Error for a missing or unreadable file, a bitmap font without the
// asked pixel size, or a size out of bounds.
std::shared_ptr<CanvasFont> OpenFont(const FontRequest& request);
// The same without the cache: a fresh face that renders every glyph anew
// (for measuring the cold cost).
std::shared_ptr<CanvasFont> OpenFontUncached(const FontRequest& request);

// "Default", every installed scalable family, and the Windows core names
// (Arial, Times New Roman, Courier New, ...) that fontconfig serves with a
// metric-compatible installed family; sorted without regard to case,
// case-insensitive repeats dropped.
std::vector<std::string> FontList();

// Which family really draws a font name, as the canvas will open it.
struct ServedFont {
    enum class Kind {
        Installed,    // a family of that very name (ignoring case) is installed
        MetricAlias,  // drawn by a family with the same advances (Arial by Liberation Sans)
        DefaultFace,  // "Default" or an empty name: whatever the system's default face is
        Substitute,   // not installed: fontconfig's best guess, with other metrics
    };
    std::string family;  // the family that draws the name
    Kind kind = Kind::Installed;
};
// Asks fontconfig, as OpenFont does, which installed family serves the name
// in this style. Throws Error when no installed font can stand in at all.
ServedFont ServedFamily(const std::string& name, FontStyle style);
// The metric-compatible families of a Windows core font name (empty for any
// other name), after fontconfig's own metric aliases.
const std::vector<std::string>& MetricCompatibleFamilies(const std::string& windowsName);

// The family name a font file carries (its file name without extension when
// it carries none). Throws Error when the file cannot be read as a font.
std::string FontFileFamily(const std::string& path);

// How the converter obtains fonts; tests substitute their own.
using FontOpener = std::function<std::shared_ptr<CanvasFont>(const FontRequest&)>;

} // namespace fc
