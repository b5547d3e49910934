// --check and --preview as a build script sees them.
#include "RunCli.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fc::test {
namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

std::string Convert(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--font-file", kFixture, "--size", "9"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST(CliCheck, EveryGoldenFilePassesWithItsSummary) {
    for (const auto& entry : std::filesystem::directory_iterator(FC_CLI_GOLDEN)) {
        const std::string path = entry.path().string();
        const CliResult r = RunCli({"--check", path});
        EXPECT_EQ(r.exitCode, 0) << path << "\n" << r.err;
        EXPECT_EQ(r.err, "") << path;
        EXPECT_TRUE(r.out.starts_with(path + ": ")) << r.out;
    }
    const CliResult r = RunCli({"--check", std::string(FC_CLI_GOLDEN) + "/code-columns-proportional.inc"});
    EXPECT_EQ(r.out, std::string(FC_CLI_GOLDEN) +
                         "/code-columns-proportional.inc: 95 glyphs, codes 32-126, height 12, column scan, Code table\n");
}

TEST(CliCheck, ProblemsGoToStandardErrorAsFileLineMessageAndExitOne) {
    TempDir dir;
    std::string text = Convert({"--range", "32, 33, 65"});
    // Line 7 is the third index entry, line 15 the data of "!".
    text.replace(text.find("$0C,$00,_ ' 3"), 13, "$0D,$00,_ ' 3");
    text.replace(text.find("$02,$FF,$00,_"), 13, "$02,$FF,$0G,_");
    WriteFile(dir.File("bad.inc"), text);
    const CliResult r = RunCli({"--check", dir.File("bad.inc"), "--preview", dir.File("bad.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, dir.File("bad.inc") + ":7: index entry 3 (glyph $41) holds the offset 13; the glyphs before it end at 12\n" +
                         dir.File("bad.inc") + ":15: '$0G' is not a one-byte hexadecimal element ($00 to $FF)\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"bad.inc"});  // no picture of a bad table
}

TEST(CliCheck, ReadsStandardInputAndWarnsOfLfLineEnds) {
    std::string text = Convert({"--cdata", "--scan-x", "--range", "65"});
    std::string lf;
    for (char c : text)
        if (c != '\r') lf += c;
    const CliResult r = RunCli({"--check", "-"}, lf);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "<stdin>: 1 glyph, codes 65, height 7, row scan, Cdata table\n");
    EXPECT_EQ(r.err, "<stdin>:1: warning: line ends with LF alone; the program writes CR LF line ends\n");
}

TEST(CliCheck, AMissingFileExitsOneAndCheckTakesNoOutputFile) {
    const CliResult missing = RunCli({"--check", "/nonexistent/x.inc"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "font-converter-cli: cannot read /nonexistent/x.inc: No such file or directory\n");
    const CliResult both = RunCli({"--check", "x.inc", "-o", "y.inc"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.err.starts_with("font-converter-cli: --check and -o cannot be used together\n")) << both.err;
}

TEST(CliPreview, WritesAPngWithTheConversionAndWithACheck) {
    TempDir dir;
    const CliResult r = RunCli({"--font-file", kFixture, "--size", "9", "--range", "32, 33, 65", "-o",
                                dir.File("f.inc"), "--preview", dir.File("f.png")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string png = ReadFile(dir.File("f.png"));
    EXPECT_TRUE(png.starts_with(kPngSignature));
    // The checked file draws the same picture as the conversion that wrote it.
    const CliResult c = RunCli({"--check", dir.File("f.inc"), "--preview", dir.File("c.png")});
    ASSERT_EQ(c.exitCode, 0) << c.err;
    EXPECT_EQ(ReadFile(dir.File("c.png")), png);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"c.png", "f.inc", "f.png"}));
}

TEST(CliPreview, AFailedConversionLeavesTheOldPictureAlone) {
    TempDir dir;
    WriteFile(dir.File("old.png"), "old picture");
    const CliResult r = RunCli({"--font-file", kFixture, "--size", "9", "--range", "1 - 5", "--preview",
                                dir.File("old.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadFile(dir.File("old.png")), "old picture");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"old.png"});
}

// A picture never replaces the table it is drawn from, nor the table written with it.
TEST(CliPreview, NeverLandsOnTheTableItComesFrom) {
    TempDir dir;
    ASSERT_EQ(RunCli({"--font-file", kFixture, "--size", "9", "-o", dir.File("f.inc")}).exitCode, 0);
    const std::string table = ReadFile(dir.File("f.inc"));

    const CliResult checked = RunCli({"--check", dir.File("f.inc"), "--preview", dir.File("f.inc")});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("it is the checked file"), std::string::npos) << checked.err;

    const CliResult both = RunCli({"--font-file", kFixture, "--size", "9", "-o", dir.File("f.inc"), "--preview",
                                   dir.File("./f.inc")});
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_NE(both.err.find("-o and --preview name the same file"), std::string::npos) << both.err;

    EXPECT_EQ(ReadFile(dir.File("f.inc")), table);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.inc"});
}

} // namespace
} // namespace fc::test
