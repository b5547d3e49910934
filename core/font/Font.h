// The font backend: the one door through which fonts reach the converter.
// A font is asked for by family name or by file, style, size and the code
// page its 8-bit codes stand in; what comes back draws black-and-white
// glyphs into a GlyphBitmap the way Windows GDI draws bilevel text. FreeType
// draws font files on every platform; a family name is looked up through
// fontconfig (or through GDI on Windows, or not at all in a build without a
// font list). Nothing above this header knows which.
#pragma once

#include "core/font/Basics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fc {

enum class FontStyle { Regular, Bold, Italic, BoldItalic };

inline bool IsBold(FontStyle s)
{
    return s == FontStyle::Bold || s == FontStyle::BoldItalic;
}
inline bool IsItalic(FontStyle s)
{
    return s == FontStyle::Italic || s == FontStyle::BoldItalic;
}

// The font as the converter asks for it.
struct FontRequest {
    std::string name;  // family (UTF-8), looked up in the system's font list
    std::string file;  // when not empty: this font file instead of name
    // One face of a file holding several (a collection, a .fon): its family
    // name, "family style", or its number from 0; empty: the face that has
    // the size, else the first.
    std::string face;
    FontStyle style = FontStyle::Regular;
    int points = 10;
    int dpi = 96;
    // The Windows code page the 8-bit codes stand in; the characters
    // themselves come with each call (FontChar), this tells fonts apart.
    int codePage = 1252;
    bool operator==(const FontRequest&) const = default;
};

// An 8-bit code of the table and the character it stands for in the
// request's code page. Fonts with a Unicode map draw the character; a
// symbol font draws its own glyph for the code.
struct FontChar {
    std::uint8_t code = 0;
    char32_t unicode = 0;
};

// The em height in pixels: MulDiv(points, dpi, 72).
inline int PixelsPerEm(int points, int dpi)
{
    return MulDiv(points, dpi, 72);
}
// Largest em we agree to rasterise; beyond it the extent box would be absurd.
inline constexpr int kMaxPixelsPerEm = 1000;
// Font files larger than this are refused: the largest real fonts (CJK
// collections) are a few tens of megabytes. A front end that is handed a
// font's bytes checks the size before it copies them.
inline constexpr std::int64_t kMaxFontFileBytes = std::int64_t{512} * 1024 * 1024;

// One bit per pixel, white unless inked; reads outside the bitmap are white
// and writes outside it are dropped. Rows are packed the way FreeType
// renders a monochrome glyph (bit 7 of a row's first byte is column 0), so a
// rendered glyph is drawn and encoded without going through a byte a pixel.
// It keeps the box of the ink drawn since the last fill, so scans and fills
// need only visit that.
//
// Drawing, for any backend: SetInk inks a pixel, InkBits a run of packed
// pixels and InkBlock a packed bitmap, InkRow and InkSpan a run of pixels
// given one byte each (0 white, anything else ink). Reading: IsInk, ReadRow (a row as one byte a pixel),
// RowBits (a row as packed bits).
class GlyphBitmap {
public:
    void SetSize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bytes a packed row takes: at least (Width() + 7) / 8.
    int Stride() const { return stride_; }
    void FillWhite();
    // While on, drawing grows the ink box and changes no pixel: for a
    // measurement that needs nothing but the box. Switching clears the bitmap.
    void SetBoxOnly(bool on);
    bool BoxOnly() const { return boxOnly_; }
    void SetInk(int x, int y)
    {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        if (!boxOnly_)
            bits_[static_cast<std::size_t>(y) * stride_ + (x >> 3)] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        GrowInkBox(x, x, y);
    }
    bool IsInk(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width_ && y < height_ &&
               ((bits_[static_cast<std::size_t>(y) * stride_ + (x >> 3)] << (x & 7)) & 0x80) != 0;
    }
    // Inks row y from column x wherever bit i of `bits` is set, i < n, bit 7
    // of bits[0] first (a row of a FreeType monochrome bitmap); clipped.
    void InkBits(int x, int y, const std::uint8_t* bits, int n);
    // Inks a block of `rows` packed rows of `width` pixels, `pitch` bytes
    // apart (a FreeType monochrome bitmap, or a GDI one), with its top-left
    // pixel at (x, y); clipped. The same as InkBits row by row, only faster.
    void InkBlock(int x, int y, const std::uint8_t* bits, int pitch, int width, int rows);
    // Inks row y wherever mask[i] is non-zero for pixel x + i, i < n; clipped.
    void InkRow(int x, int y, const std::uint8_t* mask, int n);
    // The same for a mask (of 0 and 1) whose ink lies in [first, last], with
    // mask[first] and mask[last] inked.
    void InkSpan(int x, int y, const std::uint8_t* mask, int first, int last);
    // In box-only mode, for a backend that knows its glyph's ink box: grows
    // the ink box by [left, right] x [top, bottom], which must lie inside the
    // bitmap with ink on each of its four edges, and returns true. Otherwise
    // (drawing mode, or a box not inside) returns false and changes nothing:
    // the glyph is then drawn as usual.
    bool InkBoxOnly(int left, int top, int right, int bottom);
    // Row y packed, Stride() bytes, bits past Width() 0; y must be inside.
    const std::uint8_t* RowBits(int y) const { return bits_.data() + static_cast<std::size_t>(y) * stride_; }
    // Pixels 0 to n - 1 of row y as one byte each (0 white, 1 ink); pixels
    // past the width are white. y must be inside.
    void ReadRow(int y, std::uint8_t* out, int n) const;
    // No pixel is inked when InkLeft() > InkRight(). Outside the box
    // [InkLeft, InkRight] x [InkTop, InkBottom] every pixel is white.
    int InkLeft() const { return inkLeft_; }
    int InkRight() const { return inkRight_; }
    int InkTop() const { return inkTop_; }
    int InkBottom() const { return inkBottom_; }

private:
    template <typename Eight>
    void InkRun(int x, int y, int begin, int end, Eight eight);
    void GrowInkBox(int left, int right, int y)
    {
        if (left < inkLeft_) inkLeft_ = left;
        if (right > inkRight_) inkRight_ = right;
        if (y < inkTop_) inkTop_ = y;
        if (y > inkBottom_) inkBottom_ = y;
    }
    void ResetInkBox()
    {
        inkLeft_ = width_;
        inkRight_ = -1;
        inkTop_ = height_;
        inkBottom_ = -1;
    }

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    int inkLeft_ = 0, inkRight_ = -1, inkTop_ = 0, inkBottom_ = -1;
    bool boxOnly_ = false;
    std::vector<std::uint8_t> bits_;  // rows of stride_ bytes
};

struct TextExtent {
    int width = 0;  // advance in whole pixels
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
    // Extent of the one-character text of this code.
    virtual TextExtent Extent(FontChar c) = 0;
    // Draws the character in black with the top-left corner of its cell at (x, y).
    virtual void Draw(GlyphBitmap& bitmap, int x, int y, FontChar c) = 0;
    // Whether the font has a glyph of its own for the character; a code it
    // has none for draws the face's missing-glyph shape.
    virtual bool HasGlyph(FontChar c) = 0;
    // Throws Error when what the font gave since it was opened may not all
    // be its font: its file was written into or cut short meanwhile. A
    // conversion asks once its last glyph is drawn, so that no table mixes
    // two versions of a file. (The calls above look at the file before they
    // read from it, and fail once they find it changed.)
    virtual void CheckFile() {}
};

// Opens the font a request names. Fonts recently opened are kept, so that
// a measurement and the run after it share one face and its rendered
// glyphs; a font file is read as its tables and glyphs are needed, and is
// opened again when it has changed on disk since (another file, size or
// modification time). A file written or cut short while a font reads it
// fails the font's next call that reads it, and CheckFile, with an Error
// naming the file.
// Throws Error for a missing or unreadable file, a bitmap font without the
// asked pixel size, a size out of bounds, or a family name in a build
// without a font list.
std::shared_ptr<CanvasFont> OpenFont(const FontRequest& request);
// The same without the cache: a fresh face that renders every glyph anew
// (for measuring the cold cost).
std::shared_ptr<CanvasFont> OpenFontUncached(const FontRequest& request);

// How the converter obtains fonts; tests substitute their own.
using FontOpener = std::function<std::shared_ptr<CanvasFont>(const FontRequest&)>;

// Whether this build looks family names up (a build without fontconfig
// converts font files only).
bool HasFontList();
// The message for a family name in a build without a font list.
std::string NoFontListMessage();

// "Default", every installed scalable family, and the Windows core names
// (Arial, Times New Roman, Courier New, ...) served by a metric-compatible
// installed family; sorted without regard to case, repeats dropped. Throws
// Error in a build without a font list.
std::vector<std::string> FontList();

// Which family really draws a font name, as OpenFont will open it.
struct ServedFont {
    enum class Kind {
        Installed,  // a family of that very name (ignoring case) is installed
        MetricAlias,  // drawn by a family with the same advances (Arial by Liberation Sans)
        DefaultFace,  // "Default" or an empty name: whatever the system's default face is
        Substitute,  // not installed: the system's best guess, with other metrics
    };
    std::string family;  // the family that draws the name
    Kind kind = Kind::Installed;
};
// Throws Error when no installed font can stand in at all, or in a build
// without a font list.
ServedFont ServedFamily(const std::string& name, FontStyle style);
// The metric-compatible families of a Windows core font name (empty for any
// other name).
const std::vector<std::string>& MetricCompatibleFamilies(const std::string& windowsName);

// The family name a font file carries (its file name without extension when
// it carries none). Throws Error when the file cannot be read as a font.
std::string FontFileFamily(const std::string& path, const std::string& face = {});

// The faces a font file holds, in FreeType's (and fc-query's) order: one for
// most files, several for a TrueType or OpenType collection or a .fon.
// Throws Error when the file cannot be read as a font.
struct FontFileFace {
    std::string family;  // empty when the face carries none
    std::string style;
    bool scalable = true;
    std::vector<int> pixels;  // a bitmap face's strikes, in pixels to the em
    // How a person names it: the family, with the style when another face
    // shares the family, or the number when that is not enough either.
    std::string name;
};
std::vector<FontFileFace> FontFileFaces(const std::string& path);
// The number of the face that `face` names (FontRequest::face); 0 for an
// empty name. Throws Error listing the file's faces when none is named so.
int FontFileFaceIndex(const std::string& path, const std::string& face);
// The faces as a message lists them: 0 'Noto Sans CJK JP', 1 'Noto Sans CJK KR'; a bitmap
// face with its sizes: 0 'MS Sans Serif Regular' (11 px).
std::string FaceListText(const std::vector<FontFileFace>& faces);

// The pixel sizes of a font file's bitmap strikes (a BDF or PCF font's one
// size, every face's of a .fon, a TrueType or OpenType file's embedded
// bitmaps), ascending, and whether its outlines scale to any size besides.
// An outline font drawn on a pixel grid (every outline point on whole
// pixels at an em of gridEm, as unifont's 16) lists that em and its
// multiples up to 50 as its own sizes: at any other em its pixel squares
// are resampled. Throws Error when the file cannot be read as a font.
struct FontFileSizes {
    bool scalable = true;
    std::vector<int> pixels;
    int gridEm = 0;  // 0: not drawn on a pixel grid
};
FontFileSizes FontFilePixelSizes(const std::string& path);

}  // namespace fc
