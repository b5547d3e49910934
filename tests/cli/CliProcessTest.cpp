// The command line as a build script sees it: exit status, standard output,
// standard error, and what happens to the output file.
#include "RunCli.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace fc::test {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kPrefix = "font-converter-cli: ";

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// ---- usage errors: exit 2 ----

struct UsageCase {
    std::vector<std::string> args;
    std::string message;  // the first line of standard error after the prefix
};

void PrintTo(const UsageCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << "[" << a << "]";
}

class CliUsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageError, ExitsTwoWithTheMessageAndPrintsNothing) {
    const UsageCase& c = GetParam();
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(FirstLine(r.err), kPrefix + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    BadCommandLines, CliUsageError,
    ::testing::Values(
        UsageCase{{"--bogus"}, "unknown option '--bogus'"},
        UsageCase{{"-x"}, "unknown option '-x'"},
        UsageCase{{"--fixed"}, "unknown option '--fixed'"},
        UsageCase{{"stray.inc"}, "unexpected argument 'stray.inc'"},
        UsageCase{{"--size"}, "option --size needs a value"},
        UsageCase{{"--font-file", kDejaVu, "-o"}, "option -o needs a value"},
        UsageCase{{"--cdata=yes"}, "option --cdata takes no value"},
        UsageCase{{"--size", "abc"}, "'abc' is not a valid integer value"},
        UsageCase{{"--size", "10pt"}, "'10pt' is not a valid integer value"},
        UsageCase{{"--size", "10 "}, "'10 ' is not a valid integer value"},
        UsageCase{{"--size", ""}, "'' is not a valid integer value"},
        UsageCase{{"--style", "bold"}, "style 'bold' is not one of Regular, Bold, Italic, \"Bold Italic\""},
        UsageCase{{"--style", "BoldItalic"},
                  "style 'BoldItalic' is not one of Regular, Bold, Italic, \"Bold Italic\""},
        UsageCase{{"--dpi", "35"}, "dpi 35 is out of range (36 to 1200)"},
        UsageCase{{"--dpi", "$4B1"}, "dpi 1201 is out of range (36 to 1200)"},
        UsageCase{{"--dpi", "high"}, "'high' is not a valid integer value"},
        UsageCase{{"--font", "DejaVu Sans", "--font-file", kDejaVu},
                  "--font and --font-file cannot be used together"},
        // A name that would break the include file's lines.
        UsageCase{{"--font", "a\nb"}, "the font name 'a\\x0Ab' holds a control character"},
        UsageCase{{"--font=Deja\tVu"}, "the font name 'Deja\\x09Vu' holds a control character"},
        UsageCase{{"--font", "x\x7F"}, "the font name 'x\\x7F' holds a control character"},
        UsageCase{{"--codepage", "1000"},
                  "code page '1000' is not one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258"},
        UsageCase{{"--codepage", "65001"},
                  "code page '65001' is not one of 874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258"},
        UsageCase{{"--codepage", "cyrillic"}, "'cyrillic' is not a valid integer value"},
        UsageCase{{"--size", "8,10"},
                  "several sizes or styles make several tables: give --output-dir DIR for their files"},
        UsageCase{{"--style", "Regular,Bold", "-o", "x.inc"},
                  "several sizes or styles make several tables: give --output-dir DIR for their files"},
        UsageCase{{"--size", "8,,10", "--output-dir", "."}, "'' is not a valid integer value"},
        UsageCase{{"--style", "Regular,bold", "--output-dir", "."},
                  "style 'bold' is not one of Regular, Bold, Italic, \"Bold Italic\""},
        UsageCase{{"--output-dir", ".", "-o", "x.inc"}, "-o and --output-dir cannot be used together"},
        UsageCase{{"--output-dir", ".", "--preview", "x.png"},
                  "--preview draws one table: it cannot be used with --output-dir"}));

// ---- conversion failures: exit 1 ----

struct FailureCase {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> mentions;  // texts the message must hold
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CliConversionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CliConversionFailure, ExitsOneWithAOneLineMessageAndPrintsNothing) {
    const FailureCase& c = GetParam();
    const CliResult r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    ASSERT_TRUE(r.err.starts_with(kPrefix)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    for (const auto& text : c.mentions) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
}

std::string CaseName(const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Failures, CliConversionFailure,
    ::testing::Values(
        // DejaVu Sans at 40 pt is a 53-pixel em: the ink of "32 - 126" spans more than 50 rows.
        FailureCase{"CellTooLarge",
                    {"--font-file", kDejaVu, "--size", "40"},
                    {"Font size is too large, maximum pixels is 50 x 50"}},
        // Without blanks the range text is one token that is not a number.
        FailureCase{"RangeSelectsNothing", {"--font-file", kDejaVu, "--range", "32-126"}, {"range"}},
        FailureCase{"OnlyTheSpaceHasNoInk", {"--font-file", kDejaVu, "--range", "32"}, {"ink"}},
        FailureCase{"MissingFontFile",
                    {"--font-file", "/nonexistent/folder/Missing.ttf"},
                    {"/nonexistent/folder/Missing.ttf"}},
        FailureCase{"NotAFont", {"--font-file", FC_TEST_SOURCE}, {FC_TEST_SOURCE}},
        FailureCase{"BitmapFontWithoutTheSize",
                    {"--font-file", kFixture, "--size", "12"},
                    {kFixture, "its sizes are 12 pixels"}},
        FailureCase{"SizeZero", {"--font-file", kDejaVu, "--size", "0"}, {}},
        FailureCase{"SizeBeyondAnySaneEm", {"--font-file", kDejaVu, "--size", "100000"}, {}},
        FailureCase{"FixedWidthGlyphsWiderThanTheTable",
                    {"--font-file", std::string(FC_TEST_FONTS) + "/wide-blank.bdf", "--size", "9", "--fixed-width"},
                    {"Font size is too large, maximum pixels is 50 x 50"}},
        FailureCase{"OutputFolderMissing",
                    {"--font-file", kDejaVu, "-o", "/nonexistent/folder/out.inc"},
                    {"/nonexistent/folder/out.inc"}}),
    CaseName);

// ---- the output file ----

class CliOutputFile : public ::testing::Test {
protected:
    TempDir dir;
    const std::vector<std::string> good{"--font-file", kDejaVu, "--size", "12", "--range", "65 - 70"};

    std::vector<std::string> Good(const std::string& out) const {
        auto args = good;
        args.insert(args.end(), {"-o", out});
        return args;
    }
};

TEST_F(CliOutputFile, HoldsExactlyTheBytesOfStandardOutputWithUsualPermissions) {
    const CliResult toStdout = RunCli(good);
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    ASSERT_TRUE(toStdout.out.ends_with("\r\n"));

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
    EXPECT_EQ(st.st_mode & 0777, 0644u) << "readable like any file the user writes, not private";
}

TEST_F(CliOutputFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    const std::string path = dir.File("font.inc");
    WriteFile(path, "old contents, longer than nothing\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    const CliResult r = RunCli(Good(path));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(path), RunCli(good).out);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"font.inc"});
}

TEST_F(CliOutputFile, AFailedRunLeavesTheOldFileAndNoTemporaryFile) {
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
        WriteFile(path, old);
        auto args = c.args;
        args.insert(args.end(), {"-o", path});
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(path), old);
        EXPECT_EQ(dir.Entries(), std::vector<std::string>{"font.inc"});
    }
}

TEST_F(CliOutputFile, AnOutputThatCannotBeWrittenExitsOneAndCleansUp) {
    // A folder where the file should be: the text is written to the
    // temporary file, then the rename fails and the temporary must go.
    const std::string folder = dir.File("taken");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    WriteFile(folder + "/inside", "keep");
    // A plain file where a folder should be: no temporary file can be made.
    const std::string plain = dir.File("plain");
    WriteFile(plain, "plain");

    for (const std::string& target : {folder, plain + "/font.inc", dir.Path() + "/"}) {
        SCOPED_TRACE(target);
        const CliResult r = RunCli(Good(target));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with(kPrefix + "cannot write '" + target + "'")) << r.err;
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"plain", "taken"}));
        EXPECT_EQ(ReadFile(folder + "/inside"), "keep");
        EXPECT_EQ(ReadFile(plain), "plain");
    }
}

TEST_F(CliOutputFile, TheInputFontIsNeverOverwritten) {
    const std::string font = dir.File("font.bdf");
    const std::string fixture = ReadFile(kFixture);
    WriteFile(font, fixture);
    ASSERT_EQ(::symlink("font.bdf", dir.File("link.bdf").c_str()), 0);
    for (const std::string& target : {font, dir.File("link.bdf")}) {
        SCOPED_TRACE(target);
        const CliResult r = RunCli({"--font-file", font, "--size", "9", "-o", target});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, kPrefix + "cannot write '" + target + "': it is the input font file '" + font + "'\n");
        EXPECT_EQ(ReadFile(font), fixture);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"font.bdf", "link.bdf"}));
}

// ---- fonts by name, names in the text ----

TEST(CliFontName, AFamilyNameFindsTheInstalledFileAndNamesTheTableWithoutSpaces) {
    const CliResult byName = RunCli({"--font", "DejaVu Sans", "--range", "65 - 67"});
    const CliResult byFile = RunCli({"--font-file", kDejaVu, "--range", "65 - 67"});
    ASSERT_EQ(byName.exitCode, 0) << byName.err;
    ASSERT_EQ(byFile.exitCode, 0) << byFile.err;
    EXPECT_EQ(byName.out, byFile.out);
    EXPECT_TRUE(byName.out.starts_with("$ifndef _DejaVuSans_10_inc_\r\n$define _DejaVuSans_10_inc_\r\n\r\n"
                                       "Dim DejaVuSans_10 As Code = $"))
        << byName.out;
}

TEST(CliFontName, StyleAndSizeTextsNameTheTableAsTyped) {
    // "Bold Italic" in the style box gives the guard suffix "BoldItalic_" and
    // the canvas style word "BoldItalic"; "$0A" is ten points, named as typed.
    const CliResult r = RunCli({"--font-file", kDejaVu, "--style", "Bold Italic", "--size", "$0A", "--cdata",
                                "--range", "65"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = SplitLines(r.out);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "$ifndef _DejaVuSansBoldItalic_$0A_inc_\r");
    EXPECT_EQ(lines[3], "    Goto Over__DejaVuSansBoldItalic_$0A\r");
    EXPECT_TRUE(lines[4].starts_with("DejaVuSansBoldItalic_$0A: Cdata $")) << lines[4];
    EXPECT_EQ(lines[lines.size() - 2], "Over__DejaVuSansBoldItalic_$0A:\r");
    EXPECT_EQ(lines.back(), "$endif  ' _DejaVuSansBoldItalic_$0A_inc_\r");

    // The same glyphs as "--size 10": only the names differ.
    const CliResult ten = RunCli({"--font-file", kDejaVu, "--style", "Bold Italic", "--size", "10", "--cdata",
                                  "--range", "65"});
    ASSERT_EQ(ten.exitCode, 0) << ten.err;
    std::string renamed = r.out;
    for (std::size_t at; (at = renamed.find("$0A")) != std::string::npos;) renamed.replace(at, 3, "10");
    EXPECT_EQ(renamed, ten.out);
}

// A name that is not installed converts all the same, with one warning line;
// a Windows core name served by its metric-compatible family does not warn.
struct SubstituteCase {
    std::vector<std::string> args;
    std::string err;  // all of standard error
};

void PrintTo(const SubstituteCase& c, std::ostream* os) {
    for (const auto& a : c.args) *os << "[" << a << "]";
}

class CliSubstitute : public ::testing::TestWithParam<SubstituteCase> {};

TEST_P(CliSubstitute, WarnsOnlyForANameNeitherInstalledNorAMetricAlias) {
    std::vector<std::string> args = GetParam().args;
    args.insert(args.end(), {"--range", "65 - 67"});
    const CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_TRUE(r.out.starts_with("$ifndef _")) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CliSubstitute,
    ::testing::Values(
        SubstituteCase{{"--font", "NoSuchFont"},
                       kPrefix + "warning: 'NoSuchFont' is not installed; drawn with DejaVu Sans\n"},
        SubstituteCase{{"--font", "NoSuchFont", "--style", "Bold"},
                       kPrefix + "warning: 'NoSuchFont' is not installed; drawn with DejaVu Sans\n"},
        SubstituteCase{{"--font", "Arial"}, ""},
        SubstituteCase{{"--font", "Courier New"}, ""},
        SubstituteCase{{"--font", "Liberation Sans"}, ""},
        SubstituteCase{{"--font", "Default"}, ""},
        SubstituteCase{{"--font-file", kDejaVu}, ""}));

TEST(CliFontName, ArialIsDrawnWithLiberationSansAndNamedArial) {
    const CliResult arial = RunCli({"--font", "Arial", "--range", "32 - 126"});
    const CliResult liberation = RunCli({"--font", "Liberation Sans", "--range", "32 - 126"});
    ASSERT_EQ(arial.exitCode, 0) << arial.err;
    ASSERT_EQ(liberation.exitCode, 0) << liberation.err;
    EXPECT_TRUE(arial.out.starts_with("$ifndef _Arial_10_inc_\r\n")) << arial.out;
    // The same glyph bytes: only the names differ.
    std::string renamed = liberation.out;
    for (std::size_t at; (at = renamed.find("LiberationSans")) != std::string::npos;) renamed.replace(at, 14, "Arial");
    EXPECT_EQ(renamed, arial.out);
}

// ---- list, help, version ----

TEST(CliInformation, ListFontsPrintsDefaultAndTheFamiliesSorted) {
    const CliResult r = RunCli({"--list-fonts"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto names = SplitLines(r.out);
    ASSERT_GE(names.size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), "Default"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Liberation Sans"), names.end());
    // Served by Liberation: the Windows names a user of the desktop program knows.
    for (const char* windows : {"Arial", "Times New Roman", "Courier New"})
        EXPECT_NE(std::find(names.begin(), names.end(), windows), names.end()) << windows;
    auto lower = [](std::string s) {
        for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(lower(names[i - 1]), lower(names[i])) << "sorted, no repeats ignoring case, at " << i;
}

TEST(CliInformation, HelpListsEveryOptionAndAnExample) {
    const CliResult r = RunCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    for (const char* option : {"--font ", "--font-file", "--size", "--style", "--range", "--fixed-width", "--cdata",
                               "--scan-x", "--dpi", "--codepage", "-o, --output", "--output-dir", "--list-fonts", "-h, --help",
                               "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_NE(r.out.find("Examples:\n  font-converter-cli --"), std::string::npos);
    EXPECT_EQ(RunCli({"-h"}).out, r.out);
}

TEST(CliInformation, VersionPrintsTheProjectVersion) {
    const CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string("font-converter-cli ") + FC_PROJECT_VERSION + "\n");
}

} // namespace
} // namespace fc::test
