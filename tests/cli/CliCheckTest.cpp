// --check and --preview as a build script sees them.
#include "RunCli.h"

#include "writer/Reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace fc::test {
namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

std::string Convert(const std::vector<std::string>& extra)
{
    std::vector<std::string> args{"--font-file", kFixture, "--size", "9"};
    args.insert(args.end(), extra.begin(), extra.end());
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST(CliCheck, EveryGoldenFilePassesWithItsSummary)
{
    for (const auto& entry : std::filesystem::directory_iterator(FC_CLI_GOLDEN)) {
        const std::string path = entry.path().string();
        const CliResult r = RunCli({"--check", path});
        EXPECT_EQ(r.exitCode, 0) << path << "\n" << r.err;
        EXPECT_EQ(r.err, "") << path;
        EXPECT_TRUE(r.out.starts_with(path + ": ")) << r.out;
    }
    const CliResult r = RunCli({"--check", std::string(FC_CLI_GOLDEN) + "/code-columns-proportional.inc"});
    EXPECT_EQ(
        r.out,
        std::string(FC_CLI_GOLDEN) +
            "/code-columns-proportional.inc: 95 glyphs, codes 32-126, height 12, column scan, Code table, 741 bytes\n");
}

TEST(CliCheck, ProblemsGoToStandardErrorAsFileLineMessageAndExitOne)
{
    TempDir dir;
    std::string text = Convert({"--range", "32, 33, 65"});
    // Line 7 is the third index entry, line 15 the data of "!".
    text.replace(text.find("$0C,$00,_ ' 3"), 13, "$0D,$00,_ ' 3");
    text.replace(text.find("$02,$FF,$00,_"), 13, "$02,$FF,$0G,_");
    WriteFile(dir.File("bad.inc"), text);
    const CliResult r = RunCli({"--check", dir.File("bad.inc"), "--preview", dir.File("bad.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, dir.File("bad.inc") +
                         ":7: index entry 3 (glyph $41) holds the offset 13; the glyphs before it end at 12\n" +
                         dir.File("bad.inc") + ":15: '$0G' is not a one-byte hexadecimal element ($00 to $FF)\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"bad.inc"});  // no picture of a bad table
}

// A stray line in the index breaks the table's continued lines: 169 problems
// follow from it (the index and the glyphs after it stand outside the
// table). The stray line comes first and says so; the rest follow by line.
TEST(CliCheck, TheFirstCauseComesFirst)
{
    TempDir dir;
    std::string text = ReadFile(std::string(FC_CLI_GOLDEN) + "/code-columns-proportional.inc");
    std::size_t at = 0;
    for (int line = 1; line < 30; ++line) at = text.find('\n', at) + 1;
    text.insert(at, "  hello there\r\n");  // line 30, among the index's 95 entries
    WriteFile(dir.File("stray.inc"), text);
    const CliResult r = RunCli({"--check", dir.File("stray.inc")});
    EXPECT_EQ(r.exitCode, 1);
    const std::string file = dir.File("stray.inc");
    EXPECT_TRUE(r.err.starts_with(
        file + ":30: unexpected line: 'hello there' (and 169 problems that follow from it)\n" + file +
        ":4: warning: no glyph carries its \"' Code for\" comment: the codes are unknown\n" + file +
        ":5: the index has 25 entries for 0 glyphs\n" + file +
        ":29: the table's last line ends with the continuation '_', but line 30 holds no table data\n" + file +
        ":31: table data outside the table"))
        << r.err.substr(0, 1000);
    EXPECT_TRUE(r.err.ends_with(file + ": ... and 70 more problems\n")) << r.err.substr(r.err.size() - 300);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 101);
}

TEST(CliCheck, ReadsStandardInputAndWarnsOfLfLineEnds)
{
    std::string text = Convert({"--cdata", "--scan-x", "--range", "65"});
    std::string lf;
    for (char c : text)
        if (c != '\r') lf += c;
    const CliResult r = RunCli({"--check", "-"}, lf);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "<stdin>: 1 glyph, codes 65, height 7, row scan, Cdata table, 12 bytes\n");
    EXPECT_EQ(r.err, "<stdin>:1: warning: line ends with LF alone; the program writes CR LF line ends\n");
}

TEST(CliCheck, AMissingFileExitsOneAndCheckTakesNoOutputFile)
{
    const CliResult missing = RunCli({"--check", "/nonexistent/x.inc"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "font-converter-cli: cannot read '/nonexistent/x.inc': No such file or directory\n");
    const CliResult both = RunCli({"--check", "x.inc", "-o", "y.inc"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_TRUE(both.err.starts_with("font-converter-cli: --check and -o cannot be used together\n")) << both.err;
}

TEST(CliPreview, WritesAPngWithTheConversionAndWithACheck)
{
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

TEST(CliPreview, AFailedConversionLeavesTheOldPictureAlone)
{
    TempDir dir;
    WriteFile(dir.File("old.png"), "old picture");
    const CliResult r =
        RunCli({"--font-file", kFixture, "--size", "9", "--range", "1 - 5", "--preview", dir.File("old.png")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(ReadFile(dir.File("old.png")), "old picture");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"old.png"});
}

// A picture never replaces the table it is drawn from, nor the table written with it.
TEST(CliPreview, NeverLandsOnTheTableItComesFrom)
{
    TempDir dir;
    ASSERT_EQ(RunCli({"--font-file", kFixture, "--size", "9", "-o", dir.File("f.inc")}).exitCode, 0);
    const std::string table = ReadFile(dir.File("f.inc"));

    const CliResult checked = RunCli({"--check", dir.File("f.inc"), "--preview", dir.File("f.inc")});
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("it is the checked file"), std::string::npos) << checked.err;

    const CliResult both =
        RunCli({"--font-file", kFixture, "--size", "9", "-o", dir.File("f.inc"), "--preview", dir.File("./f.inc")});
    EXPECT_EQ(both.exitCode, 1);
    EXPECT_NE(both.err.find("-o and --preview name the same file"), std::string::npos) << both.err;

    // Standard input is the checked file too: "--check - --preview f.inc < f.inc".
    const int in = ::open(dir.File("f.inc").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    const CliResult piped = RunCliWithStdin({"--check", "-", "--preview", dir.File("f.inc")}, in);
    ::close(in);
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.err, "font-converter-cli: cannot write '" + dir.File("f.inc") +
                             "': it is the checked file (standard input)\n");

    EXPECT_EQ(ReadFile(dir.File("f.inc")), table);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.inc"});
}

// Every target is checked before any is written: when one of them is the
// input font, neither the table nor the picture is written.
TEST(CliPreview, ATargetThatIsTheInputFontStopsTheRunBeforeAnythingIsWritten)
{
    TempDir dir;
    const std::string fontBytes = ReadFile(kFixture);
    WriteFile(dir.File("font.bdf"), fontBytes);
    WriteFile(dir.File("old.inc"), "old table");
    struct Case {
        const char* name;
        std::vector<std::string> targets;  // after the font and size
    };
    const Case cases[] = {
        {"picture over the font, new table", {"-o", dir.File("new.inc"), "--preview", dir.File("font.bdf")}},
        {"picture over the font, old table", {"-o", dir.File("old.inc"), "--preview", dir.File("font.bdf")}},
        {"table over the font, new picture", {"-o", dir.File("font.bdf"), "--preview", dir.File("new.png")}},
        {"picture over the font by another name", {"-o", dir.File("new.inc"), "--preview", dir.File("./font.bdf")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--font-file", dir.File("font.bdf"), "--size", "9"};
        args.insert(args.end(), c.targets.begin(), c.targets.end());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("it is the input font file"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(dir.File("font.bdf")), fontBytes);
        EXPECT_EQ(ReadFile(dir.File("old.inc")), "old table");
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"font.bdf", "old.inc"}));
    }
}

// ---- hostile include files ----

const std::string kHead =
    "$ifndef _X_inc_\r\n$define _X_inc_\r\n\r\nDim X As Code = $32,$07,_ ' Font Height, Amount of bytes per Y\r\n";
const std::string kFoot = "  $FF\r\n\r\n$endif  ' _X_inc_\r\n";

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// Each file is made by the test (the large ones are not stored). Whatever it
// holds, --check answers with at most the first 100 problems and a count of
// the rest, every line short and free of control characters.
struct HostileCase {
    const char* label;
    std::function<std::string()> text;  // the file's bytes; none: `path` as it is
    std::string path;
    std::size_t lines;  // of standard error, exactly
    std::vector<std::string> mentions;  // texts standard error holds, "FILE" for the path as shown
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.label;
}

class CliHostileCheck : public ::testing::TestWithParam<HostileCase> {};

TEST_P(CliHostileCheck, AnswersBrieflyAndSafely)
{
    const HostileCase& c = GetParam();
    TempDir dir;
    std::string path = c.path;
    if (c.text) {
        path = dir.File(c.path);
        WriteFile(path, c.text());
    }
    const CliResult r = RunCli({"--check", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(static_cast<std::size_t>(std::count(r.err.begin(), r.err.end(), '\n')), c.lines) << r.err.substr(0, 2000);
    std::string shownPath = path;
    for (std::size_t at; (at = shownPath.find('\x1B')) != std::string::npos;) shownPath.replace(at, 1, "\\x1B");
    for (std::string text : c.mentions) {
        if (const auto at = text.find("FILE"); at != std::string::npos) text.replace(at, 4, shownPath);
        EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err.substr(0, 2000);
    }
    std::size_t longest = 0;
    for (std::size_t start = 0, end; (end = r.err.find('\n', start)) != std::string::npos; start = end + 1)
        longest = std::max(longest, end - start);
    EXPECT_LE(longest, shownPath.size() + 300) << "a message copies a long line";
    EXPECT_TRUE(std::none_of(r.err.begin(), r.err.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return (u < 0x20 && u != '\n') || u == 0x7F || (u >= 0x80 && u <= 0x9F);
    })) << "a control character reaches the terminal";
}

const std::string kTooLarge =
    "cannot read 'FILE': it is larger than 4194304 bytes (4 MB), the most an include file may hold";

INSTANTIATE_TEST_SUITE_P(
    Files, CliHostileCheck,
    ::testing::Values(
        // 2.3 MB: 100,000 glyphs of one element each claim 255 x 50 pixels apiece.
        HostileCase{
            "GlyphsClaimingTheWholeCell",
            [] { return kHead + Repeat("' Code for A\r\n  $FF,_\r\n", 100000) + kFoot; },
            "glyphs.inc",
            39,
            {"FILE:4: the index has 0 entries for 100000 glyphs\n",
             "FILE:80: glyph $41 and the 99962 after it are not decoded: the glyphs before it take 66082 bytes, "
             "more than a 16-bit index reaches\n"}},
        // Just under 4 MB of "x " on one line: read only up to the line's limit.
        HostileCase{"TokensOnOneLine",
                    [] { return "Dim X As Code = " + Repeat("x ", 2'000'000) + "\r\n"; },
                    "tokens.inc",
                    101,
                    {"FILE:1: the line is 4000016 characters long; only its first 16384 are read\n",
                     "FILE:1: missing comma before 'x'\n", "FILE: ... and "}},
        // A bad element on each of 400,000 lines, each read as a glyph of width 0.
        HostileCase{"ElementsOnManyLines",
                    [] { return kHead + Repeat("  255,_\r\n", 400000) + kFoot; },
                    "lines.inc",
                    101,
                    {"FILE:5: '255' is not a one-byte hexadecimal element ($00 to $FF)\n",
                     "FILE:53: glyph ? has the width 0\n", "FILE: ... and 465439 more problems\n"}},
        HostileCase{"OverTheLimit", [] { return std::string(4 * 1024 * 1024 + 1, ' '); }, "large.inc", 1, {kTooLarge}},
        HostileCase{"EndlessDevice", nullptr, "/dev/zero", 1, {kTooLarge}},
        // Escape sequences, NUL, CR and DEL shown, not sent; 50 KB of a line cut to 60 characters.
        HostileCase{"ControlCharactersAndALongLine",
                    [] {
                        constexpr char kControl[] = "Print \x1B]0;owned\x07\x1B[2J\0\r\x7F\x9B"
                                                    "2J\r\n";
                        return kHead + "  $FF\r\n" + std::string(kControl, sizeof kControl - 1) +
                               std::string(50000, 'A') + "\r\n$endif  ' _X_inc_\x1B[8m\r\n";
                    },
                    "control.inc",
                    5,
                    {"FILE:6: unexpected line: 'Print \\x1B]0;owned\\x07\\x1B[2J\\x00\\x0D\\x7F\\x9B2J'\n",
                     "FILE:7: unexpected line: '" + std::string(60, 'A') + "'...\n",
                     "FILE:7: the line is 50000 characters long; only its first 16384 are read\n",
                     "FILE:8: the $endif line closes '_X_inc_\\x1B[8m' but the guard is '_X_inc_'\n"}},
        // The file name is shown escaped as well.
        HostileCase{"ControlCharactersInTheName",
                    [] { return std::string("Print 1\r\n"); },
                    "name\x1B[31m.inc",
                    2,
                    {"FILE:1: unexpected line: 'Print 1'\n"}},
        // Text of another kind says so at once.
        HostileCase{
            "ByteOrderMark",
            [] { return "\xEF\xBB\xBF" + ReadFile(std::string(FC_CLI_GOLDEN) + "/code-columns-proportional.inc"); },
            "bom.inc",
            1,
            {"FILE:1: UTF-8 byte order mark at the start: the file must be 8-bit text\n"}},
        HostileCase{"CrAlone",
                    [] {
                        std::string text = ReadFile(std::string(FC_CLI_GOLDEN) + "/code-columns-proportional.inc");
                        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
                        return text;
                    },
                    "cr.inc",
                    1,
                    {"FILE:1: lines end with CR alone: the file's lines must end with CR LF\n"}}),
    [](const auto& info) { return std::string(info.param.label); });

// An endless pipe is read only to the limit: the bytes the test could write
// into it are the limit, what the pipe holds, and no more.
TEST(CliHostileCheck, EndlessStandardInputIsReadOnlyToTheLimit)
{
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const long pipeSize = ::fcntl(fds[1], F_GETPIPE_SZ);
    ASSERT_GT(pipeSize, 0);
    const auto oldPipe = std::signal(SIGPIPE, SIG_IGN);
    std::size_t written = 0;
    std::thread writer([&] {
        const std::string chunk = Repeat("x ", 32768);
        for (ssize_t n; (n = ::write(fds[1], chunk.data(), chunk.size())) > 0;) written += static_cast<std::size_t>(n);
    });
    const CliResult r = RunCliWithStdin({"--check", "-"}, fds[0]);
    ::close(fds[0]);  // the writer's next write fails
    writer.join();
    ::close(fds[1]);
    std::signal(SIGPIPE, oldPipe);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "font-converter-cli: cannot read standard input: it is larger than 4194304 bytes (4 MB), the "
                     "most an include file may hold\n");
    EXPECT_LE(written, fc::kMaxIncludeFileBytes + 1 + static_cast<std::size_t>(pipeSize));
}

}  // namespace
}  // namespace fc::test
