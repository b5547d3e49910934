// The command line's options for a small display: --size in pixels,
// --glyph, --tabular-digits, --range-from and --budget, as a build script
// sees them: exit status, messages, and the file written or left alone.
#include "RunCli.h"

#include <gtest/gtest.h>

namespace fc::test {
namespace {

// Stays ahead of the constants built from it: within one source file such objects are initialised
// in the order they are written.
const std::string kFonts = FC_TEST_FONTS;
const std::string kDisplay = kFonts + "/display.bdf";
const std::string kIcons = kFonts + "/display-icons.bdf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kPrefix = "font-converter-cli: ";

// Puts the bitmap font and its one size, 12 pixels, before a case's own options, so that each case
// lists just what it is about. The vector comes by value, so the insertion leaves the caller's
// copy alone.
std::vector<std::string> Display(std::vector<std::string> args)
{
    args.insert(args.begin(), {"--font-file", kDisplay, "--size", "12px"});
    return args;
}

// The label is also the end of the test's name, so it must be unique and hold only letters, digits
// and underscores. In the cases below, exit code 2 goes with an option value wrong in itself, and
// 1 with one that fails against the font, a file or the budget.
struct Refusal {
    const char* label;
    std::vector<std::string> args;
    int exitCode;
    std::string message;  // standard error's first line after the prefix
};

// GoogleTest finds this by argument-dependent lookup, so it has to share a namespace with Refusal;
// without it a failure would print the struct as raw bytes.
void PrintTo(const Refusal& c, std::ostream* os)
{
    *os << c.label;
}

class CliDisplayRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CliDisplayRefusal, ExitsWithTheMessageAndWritesNothing)
{
    const Refusal& c = GetParam();
    TempDir dir;
    std::vector<std::string> args = c.args;
    // The output file goes into a new, empty folder, so a single entry there afterwards means the
    // refused run wrote something.
    args.insert(args.end(), {"-o", dir.File("out.inc")});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, "");
    // Only the first line is compared, and in full. With no line break find gives npos, and substr
    // then takes the whole text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), kPrefix + c.message);
    EXPECT_TRUE(dir.Entries().empty());
}

// Two messages carry worked numbers. 10 points at 96 dpi are 10 x 96 / 72 = 13.3, hence
// "13-pixel". The four glyphs take 15 + 13 + 11 + 9 = 48 bytes with their index entries, and the
// table's two opening bytes make 50, one over the budget of 49.
INSTANTIATE_TEST_SUITE_P(
    Options, CliDisplayRefusal,
    ::testing::Values(
        Refusal{"PixelsBeyondATable",
                {"--font-file", kDisplay, "--size", "60px"},
                2,
                "Font size 60px is out of range: a table's height is 1 to 50 pixels"},
        Refusal{"BitmapFontInPoints",
                {"--font-file", kDisplay, "--size", "10"},
                1,
                "Font '" + kDisplay +
                    "' has no 13-pixel size (10 points at 96 dpi); its sizes are 12 pixels: "
                    "write '12px' as the size to convert it at its own size"},
        Refusal{"BitmapFontTooTall",
                {"--font-file", kDisplay, "--size", "8px", "--range", "48, 106"},
                1,
                "Font '" + kDisplay +
                    "' is a bitmap font with no size whose table is at most 8 pixels high; "
                    "its sizes are 12 pixels: write '12px' for its 12-pixel size"},
        Refusal{"GlyphSpansOfTwoLengths", Display({"--glyph", "128-131=" + kIcons + ":U+E000-U+E002"}), 2,
                "Glyph '128-131=" + kIcons +
                    ":U+E000-U+E002': 4 codes but 3 characters; the two spans must be as long"},
        Refusal{"GlyphTheFontLacks", Display({"--glyph", "128=U+2603"}), 1,
                "Glyph '128=U+2603': the font has no character U+2603"},
        Refusal{"GlyphTheIconFontLacks", Display({"--glyph", "128=" + kIcons + ":U+E009"}), 1,
                "Glyph '128=" + kIcons + ":U+E009': '" + kIcons + "' has no character U+E009"},
        Refusal{"GlyphFromNoFont", Display({"--glyph", "128=" + kFonts + "/not-a-font.ttf:U+41"}), 1,
                "Glyph '128=" + kFonts + "/not-a-font.ttf:U+41': Font file '" + kFonts +
                    "/not-a-font.ttf' could not be read as a font"},
        Refusal{"BudgetNotANumber", Display({"--budget", "2k"}), 2, "Budget: '2k' is not a valid integer value"},
        Refusal{"BudgetExceeded", Display({"--range", "48, 49, 55, 106", "--budget", "49"}), 1,
                "The table takes 50 bytes, over the budget of 49 bytes by 1; it is not written. Its widest glyphs, "
                "each with its index entry: '7' (code 55, 15 bytes), '0' (code 48, 13 bytes), '1' (code 49, 11 bytes), "
                "'j' (code 106, 9 bytes)"},
        Refusal{"ProgramMissing", Display({"--range-from", "/nonexistent/main.bas"}), 1,
                "cannot read '/nonexistent/main.bas': No such file or directory"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CliDisplay, PixelSizesNameTheirTablesInABatch)
{
    TempDir dir;
    const CliResult r = RunCli({"--font-file", kDejaVu, "--size", "8px,16px", "--output-dir", dir.Path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The names are expected in text order, '1' before '8', not in the order of the sizes asked
    // for.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"DejaVuSans_16px.inc", "DejaVuSans_8px.inc"}));
    const std::string sixteen = ReadFile(dir.File("DejaVuSans_16px.inc"));
    // The height comes first, then the bytes a column needs: 16 pixels take 2, and the 8-pixel
    // table below takes 1.
    EXPECT_NE(sixteen.find("Dim DejaVuSans_16px As Code = $10,$02,_"), std::string::npos);
    EXPECT_NE(ReadFile(dir.File("DejaVuSans_8px.inc")).find("Dim DejaVuSans_8px As Code = $08,$01,_"),
              std::string::npos);
    // The same as one table at a time.
    EXPECT_EQ(RunCli({"--font-file", kDejaVu, "--size", "16px"}).out, sixteen);
}

// The table holds codes 48, 49, 128 and 129. Four index entries of 2 bytes, low byte first, put
// the first glyph at 8; a width byte and 5 columns of 2 bytes make 11 a glyph, so the others start
// at 19, 30 and 41 ($13, $1E, $29).
TEST(CliDisplay, AProgramsCharactersJoinedByTheRangeAndTheGlyphs)
{
    TempDir dir;
    // Of the quoted texts only "10" selects characters; the "A" stands in a REM comment and must
    // stay out of the table.
    WriteFile(dir.File("main.bas"), "' the display's words\r\nPrint \"10\", 128\r\nREM \"A\"\r\n");
    const CliResult r = RunCli(Display(
        {"--range-from", dir.File("main.bas"), "--glyph", "128-129=" + kIcons + ":U+E000-U+E001", "--tabular-digits"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // 0 and 1 (as wide as the 0, the widest digit), 11 bytes each with
    // the 9 rows in 2 bytes a column; the box as wide, and the bar.
    EXPECT_NE(r.out.find("  $08,$00,_ ' 1\r\n  $13,$00,_ ' 2\r\n  $1E,$00,_ ' 3\r\n  $29,$00,_ ' 4\r\n"),
              std::string::npos)
        << r.out;
    // The width byte shows the padding: without --tabular-digits the 1 is 4 columns wide, as its
    // 11 bytes in the budget message show (2 + 1 + 4 x 2).
    EXPECT_NE(r.out.find("' Code for 1\r\n'\r\n  $05,"), std::string::npos);
    EXPECT_NE(r.out.find("' from U+E001 of display-icons.bdf\r\n"), std::string::npos);
    EXPECT_EQ(r.out.find("' Code for A"), std::string::npos);

    // --range adds its codes; a program without literals says so.
    WriteFile(dir.File("empty.bas"), "x = 1\r\n");
    // An empty selection is a warning, not a refusal, here where --range still supplies a code.
    const CliResult joined = RunCli(Display({"--range-from", dir.File("empty.bas"), "--range", "65"}));
    ASSERT_EQ(joined.exitCode, 0) << joined.err;
    EXPECT_EQ(joined.err, kPrefix + "warning: The program '" + dir.File("empty.bas") +
                              "' has no string literal (\"...\") outside comments: it selects no character\n");
    EXPECT_NE(joined.out.find("' Code for A"), std::string::npos);
}

// The limit is inclusive: the codes refused above at 49 bytes pass at exactly 50, and the file
// equals what a run without a budget prints.
TEST(CliDisplay, ABudgetMetWritesTheTable)
{
    TempDir dir;
    const CliResult r = RunCli(Display({"--range", "48, 49, 55, 106", "--budget", "50", "-o", dir.File("t.inc")}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(dir.File("t.inc")), RunCli(Display({"--range", "48, 49, 55, 106"})).out);
}

}  // namespace
}  // namespace fc::test
