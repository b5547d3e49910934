// Pictures at codes of the table from the command line: the bytes are the
// library's, the picture's pixels stand in the table, and a picture that
// cannot be read is refused by name with nothing written.
#include "RunCli.h"
#include "run/Run.h"
#include "tests/support/Pictures.h"
#include "writer/Reader.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fc::test {
namespace {

// The installed font file itself, not a copy among the fixtures: these tests need it at this path.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kPrefix = "font-converter-cli: ";

// A battery 12 x 7, drawn with alpha: its outline opaque black, its
// inside transparent, its three bars dark grey.
std::string BatteryPng()
{
    // Seven rows of twelve characters, '#' for ink. They must keep the 12 x 7 given to PngLayout
    // below, because the sampler indexes them with its x and y.
    static const char* const rows[] = {
        ".##########.", ".#........##", ".#.##.##..##", ".#.##.##...#", ".#.##.##..##", ".#........##", ".##########.",
    };
    PngLayout s(12, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8);
    // k is the channel: 0 to 2 are the colours and 3 is alpha. A '#' gives 40, 40, 40, 255 and a
    // '.' gives 0 in all four. The transparent pixels are thus darker than the ink, and a reader
    // that looked at colour alone would get the picture wrong.
    s.sample = [](int x, int y, int k) {
        const char c = rows[y][x];
        if (c == '.') return 0;  // transparent black
        return k == 3 ? 255 : 40;
    };
    return MakePng(s);
}

TEST(CliPicture, ABatteryBesideADegreeSignHasTheLibrarysBytesAndThePicturesPixels)
{
    TempDir dir;
    WriteFile(dir.File("battery.png"), BatteryPng());
    const CliResult r = RunCli({"--font-file", kDejaVu, "--size", "16px", "--glyph", "128=U+00B0", "--glyph",
                                "129=" + dir.File("battery.png"), "-o", dir.File("d.inc")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = ReadFile(dir.File("d.inc"));
    // The command line's settings again, for the library. The range was not typed above, so the
    // command line's default, "32 - 126", has to be spelled out here or the two texts could
    // differ.
    TypedSettings typed;
    typed.fontFile = kDejaVu;
    typed.size = "16px";
    typed.range = "32 - 126";
    typed.glyphs = {"128=U+00B0", "129=" + dir.File("battery.png")};
    const ParsedSettings parsed = ParseSettings(typed);
    ASSERT_TRUE(parsed.Ok()) << parsed.FirstError();
    EXPECT_EQ(text, Convert(*parsed.request).text);
    // The file's name follows "from" directly, without its folder, so the table's text does not
    // depend on where the picture lay.
    EXPECT_THAT(text, ::testing::HasSubstr("' from battery.png\r\n"));

    // The picture's columns 1 to 11 (column 0 holds no ink, and stays),
    // its bottom row on the baseline, the row a capital H's bottom is on.
    const DecodedTable table = ReadIncludeFile(text);
    ASSERT_TRUE(table.Valid());
    const DecodedGlyph& battery = table.glyphs[static_cast<std::size_t>(table.Find(129))];
    const DecodedGlyph& h = table.glyphs[static_cast<std::size_t>(table.Find('H'))];
    // -1 stands for no ink seen yet. Rows are scanned from the top, so the last row with ink stays
    // as the bottom, and the top is set once, at the first.
    int hBottom = -1, batteryBottom = -1, batteryTop = -1;
    for (int y = 0; y < table.height; ++y)
        for (int x = 0; x < 16; ++x) {
            if (h.Ink(x, y)) hBottom = y;
            if (battery.Ink(x, y)) {
                batteryBottom = y;
                if (batteryTop < 0) batteryTop = y;
            }
        }
    EXPECT_EQ(batteryBottom, hBottom);
    // Seven rows of ink lie between top and bottom inclusive, so the difference is 6.
    EXPECT_EQ(batteryBottom - batteryTop, 6);
    // One more than the picture's 12 columns. The loop below matches columns 0 to 11 one to one,
    // so the added column is on the right.
    EXPECT_EQ(battery.width, 13);
    // Four rows are enough to tell the picture: rows 4 to 6 repeat rows 2 to 0.
    const std::string picture[] = {".##########.", ".#........##", ".#.##.##..##", ".#.##.##...#"};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(battery.Ink(x, batteryTop + y), picture[y][static_cast<std::size_t>(x)] == '#') << x << "," << y;
}

TEST(CliPicture, APictureThatCannotBeReadIsRefusedByNameAndNothingIsWritten)
{
    TempDir dir;
    const std::string png = BatteryPng();
    PngLayout huge(10000, 10000, PNG_COLOR_TYPE_GRAY, 8);
    huge.headerOnly = true;
    struct Case {
        const char* name;
        std::string bytes;
        std::string says;
    };
    // The PBM has a header and no pixels, yet the message expected is about its size, not about
    // missing data: the declared 10000 x 10000 must be refused before any pixel is read.
    const Case cases[] = {
        {"cut.png", png.substr(0, png.size() / 2), "is no PNG that can be read: the file is cut short"},
        {"huge.png", MakePng(huge), "is 10000 x 10000 pixels, larger than a glyph picture may be"},
        {"huge.pbm", "P4\n10000 10000\n", "is 10000 x 10000 pixels, larger than a glyph picture may be"},
        {"cut.bmp", "BM\x10", "is cut short"},
        {"text.pgm", "a note, not a picture", "is no picture this program reads"},
    };
    // Each case runs twice, once towards a name that does not exist and once towards this file, so
    // that both creating and replacing are ruled out.
    WriteFile(dir.File("old.inc"), "the old table\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir.File(c.name), c.bytes);
        for (const std::string out : {"new.inc", "old.inc"}) {
            const CliResult r = RunCli(
                {"--font-file", kDejaVu, "--size", "16px", "--glyph", "129=" + dir.File(c.name), "-o", dir.File(out)});
            EXPECT_EQ(r.exitCode, 1);
            // The message nests: the glyph setting as typed, then the picture's path, then the
            // reason. Only its start is compared, so it may go on after the reason.
            EXPECT_THAT(r.err, ::testing::StartsWith(kPrefix + "Glyph '129=" + dir.File(c.name) + "': Picture '" +
                                                     dir.File(c.name) + "' " + c.says));
        }
        EXPECT_EQ(ReadFile(dir.File("old.inc")), "the old table\n");
        const std::vector<std::string> entries = dir.Entries();
        // The folder also holds the pictures of this case and the earlier ones, so the absence of
        // new.inc is checked by itself instead of comparing the whole listing.
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "new.inc"), 0);
    }
}

}  // namespace
}  // namespace fc::test
