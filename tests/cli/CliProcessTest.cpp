// The command line as a build script sees it: exit status, standard output,
// standard error, and what happens to the output file.
#include "RunCli.h"
#include "../support/SizeMessages.h"

#include "core/font/Font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <cctype>
#include <sstream>

namespace fc::test {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// A bitmap font whose one size is 12 pixels. At the default 96 dpi, 9 points are 9 * 96 / 72 = 12
// pixels, which is why the tests that convert it pass --size 9.
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kPrefix = "font-converter-cli: ";

// A text without a newline comes back whole: find gives npos, and substr then takes everything.
std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find('\n'));
}

// Cuts at "\n" alone, so a line of a table keeps its "\r" and the expected texts must carry it. A
// newline at the very end adds no empty line after it.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// In a build without a font list every family name is refused before the
// settings are read.
#define SKIP_WITHOUT_FONT_LIST()                                                                                       \
    if (!fc::HasFontList()) GTEST_SKIP() << "this build has no font list: --font is refused"

// ---- usage errors: exit 2 ----

struct UsageCase {
    std::vector<std::string> args;
    std::string message;  // the first line of standard error after the prefix
    // Where it is set and the build has no font list, the test expects NoFontListMessage() instead
    // of the message above.
    bool family = false;  // names a font family: a build without a font list refuses that first
};

// GoogleTest finds this by argument lookup and uses it to show the parameter. The brackets keep an
// empty argument or a lone blank visible.
void PrintTo(const UsageCase& c, std::ostream* os)
{
    for (const auto& a : c.args) *os << "[" << a << "]";
}

class CliUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageError, ExitsTwoWithTheMessageAndPrintsNothing)
{
    const UsageCase& c = GetParam();
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // Only the first line is compared, so more text may follow the message. The exit status is 2
    // with either message.
    EXPECT_EQ(FirstLine(r.err), kPrefix + (c.family && !fc::HasFontList() ? fc::NoFontListMessage() : c.message));
}

// The settings of a font file: the same in a build with or without a font list.
std::vector<std::string> File(std::vector<std::string> args)
{
    // The font goes in front of the case's own options. The list is taken by value, so the
    // caller's stays as it was.
    args.insert(args.begin(), {"--font-file", kFixture});
    return args;
}

// The tails of the refusals begin with a blank, because they are joined to the quoted or numeric
// value in front of them.
const std::string kStyles = " is not one of Regular, Bold, Italic, Bold Italic";
const std::string kCodePages = " is not one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258";
const std::string kSeveral = "several sizes or styles make several tables: give --output-dir DIR for their files";

// Some numbers behind the messages: 100000 points at 96 dpi are 100000 * 96 / 72 = 133333 pixels,
// and $4B1 is 1201, one above the highest dpi. In "8,,10" the nothing between the commas counts as
// an item and is refused just as --size "" is. In a name, a control character is shown as \x and
// two hexadecimal digits, which keeps the message on one line.
INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, CliUsageError,
    ::testing::Values(
        UsageCase{{"--bogus"}, "unknown option '--bogus'"}, UsageCase{{"-x"}, "unknown option '-x'"},
        UsageCase{{"--fixed"}, "unknown option '--fixed'"}, UsageCase{{"stray.inc"}, "unexpected argument 'stray.inc'"},
        UsageCase{{"--size"}, "option --size needs a value"},
        UsageCase{{"--font-file", kDejaVu, "-o"}, "option -o needs a value"},
        UsageCase{{"--cdata=yes"}, "option --cdata takes no value"},
        // The settings parser's refusals, word for word.
        UsageCase{File({"--size", "abc"}), "Size: 'abc' is not a valid integer value"},
        UsageCase{File({"--size", "10pt"}), "Size: '10pt' is not a valid integer value"},
        UsageCase{File({"--size", ""}), "Size: '' is not a valid integer value"},
        UsageCase{File({"--size", "0"}), "Font size 0 is not a size: it must be at least 1 point"},
        UsageCase{
            File({"--size", "100000"}),
            "Font size 100000 points is out of range: at 96 dpi its em is 133333 pixels, and it must be 1 to 1000"},
        UsageCase{File({"--style", "Bolt"}), "Style 'Bolt'" + kStyles},
        UsageCase{File({"--style", "BoldItalic"}), "Style 'BoldItalic'" + kStyles},
        UsageCase{File({"--dpi", "35"}), "Dpi 35 is out of range (36 to 1200)"},
        UsageCase{File({"--dpi", "$4B1"}), "Dpi 1201 is out of range (36 to 1200)"},
        UsageCase{File({"--dpi", "high"}), "Dpi: 'high' is not a valid integer value"},
        UsageCase{File({"--codepage", "1000"}), "Code page 1000" + kCodePages},
        UsageCase{File({"--codepage", "65001"}), "Code page 65001" + kCodePages},
        UsageCase{File({"--codepage", "cyrillic"}), "Code page: 'cyrillic' is not a valid integer value"},
        UsageCase{{"--font", "DejaVu Sans", "--font-file", kDejaVu}, "--font and --font-file cannot be used together"},
        // A name that would break the include file's lines, or no name at all.
        UsageCase{{"--font", "a\nb"}, "The font name 'a\\x0Ab' holds a control character", true},
        UsageCase{{"--font=Deja\tVu"}, "The font name 'Deja\\x09Vu' holds a control character", true},
        UsageCase{{"--font", "x\x7F"}, "The font name 'x\\x7F' holds a control character", true},
        UsageCase{{"--font", ""}, "No font name given: choose a font, or a font file", true},
        UsageCase{{"--font", " "}, "No font name given: choose a font, or a font file", true},
        UsageCase{File({"--size", "8,10"}), kSeveral},
        UsageCase{File({"--style", "Regular,Bold", "-o", "x.inc"}), kSeveral},
        UsageCase{File({"--size", "8,,10", "--output-dir", "."}), "Size: '' is not a valid integer value"},
        UsageCase{File({"--style", "Regular,Bolt", "--output-dir", "."}), "Style 'Bolt'" + kStyles},
        UsageCase{File({"--output-dir", ".", "-o", "x.inc"}), "-o and --output-dir cannot be used together"},
        UsageCase{File({"--output-dir", ".", "--preview", "x.png"}),
                  "--preview draws one table: it cannot be used with --output-dir"}));

// ---- conversion failures: exit 1 ----

struct FailureCase {
    std::string name;
    std::vector<std::string> args;
    // Parts of the message, such as a path or a limit, that may stand anywhere in it; the rest of
    // the wording is left free.
    std::vector<std::string> mentions;  // texts the message must hold
    // Empty unless a case says otherwise, and then the error must be the first and only line.
    std::vector<std::string> warnings = {};  // the warning lines before it, after "warning: "
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliConversionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliConversionFailure, ExitsOneWithAOneLineMessageAndPrintsNothing)
{
    const FailureCase& c = GetParam();
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    std::string warnings;
    for (const auto& w : c.warnings) warnings += kPrefix + "warning: " + w + "\n";
    // The expected warnings must come first, in their order. This has to be an assertion that ends
    // the test: substr below throws when it is asked to start beyond the end of a shorter text.
    ASSERT_TRUE(r.err.starts_with(warnings)) << r.err;
    const std::string message = r.err.substr(warnings.size());
    ASSERT_TRUE(message.starts_with(kPrefix)) << r.err;
    // A warning the case does not list would now stand at the front of the rest and be taken for
    // the error; this rules it out.
    EXPECT_FALSE(message.starts_with(kPrefix + "warning: ")) << r.err;
    // One newline in what is left means a single line, properly ended, with no usage text after
    // it.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << r.err;
    for (const auto& text : c.mentions) EXPECT_NE(message.find(text), std::string::npos) << r.err;
}

// GoogleTest builds the test's name from this, so the names must be unique in the suite and hold
// letters, digits and underscores only.
std::string CaseName(const ::testing::TestParamInfo<FailureCase>& info)
{
    return info.param.name;
}

// These command lines are well formed and fail later, while fonts are read, glyphs drawn or the
// table written, hence 1 and not 2. The fixture at 12 points asks for 12 * 96 / 72 = 16 pixels,
// which it does not have, and the message names the 12 it has. A case with a range warning expects
// that line before the error.
INSTANTIATE_TEST_SUITE_P(
    Failures, CliConversionFailure,
    ::testing::Values(
        // DejaVu Sans at 40 pt is a 53-pixel em: the ink of "32 - 126" spans more than 50 rows.
        FailureCase{"CellTooLarge",
                    {"--font-file", kDejaVu, "--size", "40"},
                    {"Font size is too large, maximum pixels is 50 x 50"}},
        // Without blanks the range text is one token that is not a number: said first, then refused.
        FailureCase{
            "RangeSelectsNothing",
            {"--font-file", kDejaVu, "--range", "32-126"},
            {"The character range selects no character"},
            {"'32-126' is read as one number and selects nothing: write '32 - 126', with blanks around the dash"}},
        FailureCase{"RangeIsAWord",
                    {"--font-file", kDejaVu, "--range", "abc"},
                    {"The character range selects no character"},
                    {"'abc' is not a number: it selects nothing"}},
        FailureCase{"OnlyTheSpaceHasNoInk", {"--font-file", kDejaVu, "--range", "32"}, {"ink"}},
        FailureCase{
            "MissingFontFile", {"--font-file", "/nonexistent/folder/Missing.ttf"}, {"/nonexistent/folder/Missing.ttf"}},
        FailureCase{"NotAFont", {"--font-file", FC_TEST_SOURCE}, {FC_TEST_SOURCE}},
        FailureCase{"BitmapFontWithoutTheSize",
                    {"--font-file", kFixture, "--size", "12"},
                    {kFixture, "its sizes are 12 pixels"}},
        FailureCase{"FixedWidthGlyphsWiderThanTheTable",
                    {"--font-file", std::string(FC_TEST_FONTS) + "/wide-blank.bdf", "--size", "9", "--fixed-width"},
                    {"Font size is too large, maximum pixels is 50 x 50"}},
        FailureCase{"OutputFolderMissing",
                    {"--font-file", kDejaVu, "-o", "/nonexistent/folder/out.inc"},
                    {"/nonexistent/folder/out.inc"}}),
    CaseName);

// A size too large for its font: the one message of every front end, with
// the largest size that fits (or that none smaller does).
TEST(CliSizeMessage, SaysTheLargestSizeThatFits)
{
    for (const SizeMessageCase& c : SizeMessageCases()) {
        SCOPED_TRACE(c.name);
        // A font that is not installed on this machine passes over its case instead of failing it.
        if (!std::filesystem::exists(c.fontFile)) continue;
        std::vector<std::string> args = {"--font-file", c.fontFile, "--size", c.size, "--dpi", std::to_string(c.dpi)};
        // An empty range in a case means that the option is left out. Passing --range "" would be
        // a different setting: it selects the codes from 32 to 255.
        if (!c.range.empty()) args.insert(args.end(), {"--range", c.range});
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1);
        // All of standard error is compared, so these runs must give no warning besides the one
        // message.
        EXPECT_EQ(r.err, kPrefix + c.message + "\n");
    }
}

// ---- warnings: the table is written all the same ----

struct WarningCase {
    std::string name;
    std::string range;
    // In the order they are printed. An empty list means that standard error stays empty.
    std::vector<std::string> warnings;  // every line of standard error, after "warning: "
};

void PrintTo(const WarningCase& c, std::ostream* os)
{
    *os << c.name;
}

class CliWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(CliWarning, IsOneLineOnStandardErrorAndTheTableIsWritten)
{
    const WarningCase& c = GetParam();
    // No -o is given, so the table goes to standard output and the warnings to standard error. The
    // two are checked apart, since a warning mixed into the table would spoil it.
    const CliResult r = RunCli({"--font-file", kFixture, "--size", "9", "--range", c.range});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string expected;
    for (const auto& w : c.warnings) expected += kPrefix + "warning: " + w + "\n";
    EXPECT_EQ(r.err, expected);
    EXPECT_TRUE(r.out.starts_with("$ifndef _FcFixture_9_inc_\r\n")) << r.out;
}

// The fixture draws 32, 33, 65, 87, 95, 106 and 124; every other code gets
// its missing-glyph shape (the blank space).
const std::string kMissingPast124 =
    "217 codes of the range have no glyph in this font (34-64, 66-86, 88-94, 96-105, 107-123, 125-255): the table "
    "holds the font's missing-glyph shape there";

// 32 to 255 are 224 codes, and the fixture draws seven of them, which leaves the 217 of the
// message. Where a case expects two warnings, the one about the range's text comes before the one
// about missing glyphs. The ranges that select only 33 and 124, or 32, 33 and 65, stay within the
// glyphs the fixture has and so give no second line.
INSTANTIATE_TEST_SUITE_P(
    Ranges, CliWarning,
    ::testing::Values(
        WarningCase{"CodesWithoutAGlyph", "32 - 255", {kMissingPast124}},
        // 33 and 124 both have glyphs: the range's warning is the only line.
        WarningCase{
            "HighToLow", "124 - 33", {"'124 - 33' selects only 33 and 124: write '33 - 124' for the codes between"}},
        WarningCase{"EnDash",
                    "33 \xE2\x80\x93 124",
                    {"'33 \xE2\x80\x93 124' selects only 33 and 124: '\xE2\x80\x93' is not the range's dash; write "
                     "'33 - 124'"}},
        WarningCase{"TwoDots",
                    "33 .. 124",
                    {"'33 .. 124' selects only 33 and 124: '..' is not the range's dash; write '33 - 124'"}},
        WarningCase{"BeyondTheCodes",
                    "0 - 300",
                    {"'0 - 300' reaches beyond the codes 32 to 255: only the codes from 32 to 255 in it are converted",
                     kMissingPast124}},
        WarningCase{"Empty", "", {"The range is empty: it selects every code from 32 to 255", kMissingPast124}},
        WarningCase{"AsMeantWithEveryGlyph", "32 - 33, 65", {}}),
    [](const auto& info) { return info.param.name; });

// ---- the output file ----

class CliOutputFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each starts with a folder of its
    // own, and the listings below can be compared in full.
    TempDir dir;
    // Settings that convert without a warning and name no output. Run as they stand, they give the
    // reference bytes on standard output.
    const std::vector<std::string> good{"--font-file", kDejaVu, "--size", "12", "--range", "65 - 70"};

    // Works on a copy of the settings, so the same test can still run them without -o.
    std::vector<std::string> Good(const std::string& out) const
    {
        auto args = good;
        args.insert(args.end(), {"-o", out});
        return args;
    }
};

TEST_F(CliOutputFile, HoldsExactlyTheBytesOfStandardOutputWithUsualPermissions)
{
    const CliResult toStdout = RunCli(good);
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    ASSERT_TRUE(toStdout.out.ends_with("\r\n"));

    // The mask decides the permissions of a new file: 0666 without the bits of 022 is the 0644
    // checked below. Setting it here makes the result independent of the shell the tests were
    // started from. The old mask is put back before the assertions, which could leave the test
    // early.
    const mode_t oldMask = ::umask(022);
    const CliResult toFile = RunCli(Good(dir.File("font.inc")));
    ::umask(oldMask);
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.out, "");
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(ReadFile(dir.File("font.inc")), toStdout.out);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"font.inc"}) << "no temporary file left";

    struct stat st {};
    ASSERT_EQ(::stat(dir.File("font.inc").c_str(), &st), 0);
    // st_mode also holds the file's type; the mask keeps the nine permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "readable like any file the user writes, not private";
}

TEST_F(CliOutputFile, ReplacesAnExistingFileAndKeepsItsPermissions)
{
    const std::string path = dir.File("font.inc");
    WriteFile(path, "old contents, longer than nothing\n");
    // 0640 is not what a new file gets under the usual mask of 022, so finding it after the run
    // shows that it was taken over from the old file. chmod is used because the mask does not
    // touch it.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    const CliResult r = RunCli(Good(path));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(path), RunCli(good).out);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"font.inc"});
}

// The first case is stopped while the settings are read, with status 2; the other three get past
// that and fail in the conversion, with 1. From either stage the output file must come back byte
// for byte.
TEST_F(CliOutputFile, AFailedRunLeavesTheOldFileAndNoTemporaryFile)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    };
    const Case cases[] = {
        {"usage error", {"--font-file", kDejaVu, "--size", "abc"}, 2},
        {"cell too large", {"--font-file", kDejaVu, "--size", "40"}, 1},
        {"no ink", {"--font-file", kDejaVu, "--range", "32"}, 1},
        {"unreadable font", {"--font-file", "/nonexistent.ttf"}, 1},
    };
    const std::string path = dir.File("font.inc");
    const std::string old = "Dim Old_10 As Code = $01,$01\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so a file harmed by one cannot make the next ones fail.
        WriteFile(path, old);
        auto args = c.args;
        args.insert(args.end(), {"-o", path});
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), old);
        // The listing must match in full, which catches a temporary file whatever it is called.
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"font.inc"});
    }
}

TEST_F(CliOutputFile, AnOutputThatCannotBeWrittenExitsOneAndCleansUp)
{
    // A folder where the file should be: the text is written to the
    // temporary file, then the rename fails and the temporary must go.
    const std::string folder = dir.File("taken");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // The file inside shows afterwards that the folder was not emptied or replaced to make room
    // for the table.
    WriteFile(folder + "/inside", "keep");
    // A plain file where a folder should be: no temporary file can be made.
    const std::string plain = dir.File("plain");
    WriteFile(plain, "plain");

    // The third target ends in a slash and so names no file at all. All three must give the same
    // start of message, with the target as it was typed; the reason after it may differ.
    for (const std::string& target : {folder, plain + "/font.inc", dir.Path() + "/"}) {
        SCOPED_TRACE(target);
        const CliResult r = RunCli(Good(target));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(kPrefix + "cannot write '" + target + "'")) << r.err;
        // Just the two entries made above, in this order: neither a table nor a temporary file was
        // added by this target or the ones before.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"plain", "taken"}));
        EXPECT_EQ(ReadFile(folder + "/inside"), "keep");
        EXPECT_EQ(ReadFile(plain), "plain");
    }
}

TEST_F(CliOutputFile, TheInputFontIsNeverOverwritten)
{
    const std::string font = dir.File("font.bdf");
    const std::string fixture = ReadFile(kFixture);
    WriteFile(font, fixture);
    // The link's text is relative, so it is resolved in the link's own folder. Writing through it
    // would reach the font although the two paths differ, so comparing the paths as text would not
    // be enough.
    ASSERT_EQ(::symlink("font.bdf", dir.File("link.bdf").c_str()), 0);
    for (const std::string& target : {font, dir.File("link.bdf")}) {
        SCOPED_TRACE(target);
        // The fixture has glyphs for all three codes, so no warning comes into the output and
        // standard error can be compared whole.
        const CliResult r = RunCli({"--font-file", font, "--size", "9", "--range", "32, 33, 65", "-o", target});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, kPrefix + "cannot write '" + target + "': it is the input font file '" + font + "'\n");
        EXPECT_EQ(ReadFile(font), fixture);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"font.bdf", "link.bdf"}));
}

// Joins two argument lists and leaves both as they were, so the shared settings can be extended
// differently for each run.
std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every file a run reads is an input that neither -o nor --preview (nor a
// batch's table) replaces, under any name: the glyphs' font, the program
// whose characters it draws, the project with its fixes, beside the table's
// own font. Each refusal names the input, before anything is written.
TEST_F(CliOutputFile, NoInputOfTheRunIsEverOverwritten)
{
    const std::string font = dir.File("font.bdf");
    const std::string icons = dir.File("icons.bdf");
    const std::string program = dir.File("main.bas");
    const std::string project = dir.File("p.fcproj");
    WriteFile(font, ReadFile(kFixture));
    WriteFile(icons, ReadFile(std::string(FC_TEST_FONTS) + "/display-icons.bdf"));
    // The characters give the codes 65 and 33, and the fixture has a glyph for both.
    WriteFile(program, "Print \"A!\"\n");
    // One run with three inputs: the table's own font, the program that the range is taken from,
    // and a second font whose U+E000 is put at code 128. The project saved next becomes the
    // fourth.
    const std::vector<std::string> settings = {"--font-file",  font,    "--size",  "9",
                                               "--range-from", program, "--glyph", "128=" + icons + ":U+E000"};
    // This run must succeed, because it writes the project file that the runs below read and must
    // not replace.
    ASSERT_EQ(RunCli(Plus(settings, {"--save-project", project})).exitCode, 0);
    // The bytes of all four inputs, taken once the project exists. Every refused run is compared
    // with them.
    const std::map<std::string, std::string> before = {
        {font, ReadFile(font)}, {icons, ReadFile(icons)}, {program, ReadFile(program)}, {project, ReadFile(project)}};
    // A hard link is the same file under a second name, with nothing in its path that points to
    // the first; a symbolic link has to be followed. Both kinds are tried, so the check must
    // recognise the file itself.
    ASSERT_EQ(::link(icons.c_str(), dir.File("hard.bdf").c_str()), 0);
    ASSERT_EQ(::symlink("main.bas", dir.File("link.bas").c_str()), 0);
    ASSERT_EQ(::symlink("p.fcproj", dir.File("link.fcproj").c_str()), 0);
    struct Case {
        std::string target;
        std::string input;
    };
    // The message names the input by the path the run was given, not by the link that was the
    // target: writing to hard.bdf is refused as icons.bdf.
    const Case cases[] = {
        {icons, "the glyph font file '" + icons + "'"},
        {dir.File("hard.bdf"), "the glyph font file '" + icons + "'"},
        {program, "the program '" + program + "'"},
        {dir.File("link.bas"), "the program '" + program + "'"},
        {dir.File("link.fcproj"), "the project file '" + project + "'"},
    };
    // Five targets, two options and two sources of settings make twenty runs.
    for (const Case& c : cases)
        for (const char* option : {"-o", "--preview"})
            for (const bool fromProject : {false, true}) {
                SCOPED_TRACE(c.target + " " + option + (fromProject ? " from the project" : ""));
                // From the project, its file supplies the font and the glyph and only the program
                // is typed; otherwise everything is typed and the project is named as well. Both
                // ways the run reads all of the inputs the cases expect to be kept.
                const std::vector<std::string> run =
                    fromProject ? std::vector<std::string>{"--project", project, "--range-from", program}
                                : Plus(settings, {"--project", project});
                const CliResult r = RunCli(Plus(run, {option, c.target}));
                EXPECT_EQ(r.exitCode, 1);
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err, kPrefix + "cannot write '" + c.target + "': it is " + c.input + "\n");
                // All four are compared, not just the target, as a run could harm an input other
                // than the one it was pointed at.
                for (const auto& [file, bytes] : before) EXPECT_EQ(ReadFile(file), bytes) << file;
            }
    // A batch's tables the same: a glyph font named as a table would be is kept.
    const std::string out = dir.File("out");
    ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
    // In a batch the program makes the file's name itself, here from the family FcFixture and the
    // 9 points. The glyph font is linked under just that name, so the clash comes without the user
    // typing it.
    const std::string table = out + "/FcFixture_9.inc";
    ASSERT_EQ(::link(icons.c_str(), table.c_str()), 0);
    const CliResult batch = RunCli(Plus(settings, {"--output-dir", out}));
    EXPECT_EQ(batch.exitCode, 1);
    EXPECT_THAT(batch.err,
                ::testing::HasSubstr("cannot write '" + table + "': it is the glyph font file '" + icons + "'"));
    EXPECT_EQ(ReadFile(icons), before.at(icons));
}

// ---- fonts by name, names in the text ----

TEST(CliFontName, AFamilyNameFindsTheInstalledFileAndNamesTheTableWithoutSpaces)
{
    SKIP_WITHOUT_FONT_LIST();
    // No size is given, so both runs take the default of 10, which shows in the names below.
    // Finding the font by family must end at the same file, or the bytes would differ.
    const CliResult byName = RunCli({"--font", "DejaVu Sans", "--range", "65 - 67"});
    const CliResult byFile = RunCli({"--font-file", kDejaVu, "--range", "65 - 67"});
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    ASSERT_EQ(byFile.exitCode, 0) << byFile.err;
    EXPECT_EQ(byName.out, byFile.out);
    EXPECT_TRUE(byName.out.starts_with("$ifndef _DejaVuSans_10_inc_\r\n$define _DejaVuSans_10_inc_\r\n\r\n"
                                       "Dim DejaVuSans_10 As Code = $"))
        << byName.out;
}

TEST(CliFontName, StyleAndSizeTextsNameTheTableByWhatTheyMean)
{
    // "Bold Italic" in any case gives the style word "BoldItalic"; "$0A" and
    // " 10" are ten points, and the table is named with the number.
    const CliResult r =
        RunCli({"--font-file", kDejaVu, "--style", "Bold Italic", "--size", "$0A", "--cdata", "--range", "65"});
    // A failed run ends the test here, since its output would have no lines worth indexing.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = SplitLines(r.out);
    // Guards the indexes below: up to 4 from the front, and the last two from the back.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "$ifndef _DejaVuSansBoldItalic_10_inc_\r");
    // The jump leads past the data to the label on the line before the last, so the two names have
    // to match or the program that includes the table would not find its way.
    EXPECT_EQ(lines[3], "    Goto Over__DejaVuSansBoldItalic_10\r");
    EXPECT_TRUE(lines[4].starts_with("DejaVuSansBoldItalic_10: Cdata $")) << lines[4];
    EXPECT_EQ(lines[lines.size() - 2], "Over__DejaVuSansBoldItalic_10:\r");
    EXPECT_EQ(lines.back(), "$endif  ' _DejaVuSansBoldItalic_10_inc_\r");

    // Every spelling of the same settings writes the same bytes.
    for (const std::vector<std::string>& spelling :
         {std::vector<std::string>{"--style", "Bold Italic", "--size", "10"},
          std::vector<std::string>{"--style", "bold italic", "--size", " 10"},
          std::vector<std::string>{"--style", " BOLD  ITALIC ", "--size", "x0A"}}) {
        // The form and the range stay as in the first run, so the spelling of style and size is
        // all that differs. x0A is another way to write hexadecimal 10.
        std::vector<std::string> args{"--font-file", kDejaVu, "--cdata", "--range", "65"};
        args.insert(args.end(), spelling.begin(), spelling.end());
        const CliResult same = RunCli(args);
        ASSERT_EQ(same.exitCode, 0) << same.err;
        EXPECT_EQ(same.out, r.out) << spelling[1] << " / " << spelling[3];
    }
    // A plain condition instead of a skip: what comes before needs no font list and should count
    // as passed in a build without one.
    if (fc::HasFontList()) {
        const CliResult arial = RunCli({"--font", "Arial", "--size", " 12", "--range", "65"});
        ASSERT_EQ(arial.exitCode, 0) << arial.err;
        EXPECT_TRUE(arial.out.starts_with("$ifndef _Arial_12_inc_\r\n")) << arial.out;
        EXPECT_NE(arial.out.find("\r\nDim Arial_12 As Code = $"), std::string::npos) << arial.out;
    }
}

// A name that is not installed converts all the same, with one warning line;
// a Windows core name served by its metric-compatible family does not warn.
struct SubstituteCase {
    std::vector<std::string> args;
    // Compared whole, so an empty text demands silence, not just the absence of this warning.
    std::string err;  // all of standard error
};

void PrintTo(const SubstituteCase& c, std::ostream* os)
{
    for (const auto& a : c.args) *os << "[" << a << "]";
}

class CliSubstitute : public ::testing::TestWithParam<SubstituteCase> {};

TEST_P(CliSubstitute, WarnsOnlyForANameNeitherInstalledNorAMetricAlias)
{
    // Only the cases that name a family need the list; the one with a font file runs in any build.
    if (GetParam().args.front() == "--font") SKIP_WITHOUT_FONT_LIST();
    std::vector<std::string> args = GetParam().args;
    // Given the same way to each case, with codes that ordinary Latin fonts draw, so no warning
    // about missing glyphs gets in among the expected ones.
    args.insert(args.end(), {"--range", "65 - 67"});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_TRUE(r.out.starts_with("$ifndef _")) << r.out;
}

// Which font stands in for an unknown name is decided by fontconfig, so the two NoSuchFont cases
// depend on the fonts and configuration of the machine. Asking for Bold must not change the family
// named in the warning.
INSTANTIATE_TEST_SUITE_P(
    Names, CliSubstitute,
    ::testing::Values(SubstituteCase{{"--font", "NoSuchFont"},
                                     kPrefix + "warning: 'NoSuchFont' is not installed; drawn with DejaVu Sans\n"},
                      SubstituteCase{{"--font", "NoSuchFont", "--style", "Bold"},
                                     kPrefix + "warning: 'NoSuchFont' is not installed; drawn with DejaVu Sans\n"},
                      SubstituteCase{{"--font", "Arial"}, ""}, SubstituteCase{{"--font", "Courier New"}, ""},
                      SubstituteCase{{"--font", "Liberation Sans"}, ""}, SubstituteCase{{"--font", "Default"}, ""},
                      SubstituteCase{{"--font-file", kDejaVu}, ""}));

TEST(CliFontName, ArialIsDrawnWithLiberationSansAndNamedArial)
{
    SKIP_WITHOUT_FONT_LIST();
    const CliResult arial = RunCli({"--font", "Arial", "--range", "32 - 126"});
    const CliResult liberation = RunCli({"--font", "Liberation Sans", "--range", "32 - 126"});
    ASSERT_EQ(arial.exitCode, 0) << arial.err;
    ASSERT_EQ(liberation.exitCode, 0) << liberation.err;
    EXPECT_TRUE(arial.out.starts_with("$ifndef _Arial_10_inc_\r\n")) << arial.out;
    // The same glyph bytes: only the names differ.
    std::string renamed = liberation.out;
    // Looks from the start again after each replacement and ends because "Arial" does not contain
    // the 14 characters it replaces. The name stands in the guard and in the table's own name, so
    // one replacement would not do.
    for (std::size_t at; (at = renamed.find("LiberationSans")) != std::string::npos;) renamed.replace(at, 14, "Arial");
    EXPECT_EQ(renamed, arial.out);
}

// ---- list, help, version ----

TEST(CliInformation, ListFontsPrintsDefaultAndTheFamiliesSorted)
{
    if (!fc::HasFontList()) GTEST_SKIP() << "this build has no font list (see CliNoFontList)";
    const CliResult r = RunCli({"--list-fonts"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto names = SplitLines(r.out);
    // Ends the test on a list too short to hold what is looked for below.
    ASSERT_GE(names.size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Default"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Sans"), names.end());
    // Served by Liberation: the Windows names a user of the desktop program knows.
    for (const char* windows : {"Arial", "Times New Roman", "Courier New"})
        EXPECT_NE(std::find(names.begin(), names.end(), windows), names.end()) << windows;
    // Takes a copy, so the names themselves stay as printed. The cast matters: tolower is
    // undefined for a negative value, which a byte above 127 can be where char is signed.
    auto lower = [](std::string s) {
        for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    // Strictly less, so two names that differ only in case fail just as a wrong order does.
    // "Default" gets no exception: it has to stand at its place in the alphabet too.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(lower(names[i - 1]), lower(names[i])) << "sorted, no repeats ignoring case, at " << i;
}

// A build without fontconfig converts font files and refuses family names
// and the list with one message.
TEST(CliNoFontList, FamilyNamesAndTheListAreRefusedAndFontFilesConvert)
{
    if (fc::HasFontList()) GTEST_SKIP() << "this build has a font list";
    // The third command line names no font at all: it falls to the default Arial, which is a
    // family name and so refused like a typed one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--font", "DejaVu Sans"}, std::vector<std::string>{"--list-fonts"},
          std::vector<std::string>{"--range", "65"}}) {
        SCOPED_TRACE(args.front());
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(FirstLine(r.err), kPrefix + fc::NoFontListMessage());
    }
    // The other half of the promise: in the same build a font file converts without a warning.
    const CliResult file = RunCli({"--font-file", kFixture, "--size", "9", "--range", "65"});
    EXPECT_EQ(file.exitCode, 0) << file.err;
    EXPECT_EQ(file.err, "");
    EXPECT_TRUE(file.out.starts_with("$ifndef _FcFixture_9_inc_\r\n")) << file.out;
}

TEST(CliInformation, HelpListsEveryOptionAndAnExample)
{
    const CliResult r = RunCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    // The blank in "--font " is needed: without it the text would also be found inside
    // --font-file, and a missing --font would go unnoticed.
    for (const char* option :
         {"--font ", "--font-file", "--size", "--style", "--range", "--fixed-width", "--cdata", "--scan-x", "--dpi",
          "--codepage", "-o, --output", "--output-dir", "--list-fonts", "-h, --help", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_NE(r.out.find("Examples:\n  font-converter-cli --"), std::string::npos);
    // The short form must print the very same text.
    EXPECT_EQ(RunCli({"-h"}).out, r.out);
}

TEST(CliInformation, VersionPrintsTheProjectVersion)
{
    const CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // The number comes from the build through the macro, so a new version needs no change here.
    // The line is the whole output, which lets a script read it.
    EXPECT_EQ(r.out, std::string("font-converter-cli ") + FC_PROJECT_VERSION + "\n");
}

}  // namespace
}  // namespace fc::test
