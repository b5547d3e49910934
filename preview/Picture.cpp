/*
 * Lays out glyphs and text as RGB pictures, working out the positions and sizes first, because
 * each picture is allocated once at its full size. Glyph sizes count display pixels and are
 * multiplied by the magnification, while margins, gaps, labels and outlines count screen pixels
 * and stay the same at every magnification. Drawing ends in Fill or Set, which drop what lies
 * outside the picture. The combined picture is put together from a sheet and two text pictures
 * drawn separately and pasted in.
 */
#include "preview/Picture.h"

#include <algorithm>

namespace fc {
namespace {

constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kPerRow = 16;
constexpr int kLabelScale = 2;
constexpr int kLabelHeight = 5 * kLabelScale;
// Three columns and a blank one: 4 * 2 = 8 screen pixels per digit.
constexpr int kDigitAdvance = 4 * kLabelScale;

// 3 x 5 digits for the code labels, one row a byte, bit 2 the left column.
// Built in so the picture is the same on every machine, whatever is installed.
constexpr std::uint8_t kDigits[11][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {7, 1, 3, 0, 2},  // the last is "?"
};

void DrawLabel(Picture& pic, int x, int y, int code)
{
    const std::string text = code < 0 ? "?" : std::to_string(code);
    for (char c : text) {
        // A code that is not negative gives digits only, so the index stays within 0 to 10.
        const auto& rows = kDigits[c == '?' ? 10 : c - '0'];
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 3; ++col)
                if (rows[r] >> (2 - col) & 1)
                    pic.Fill(x + col * kLabelScale, y + r * kLabelScale, kLabelScale, kLabelScale, kLabel);
        x += kDigitAdvance;
    }
}

// Draws the glyph's ink with its top-left pixel at (x, y), clipped to the
// first `clipW` x `clipH` display pixels.
void DrawGlyph(Picture& pic, const DecodedGlyph& g, int x, int y, int m, int clipW, int clipH)
{
    for (int gy = 0; gy < std::min(g.height, clipH); ++gy)
        for (int gx = 0; gx < std::min(g.width, clipW); ++gx)
            if (g.Ink(gx, gy)) pic.Fill(x + gx * m, y + gy * m, m, m, kInk);
}

int MaxWidth(const DecodedTable& table)
{
    // Starts at 1, so that a table without glyphs still gets a cell with some width.
    int w = 1;
    for (const auto& g : table.glyphs) w = std::max(w, g.width);
    return w;
}

}  // namespace

// At least 1 x 1 whatever is asked for, since EncodePng throws for a picture without pixels.
Picture::Picture(int w, int h, Rgb fill) : width(std::max(1, w)), height(std::max(1, h))
{
    pixels.assign(static_cast<std::size_t>(width) * height, fill);
}

void Picture::Fill(int x, int y, int w, int h, Rgb c)
{
    // The far edges come from the unclipped x and y: Fill(-2, 0, 5, 1, c) paints columns 0 to 2,
    // not 0 to 4.
    const int x1 = std::min(width, x + w), y1 = std::min(height, y + h);
    for (int yy = std::max(0, y); yy < y1; ++yy)
        for (int xx = std::max(0, x); xx < x1; ++xx) pixels[static_cast<std::size_t>(yy) * width + xx] = c;
}

void Picture::Outline(int x, int y, int w, int h, Rgb c)
{
    Fill(x, y, w, 1, c);
    Fill(x, y + h - 1, w, 1, c);
    Fill(x, y, 1, h, c);
    Fill(x + w - 1, y, 1, h, c);
}

void Picture::Paste(const Picture& other, int x, int y)
{
    for (int yy = 0; yy < other.height; ++yy)
        for (int xx = 0; xx < other.width; ++xx) Set(x + xx, y + yy, other.At(xx, yy));
}

int AutoMagnification(const DecodedTable& table)
{
    const int extent = std::max({1, table.height, MaxWidth(table)});
    // The division rounds down: an extent of 15 gives 4, one of 7 gives 9 and is cut to 8, one of
    // 40 gives 1 and is raised to 2.
    return std::clamp(64 / extent, 2, kMaxMagnification);
}

Picture DrawGlyphSheet(const DecodedTable& table, int m)
{
    m = std::clamp(m, 1, kMaxMagnification);
    const int n = static_cast<int>(table.glyphs.size());
    const int h = std::max(0, table.height);
    const int boxH = h * m + 2;
    // Never narrower than three digits (24 pixels), so that the labels of codes up to 255 do not
    // run into the next cell.
    const int cellW = std::max(MaxWidth(table) * m + 2, 3 * kDigitAdvance);
    const int cellH = kLabelHeight + 2 + boxH;
    const int cols = std::clamp(n, 1, kPerRow);
    // Rounded up: 17 glyphs take 2 rows. An empty table keeps one blank cell.
    const int rows = std::max(1, (n + kPerRow - 1) / kPerRow);
    Picture pic(2 * kMargin + cols * cellW + (cols - 1) * kGap, 2 * kMargin + rows * cellH + (rows - 1) * kGap);
    for (int k = 0; k < n; ++k) {
        const DecodedGlyph& g = table.glyphs[static_cast<std::size_t>(k)];
        const int x0 = kMargin + (k % kPerRow) * (cellW + kGap);
        const int y0 = kMargin + (k / kPerRow) * (cellH + kGap);
        DrawLabel(pic, x0, y0, g.code);
        const int boxY = y0 + kLabelHeight + 2;
        // The box follows the glyph's own width, not the cell's; the 2 is its outline, one pixel
        // on either side.
        const int boxW = std::max(0, g.width) * m + 2;
        pic.Fill(x0, boxY, boxW, boxH, kGlyphBox);
        pic.Outline(x0, boxY, boxW, boxH, kBoxEdge);
        DrawGlyph(pic, g, x0 + 1, boxY + 1, m, g.width, h);
    }
    return pic;
}

Picture DrawText(const DecodedTable& table, std::string_view text, int m, int frameWidth, int frameHeight)
{
    m = std::clamp(m, 1, kMaxMagnification);
    const int h = std::max(1, table.height);
    const bool framed = frameWidth > 0 && frameHeight > 0;
    std::vector<const DecodedGlyph*> byCode(256, nullptr);
    // The first glyph with a code wins. The pointers lead into the table, which outlives them
    // here.
    for (const auto& g : table.glyphs)
        if (g.code >= 0 && g.code < 256 && !byCode[static_cast<std::size_t>(g.code)])
            byCode[static_cast<std::size_t>(g.code)] = &g;

    // Pen positions first: the unframed picture is as large as the text.
    struct Placed {
        const DecodedGlyph* g;
        int x, y;
    };
    std::vector<Placed> placed;
    int penX = 0, penY = 0, right = 0;
    for (char c : text) {
        if (c == '\n') {
            penX = 0;
            penY += h;
            continue;
        }
        // Through unsigned char, as characters from 128 up would be negative indexes where char is
        // signed.
        const DecodedGlyph* g = byCode[static_cast<unsigned char>(c)];
        if (!g) continue;
        // A glyph wider than the whole frame stays at the start of its line and is clipped;
        // without penX > 0 it would leave an empty line above it. In a frame of 20, a glyph of
        // width 6 at 15 wraps, one of width 5 still fits.
        if (framed && penX > 0 && penX + g->width > frameWidth) {
            penX = 0;
            penY += h;
        }
        placed.push_back({g, penX, penY});
        penX += g->width;
        right = std::max(right, penX);
    }
    const int width = framed ? frameWidth : right;
    const int height = framed ? frameHeight : penY + h;
    const int border = framed ? 1 : 0;
    Picture pic(width * m + 2 * border, height * m + 2 * border, framed ? kDisplay : kPaper);
    if (framed) pic.Outline(0, 0, pic.width, pic.height, kFrameEdge);
    for (const Placed& p : placed) {
        // penY never decreases, so every glyph after this one lies below the frame too.
        if (p.y >= height) break;
        DrawGlyph(pic, *p.g, border + p.x * m, border + p.y * m, m, width - p.x, height - p.y);
    }
    return pic;
}

Picture DrawPreview(const DecodedTable& table)
{
    return ShownPicture(table, kSampleText, 0, 0, AutoMagnification(table));
}

Picture ShownPicture(const DecodedTable& table, std::string_view sample, int frameWidth, int frameHeight,
                     int magnification)
{
    const Picture sheet = DrawGlyphSheet(table, AutoMagnification(table));
    const Picture real = DrawText(table, sample, 1, frameWidth, frameHeight);
    const Picture big = DrawText(table, sample, magnification, frameWidth, frameHeight);
    // The real-size text is never wider than the magnified one, so only the latter counts. The
    // sheet ends in its own margin, so the text starts right at sheet.height.
    Picture picture(std::max(sheet.width, 2 * kMargin + big.width),
                    sheet.height + real.height + kGap + big.height + kMargin);
    picture.Paste(sheet, 0, 0);
    picture.Paste(real, kMargin, sheet.height);
    picture.Paste(big, kMargin, sheet.height + real.height + kGap);
    return picture;
}

}  // namespace fc
