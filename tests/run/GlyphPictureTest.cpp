// Pictures as glyphs, held to exact pixels: a picture made here in each
// format and depth reads as the ink it was made with; in a table it stands
// on the baseline pixel for pixel, a strip gives one glyph a cell, and a
// file that is cut short, too large or no picture is refused by name.
#include "core/GlyphPicture.h"
#include "run/Project.h"
#include "run/Run.h"
#include "tests/support/Conversions.h"
#include "tests/support/Pictures.h"
#include "writer/Reader.h"

#include <filesystem>
#include <fstream>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using fc::test::FileSettings;
using fc::test::RequestOf;
using ::testing::HasSubstr;

const std::string kFonts = FC_TEST_FONTS;
// 12 pixels, ascent 9: the 0 in rows 2 to 8, its baseline under row 8; a
// degree sign in rows 0 to 2.
const std::string kDisplay = kFonts + "/display.bdf";

// Every case draws this: odd width (rows padded in every format), ink in
// every column and row.
const std::vector<std::string> kPattern = {
    "#.#..##",
    ".#.#...",
    "##....#",
};
constexpr int kW = 7, kH = 3;
bool Ink(int x, int y)
{
    return kPattern[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#';
}
// A second look at each non-ink pixel in the alpha formats: half of them
// are dark but not opaque enough.
bool Checker(int x, int y)
{
    return (x + y) % 2 == 0;
}

std::string Text(const std::vector<std::string>& rows)
{
    std::string t;
    for (const std::string& r : rows) t += r + "\n";
    return t;
}

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fc::Error& e) {
        return e.what();
    }
    return "(no error)";
}

class Folder {
public:
    Folder() : path_(fs::path(::testing::TempDir()) / ("fc-pictures-" + std::to_string(std::random_device()())))
    {
        fs::create_directories(path_);
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const fs::path p = path_ / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::string Path() const { return path_.string(); }

private:
    fs::path path_;
};

// ---- every format and depth ----

using fc::test::BmpSpec;
using fc::test::MakeBmp;
using fc::test::MakePng;
using fc::test::MakePnm;
using fc::test::PngLayout;

// A grey PNG of `depth` bits: ink at the largest value still dark, the rest
// at the smallest one not (1 bit: 0 and 1; 2 bits: 1 (85) and 2 (170); 4
// bits: 7 (119) and 8 (136); 8 bits: 127 and 128; 16 bits: 0x7FFF and 0x8000).
std::string GreyPng(int depth, bool interlaced = false)
{
    const int dark = depth == 1 ? 0 : depth == 2 ? 1 : depth == 4 ? 7 : depth == 8 ? 127 : 0x7FFF;
    PngLayout s{kW, kH, PNG_COLOR_TYPE_GRAY, depth, interlaced};
    s.sample = [=](int x, int y, int) { return Ink(x, y) ? dark : dark + 1; };
    return MakePng(s);
}

// Alpha formats: ink is black with alpha at half (128, 0x8000); not ink is
// black a step more transparent (127, 0x7FFF) or white and opaque.
std::string AlphaPng(int colourType, int depth)
{
    const int full = depth == 16 ? 0xFFFF : 0xFF;
    const int half = depth == 16 ? 0x8000 : 128;
    const int channels = colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 4;
    PngLayout s{kW, kH, colourType, depth};
    s.sample = [=](int x, int y, int k) {
        const bool alpha = k == channels - 1;
        if (Ink(x, y)) return alpha ? half : 0;
        if (Checker(x, y)) return alpha ? half - 1 : 0;
        return full;
    };
    return MakePng(s);
}

// RGB: ink a dark red (200, 50, 60: luminance 96), not ink a light green
// (90, 200, 90: 155).
std::string RgbPng(int depth, bool interlaced = false)
{
    PngLayout s{kW, kH, PNG_COLOR_TYPE_RGB, depth, interlaced};
    s.sample = [=](int x, int y, int k) {
        const int v = Ink(x, y) ? (k == 0 ? 200 : k == 1 ? 50 : 60) : (k == 1 ? 200 : 90);
        return depth == 16 ? v * 257 : v;
    };
    return MakePng(s);
}

// A palette of the dark red and the light green, and from 2 bits on black
// twice with tRNS: half-transparent (127, not ink) and just opaque enough (128, ink).
std::string PalettePng(int depth)
{
    PngLayout s{kW, kH, PNG_COLOR_TYPE_PALETTE, depth};
    s.palette = {{200, 50, 60}, {90, 200, 90}};
    if (depth > 1) {
        s.palette.push_back({0, 0, 0});
        s.palette.push_back({0, 0, 0});
        s.paletteAlpha = {255, 255, 127, 128};
    }
    s.sample = [=](int x, int y, int) {
        if (depth == 1) return Ink(x, y) ? 0 : 1;
        return Ink(x, y) ? (Checker(x, y) ? 3 : 0) : (Checker(x, y) ? 2 : 1);
    };
    return MakePng(s);
}

// Grey with a tRNS key: the key (black) is transparent, the next value ink.
std::string KeyedPng()
{
    PngLayout s{kW, kH, PNG_COLOR_TYPE_GRAY, 8};
    s.greyKey = true;
    s.key = 0;
    s.sample = [](int x, int y, int) { return Ink(x, y) ? 1 : Checker(x, y) ? 0 : 255; };
    return MakePng(s);
}

constexpr std::uint32_t kDark = 0xC8323C, kLight = 0x5AC85A;  // the red and green as 0xRRGGBB

std::string PaletteBmp(int bits, int header = 40)
{
    BmpSpec s{kW, kH, bits, header};
    s.palette = {kLight, kDark};
    s.pixel = [](int x, int y) { return Ink(x, y) ? 1u : 0u; };
    return MakeBmp(s);
}

std::string Bmp24(bool topDown)
{
    BmpSpec s{kW, kH, 24};
    s.topDown = topDown;
    s.pixel = [](int x, int y) { return Ink(x, y) ? kDark : kLight; };
    return MakeBmp(s);
}

// 5-5-5: ink 15 of 31 (123), not 16 (132) in each colour.
std::string Bmp16()
{
    BmpSpec s{kW, kH, 16};
    s.pixel = [](int x, int y) {
        const std::uint32_t v = Ink(x, y) ? 15 : 16;
        return v << 10 | v << 5 | v;
    };
    return MakeBmp(s);
}

// 32 bits, B G R A: with alpha (black at 128 ink, at 127 not), or with the
// fourth byte 0 everywhere (all opaque), or with bit fields in a V5 header
// (alpha in the low byte).
std::string Bmp32(int form)
{
    BmpSpec s{kW, kH, 32};
    if (form == 0) {
        s.pixel = [](int x, int y) { return Ink(x, y) ? 0x80000000u : Checker(x, y) ? 0x7F000000u : 0xFFFFFFFFu; };
    } else if (form == 1) {
        s.pixel = [](int x, int y) { return Ink(x, y) ? kDark : kLight; };
    } else {
        s.header = 124;
        s.compression = 3;
        s.masks = {0xFF000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
        s.pixel = [](int x, int y) { return Ink(x, y) ? 0x00000080u : Checker(x, y) ? 0x0000007Fu : 0xFFFFFFFFu; };
    }
    return MakeBmp(s);
}

struct FormatCase {
    const char* name;
    std::function<std::string()> make;
};

class EveryFormat : public ::testing::TestWithParam<FormatCase> {};

std::string GlyphText(const fc::DecodedTable& table, int code);

TEST_P(EveryFormat, GivesTheExactPixelsInTheTable)
{
    const std::string bytes = GetParam().make();
    const fc::InkPicture picture = fc::DecodeInkPicture(bytes, "made.bin");
    EXPECT_EQ(picture.width, kW);
    EXPECT_EQ(picture.height, kH);
    EXPECT_EQ(fc::InkPictureText(picture), Text(kPattern));

    // At code 129 of a table of the 0 (rows 2 to 8 of the font): its three
    // rows stand on the baseline, table rows 4 to 6, with one blank column after.
    Folder folder;
    const std::string name = GetParam().name;
    const std::string path = folder.Write("made." + name.substr(0, 3), bytes);
    fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48");
    typed.glyphs = {"129=" + path};
    const fc::DecodedTable table = fc::ReadIncludeFile(fc::Convert(RequestOf(typed)).text);
    std::vector<std::string> rows(4, std::string(kW + 1, '.'));
    for (const std::string& row : kPattern) rows.push_back(row + ".");
    EXPECT_EQ(GlyphText(table, 129), Text(rows));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, EveryFormat,
    ::testing::Values(
        FormatCase{"png_grey_1", [] { return GreyPng(1); }}, FormatCase{"png_grey_2", [] { return GreyPng(2); }},
        FormatCase{"png_grey_4", [] { return GreyPng(4); }}, FormatCase{"png_grey_8", [] { return GreyPng(8); }},
        FormatCase{"png_grey_16", [] { return GreyPng(16); }},
        FormatCase{"png_grey_8_interlaced", [] { return GreyPng(8, true); }},
        FormatCase{"png_grey_key", [] { return KeyedPng(); }},
        FormatCase{"png_grey_alpha_8", [] { return AlphaPng(PNG_COLOR_TYPE_GRAY_ALPHA, 8); }},
        FormatCase{"png_grey_alpha_16", [] { return AlphaPng(PNG_COLOR_TYPE_GRAY_ALPHA, 16); }},
        FormatCase{"png_palette_1", [] { return PalettePng(1); }},
        FormatCase{"png_palette_2_trns", [] { return PalettePng(2); }},
        FormatCase{"png_palette_4_trns", [] { return PalettePng(4); }},
        FormatCase{"png_palette_8_trns", [] { return PalettePng(8); }},
        FormatCase{"png_rgb_8", [] { return RgbPng(8); }}, FormatCase{"png_rgb_16", [] { return RgbPng(16); }},
        FormatCase{"png_rgb_8_interlaced", [] { return RgbPng(8, true); }},
        FormatCase{"png_rgba_8", [] { return AlphaPng(PNG_COLOR_TYPE_RGB_ALPHA, 8); }},
        FormatCase{"png_rgba_16", [] { return AlphaPng(PNG_COLOR_TYPE_RGB_ALPHA, 16); }},
        FormatCase{"bmp_1", [] { return PaletteBmp(1); }},
        FormatCase{"bmp_1_core_header", [] { return PaletteBmp(1, 12); }},
        FormatCase{"bmp_4", [] { return PaletteBmp(4); }}, FormatCase{"bmp_8", [] { return PaletteBmp(8); }},
        FormatCase{"bmp_16", [] { return Bmp16(); }}, FormatCase{"bmp_24", [] { return Bmp24(false); }},
        FormatCase{"bmp_24_top_down", [] { return Bmp24(true); }}, FormatCase{"bmp_32_alpha", [] { return Bmp32(0); }},
        FormatCase{"bmp_32_no_alpha", [] { return Bmp32(1); }},
        FormatCase{"bmp_32_v5_bit_fields", [] { return Bmp32(2); }},
        FormatCase{"pbm_text",
                   [] { return MakePnm('1', kW, kH, 1, [](int x, int y, int) { return Ink(x, y) ? 1 : 0; }); }},
        FormatCase{"pbm_binary",
                   [] { return MakePnm('4', kW, kH, 1, [](int x, int y, int) { return Ink(x, y) ? 1 : 0; }); }},
        FormatCase{"pgm_text",
                   [] { return MakePnm('2', kW, kH, 255, [](int x, int y, int) { return Ink(x, y) ? 127 : 128; }); }},
        FormatCase{"pgm_binary_8",
                   [] { return MakePnm('5', kW, kH, 255, [](int x, int y, int) { return Ink(x, y) ? 127 : 128; }); }},
        // maxval 15: 7 gives (255 * 7 + 7) / 15 = 119, 8 gives 136.
        FormatCase{"pgm_binary_maxval_15",
                   [] { return MakePnm('5', kW, kH, 15, [](int x, int y, int) { return Ink(x, y) ? 7 : 8; }); }},
        // 16 bits: 32767 gives 127, 32768 gives 128.
        FormatCase{
            "pgm_binary_16",
            [] { return MakePnm('5', kW, kH, 65535, [](int x, int y, int) { return Ink(x, y) ? 32767 : 32768; }); }},
        FormatCase{"ppm_binary",
                   [] {
                       return MakePnm('6', kW, kH, 255, [](int x, int y, int k) {
                           return Ink(x, y) ? (k == 0 ? 200 : k == 1 ? 50 : 60) : (k == 1 ? 200 : 90);
                       });
                   }}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The luminance rule to the unit: green 217 is 127.4 (ink), 218 is 128.0
// (not); pure red is dark (76), pure blue darker (29); grey 127 is ink,
// 128 not; black at alpha 127 is not, at 128 it is.
TEST(InkRule, LuminanceAndAlphaToTheUnit)
{
    const std::vector<std::array<int, 4>> pixels = {{0, 217, 0, 255}, {0, 218, 0, 255},     {255, 0, 0, 255},
                                                    {0, 0, 255, 255}, {127, 127, 127, 255}, {128, 128, 128, 255},
                                                    {0, 0, 0, 127},   {0, 0, 0, 128}};
    PngLayout s{static_cast<int>(pixels.size()), 1, PNG_COLOR_TYPE_RGB_ALPHA, 8};
    s.sample = [&](int x, int, int k) { return pixels[static_cast<std::size_t>(x)][static_cast<std::size_t>(k)]; };
    EXPECT_EQ(fc::InkPictureText(fc::DecodeInkPicture(MakePng(s), "rule.png")), "#.###..#\n");
}

// ---- refusals ----

TEST(PictureFile, RefusesWhatIsNoPictureItReadsByName)
{
    const std::string png = GreyPng(8), bmp = Bmp24(false);
    const std::string pbm = MakePnm('4', kW, kH, 1, [](int x, int y, int) { return Ink(x, y) ? 1 : 0; });
    const std::string pgm = MakePnm('2', kW, kH, 255, [](int, int, int) { return 0; });
    PngLayout huge{10000, 10000, PNG_COLOR_TYPE_GRAY, 8};
    huge.headerOnly = true;
    BmpSpec rle{kW, kH, 8};
    rle.compression = 1;
    rle.palette = {0, 0xFFFFFF};
    rle.pixel = [](int, int) { return 0u; };
    struct Case {
        const char* name;
        std::string bytes;
        std::string says;
    };
    const Case cases[] = {
        {"png cut short", png.substr(0, png.size() - 20), "is no PNG that can be read"},
        {"png cut in its header", png.substr(0, 20), "is no PNG that can be read"},
        {"png 10000 x 10000", MakePng(huge), "is 10000 x 10000 pixels, larger than a glyph picture may be"},
        {"bmp cut short", bmp.substr(0, bmp.size() - 3), "is cut short"},
        {"bmp cut in its header", bmp.substr(0, 30), "is cut short"},
        {"bmp 10000 x 10000",
         [] {
             BmpSpec b{10000, 10000, 1};
             b.palette = {0, 0xFFFFFF};
             b.pixel = [](int, int) { return 0u; };
             return MakeBmp(b).substr(0, 62);
         }(),
         "is 10000 x 10000 pixels"},
        {"bmp run lengths", MakeBmp(rle), "is a compressed BMP (compression 1)"},
        {"pbm cut short", pbm.substr(0, pbm.size() - 1), "is cut short"},
        {"pgm text cut short", pgm.substr(0, pgm.size() - 6), "is cut short"},
        {"pbm 10000 x 10000", "P4\n10000 10000\n", "is 10000 x 10000 pixels"},
        {"pgm sample over maxval", "P2 1 1 15 16\n", "has a sample over its maxval 15"},
        {"text", "hello, this is no picture\n", "is no picture this program reads"},
        {"empty", "", "is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THAT(ErrorOf([&] { fc::DecodeInkPicture(c.bytes, "dir/icon.x"); }),
                    ::testing::AllOf(::testing::StartsWith("Picture 'dir/icon.x' "), HasSubstr(c.says)));
    }
}

// ---- in a table ----

fc::DecodedTable Decoded(const fc::TypedSettings& typed)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(fc::Convert(RequestOf(typed)).text);
    EXPECT_TRUE(table.Valid());
    return table;
}

// A glyph's rows as '#' and '.', from the table's top row.
std::string GlyphText(const fc::DecodedTable& table, int code)
{
    const int at = table.Find(code);
    if (at < 0) return "(no glyph " + std::to_string(code) + ")";
    const fc::DecodedGlyph& g = table.glyphs[static_cast<std::size_t>(at)];
    std::string t;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) t += g.Ink(x, y) ? '#' : '.';
        t += "\n";
    }
    return t;
}

const std::string kBattery = "P1\n6 4\n011110\n111111\n100001\n011110\n";

TEST(PictureGlyph, StandsOnTheBaselinePixelForPixel)
{
    Folder folder;
    const std::string battery = folder.Write("battery.pbm", kBattery);
    struct Case {
        const char* glyph;
        int height;  // the table's rows
        int top;  // the picture's first row in the table
    };
    // The degree sign holds row 0 of the font and the 0 row 8, the baseline's
    // row: the table is rows 0 to 8 unless the picture goes lower.
    const Case cases[] = {
        {"", 9, 5},  // its bottom row on the baseline's: rows 5 to 8
        {"@0", 9, 5},   {"@3", 9, 2},   {"@ +5", 9, 0},
        {"@top", 9, 0}, {"@-2", 11, 7},  // two rows lower: the table grows to row 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.glyph);
        fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48");
        typed.glyphs = {"128=U+00B0", "129=" + battery + c.glyph};
        const fc::DecodedTable table = Decoded(typed);
        EXPECT_EQ(table.height, c.height);
        // The picture's six columns, one blank column after it as after any glyph.
        std::string want;
        const std::vector<std::string> rows = {"011110", "111111", "100001", "011110"};
        for (int y = 0; y < c.height; ++y) {
            const int r = y - c.top;
            std::string line = r >= 0 && r < 4 ? rows[static_cast<std::size_t>(r)] : "000000";
            for (char& ch : line) ch = ch == '1' ? '#' : '.';
            want += line + ".\n";
        }
        EXPECT_EQ(GlyphText(table, 129), want);
    }
}

TEST(PictureGlyph, ATallPictureHangsFromTheFontsTopAndJoinsTheCell)
{
    Folder folder;
    // 12 rows, taller than the ascent of 9: rows 0 to 11 of the font.
    std::string bar = "P1\n2 12\n";
    for (int y = 0; y < 12; ++y) bar += "11\n";
    const std::string tall = folder.Write("tall.pbm", bar);
    fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48");
    typed.glyphs = {"129=" + tall};
    const fc::DecodedTable table = Decoded(typed);
    EXPECT_EQ(table.height, 12);
    EXPECT_EQ(GlyphText(table, 129), Text(std::vector<std::string>(12, "##.")));

    typed.glyphs = {"129=" + tall + "@1"};
    EXPECT_EQ(ErrorOf([&] { fc::Convert(RequestOf(typed)); }),
              "Glyph '129=" + tall +
                  "@1': the picture's top would stand 4 rows above the font's top (its ascent is 9 "
                  "rows); raise it less, or give @top");
}

TEST(PictureGlyph, AStripGivesOneGlyphACell)
{
    Folder folder;
    // Four cells of 3 columns: a bar at column k % 3 of cell k, k + 1 rows high.
    std::string strip = "P1\n12 4\n";
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 12; ++x) strip += x % 3 == (x / 3) % 3 && 3 - y <= x / 3 ? "1 " : "0 ";
        strip += "\n";
    }
    const std::string path = folder.Write("icons.pbm", strip);
    fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48");
    typed.glyphs = {"130-133=" + path};
    const fc::Conversion conversion = fc::Convert(RequestOf(typed));
    const fc::DecodedTable table = fc::ReadIncludeFile(conversion.text);
    // Rows 2 to 8, the picture's 4 rows the last four. Each glyph is as wide
    // as its ink and one blank column, like any glyph's.
    EXPECT_EQ(GlyphText(table, 130), Text({"..", "..", "..", "..", "..", "..", "#."}));
    EXPECT_EQ(GlyphText(table, 131), Text({"...", "...", "...", "...", "...", ".#.", ".#."}));
    EXPECT_EQ(GlyphText(table, 132), Text({"....", "....", "....", "....", "..#.", "..#.", "..#."}));
    EXPECT_EQ(GlyphText(table, 133), Text({"..", "..", "..", "#.", "#.", "#.", "#."}));
    EXPECT_THAT(conversion.text, HasSubstr("' from cell 1 of 4 of icons.pbm\r\n"));
    EXPECT_THAT(conversion.text, HasSubstr("' from cell 4 of 4 of icons.pbm\r\n"));

    typed.glyphs = {"130-134=" + path};
    EXPECT_EQ(ErrorOf([&] { fc::Convert(RequestOf(typed)); }),
              "Glyph '130-134=" + path + "': the picture '" + path +
                  "' is 12 pixels wide, which does not cut into 5 equal cells");
}

TEST(PictureGlyph, TheCommentTheBudgetAndTheErrorsNameThePicture)
{
    Folder folder;
    const std::string battery = folder.Write("battery.pbm", kBattery);
    fc::TypedSettings typed = FileSettings(kDisplay, "12px", "48");
    typed.glyphs = {"129=" + battery};
    EXPECT_THAT(fc::Convert(RequestOf(typed)).text, HasSubstr("' Code for \x81\r\n' from battery.pbm\r\n  $07,"));
    typed.budget = "1";
    EXPECT_THAT(ErrorOf([&] { fc::Convert(RequestOf(typed)); }), HasSubstr("(code 129, from battery.pbm, 10 bytes)"));

    typed.budget.clear();
    const std::string missing = folder.Path() + "/gone.png";
    typed.glyphs = {"129=" + missing};
    EXPECT_THAT(ErrorOf([&] { fc::Convert(RequestOf(typed)); }),
                ::testing::StartsWith("Glyph '129=" + missing + "': Picture '" + missing + "' cannot be read"));
    const std::string text = folder.Write("notes.bmp", "not a picture at all");
    typed.glyphs = {"129=" + text};
    EXPECT_EQ(ErrorOf([&] { fc::Convert(RequestOf(typed)); }),
              "Glyph '129=" + text + "': Picture '" + text +
                  "' is no picture this program reads (PNG, BMP, PBM, PGM or PPM)");
    typed.glyphs = {"129=" + battery + "@high"};
    EXPECT_EQ(fc::ParseSettings(typed).FirstError(),
              "Glyph '129=" + battery +
                  "@high': '@high' is not a place for the picture: give @N (rows above the "
                  "baseline, below when negative) or @top");
}

// A project keeps a picture's path against its own folder, its place as written.
TEST(PictureGlyph, AProjectKeepsThePictureRelativeToItsFolder)
{
    Folder folder;
    folder.Write("icons/battery.pbm", kBattery);
    fs::copy_file(kDisplay, fs::path(folder.Path()) / "display.bdf");
    fs::create_directories(fs::path(folder.Path()) / "sub");
    fs::copy_file(kDisplay, fs::path(folder.Path()) / "sub" / "display.bdf");
    const std::string base = fs::path(folder.Path()).generic_string();
    const std::string text = "font-converter-project 1\nfont-file = display.bdf\nsize = 12px\nrange = 48\n"
                             "glyph = 129 = icons/battery.pbm@2\n";
    const fc::Project project = fc::ReadProject(text, base);
    EXPECT_EQ(project.settings.glyphs, (std::vector<std::string>{"129=" + base + "/icons/battery.pbm@2"}));
    EXPECT_THAT(fc::Convert(RequestOf(project.settings)).text, HasSubstr("' from battery.pbm\r\n"));
    EXPECT_THAT(fc::WriteProject(project, base), HasSubstr("\nglyph = 129=icons/battery.pbm@2\n"));
    EXPECT_EQ(fc::ReadProject(fc::WriteProject(project, base), base).settings.glyphs, project.settings.glyphs);
    const auto names = fc::ProjectFileNames(text);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].path, "icons/battery.pbm");
    EXPECT_TRUE(names[1].glyphSource);
    // From a folder without it, the picture is named on its line.
    EXPECT_THAT(ErrorOf([&] { fc::ReadProject(text, base + "/sub"); }),
                ::testing::AllOf(HasSubstr("line 5: the picture '"), HasSubstr("sub/icons/battery.pbm' of glyph")));
}

}  // namespace
