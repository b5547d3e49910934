// Pictures of a decoded table: the glyph sheet, a sample line and text in a
// display frame, drawn from the decoded bytes the way the display library
// draws them (glyph after glyph, each advancing by its encoded width).
// Plain RGB pixels; the desktop program shows them, the command line writes
// them as PNG.
#pragma once

#include "writer/Reader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fc {

struct Rgb {
    std::uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kPaper{255, 255, 255};
inline constexpr Rgb kInk{0, 0, 0};
inline constexpr Rgb kGlyphBox{236, 236, 236};  // blank pixels inside a glyph's box
inline constexpr Rgb kBoxEdge{96, 128, 224};  // the line around each glyph box
inline constexpr Rgb kLabel{96, 96, 96};  // code labels
inline constexpr Rgb kFrameEdge{224, 64, 64};  // the display frame's outline
inline constexpr Rgb kDisplay{214, 230, 200};  // the display's blank pixels

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row

    Picture() = default;
    Picture(int w, int h, Rgb fill = kPaper);
    Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void Set(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = c;
    }
    void Fill(int x, int y, int w, int h, Rgb c);
    void Outline(int x, int y, int w, int h, Rgb c);  // one pixel wide, inside the rectangle
    void Paste(const Picture& other, int x, int y);
};

// The sample line of the preview picture.
inline constexpr std::string_view kSampleText = "The quick brown fox jumps over the lazy dog 0123456789";

// The display picture's limits, for every program that draws one: a frame of
// at most this many display pixels each way, magnified at most this many
// times (a 1024 x 1024 frame at 8x is already 8194 x 8194 screen pixels).
inline constexpr int kMaxDisplayFrame = 1024;
inline constexpr int kMaxMagnification = 8;

// Magnification the preview picture uses: large enough to see single pixels,
// 2 to 8 times, about 64 screen pixels for the larger of height and width.
int AutoMagnification(const DecodedTable& table);

// Every glyph in table order, 16 to a row, magnified, inside its box, with
// its code in decimal above it.
Picture DrawGlyphSheet(const DecodedTable& table, int magnification);

// A text as the display library draws it: each 8-bit character that has a
// glyph in turn, advancing by its width (others are skipped); "\n" starts a
// new line one table height lower. With a frame (frameWidth and frameHeight
// in display pixels, both > 0) a glyph that would cross the right edge starts
// a new line and whatever falls below the bottom edge is cut; the frame is
// outlined. Without one the picture is as large as the text. Magnification
// is taken between 1 and kMaxMagnification; a frame larger than
// kMaxDisplayFrame is the caller's to refuse.
Picture DrawText(const DecodedTable& table, std::string_view text, int magnification, int frameWidth = 0,
                 int frameHeight = 0);

// The preview picture: the glyph sheet, then the sample line at its real
// size and magnified: the command line's --preview.
Picture DrawPreview(const DecodedTable& table);

// The picture the desktop program's Save Picture writes: the glyph sheet
// as --preview draws it, then the sample text in a display frame of the
// given size (in display pixels; 0 for none), at its real size and
// magnified. DrawPreview is this one with the usual sample and no frame.
Picture ShownPicture(const DecodedTable& table, std::string_view sample, int frameWidth, int frameHeight,
                     int magnification);

// The picture as PNG file bytes (8-bit RGB). Throws Error when libpng fails.
std::string EncodePng(const Picture& picture);

}  // namespace fc
