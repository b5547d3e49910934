// Projects on the command line: saved and converted again, edits of a table
// taken as fixes, fixes that survive other table settings and stop at
// another size, and project files that are wrong.
#include "RunCli.h"

#include "core/font/Font.h"
#include "writer/Reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fc::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// FC_TEST_FONTS has to be a string literal set by the build, because it initialises a std::string
// here and in the first test. Fonts under that folder are used without a check.
const std::string kProjectFont = std::string(FC_TEST_FONTS) + "/project.bdf";
// A font of the system rather than of the tests, so each use is guarded by an exists() check: one
// test leaves out its settings, another skips itself.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<std::string> Plus(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

CliResult Ok(const std::vector<std::string>& args)
{
    CliResult r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r;
}

std::vector<std::string> Rows(const std::string& text, int code)
{
    const DecodedTable table = ReadIncludeFile(text);
    EXPECT_TRUE(table.Valid());
    const int index = table.Find(code);
    if (index < 0) return {"(no glyph)"};
    const DecodedGlyph& glyph = table.glyphs[static_cast<std::size_t>(index)];
    std::vector<std::string> rows;
    for (int y = 0; y < glyph.height; ++y) {
        std::string row;
        for (int x = 0; x < glyph.width; ++x) row += glyph.Ink(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Replaces the first data element after a glyph's width in the text with `value`.
std::string EditFirstByte(std::string text, char code, const std::string& value)
{
    const std::size_t glyph = text.find(std::string("' Code for ") + code + "\r\n'\r\n  $");
    EXPECT_NE(glyph, std::string::npos);
    const std::size_t at = text.find(",$", glyph) + 1;
    EXPECT_NE(text.substr(at, 3), value) << "the edit must change the glyph";
    text.replace(at, 3, value);
    return text;
}

TEST(CliProject, SavedSettingsConvertToTheSameBytes)
{
    std::vector<std::vector<std::string>> settings = {
        {"--font-file", kProjectFont, "--size", "9", "--range", "65 - 66, 124"},
    };
    if (std::filesystem::exists(kDejaVu))
        settings.push_back({"--font-file", kDejaVu, "--size", "12", "--style", "bold", "--cdata", "--scan-x",
                            "--fixed-width", "--codepage", "1250", "--range", "32 - 126, 200 - 210", "--dpi", "72"});
    if (HasFontList()) settings.push_back({"--font", "DejaVu Sans", "--size", "10", "--range", "48 - 57"});
    // A size in pixels, glyphs from elsewhere, steady digits, a budget and a
    // program's characters: the project keeps the codes the program selected.
    TempDir programDir;
    {
        std::ofstream program(programDir.File("main.bas"), std::ios::binary);
        program << "Print \"017\"\n' Print \"x\"\n";
    }
    const std::string fonts = FC_TEST_FONTS;
    settings.push_back({"--font-file", fonts + "/display.bdf", "--size", "12px", "--range-from",
                        programDir.File("main.bas"), "--glyph", "128-129=" + fonts + "/display-icons.bdf:U+E000-U+E001",
                        "--tabular-digits", "--budget", "4000"});
    for (const auto& args : settings) {
        SCOPED_TRACE(args[1]);
        TempDir dir;
        // Saving writes the project, and the table only where -o says.
        const CliResult saved = Ok(Plus(args, {"--save-project", dir.File("p.fcproj")}));
        EXPECT_EQ(saved.out, "");
        const std::string direct = Ok(args).out;
        EXPECT_EQ(Ok({"--project", dir.File("p.fcproj")}).out, direct);
        Ok(Plus(args, {"--save-project", dir.File("q.fcproj"), "-o", dir.File("q.inc")}));
        EXPECT_EQ(ReadFile(dir.File("q.inc")), direct);
        EXPECT_EQ(ReadFile(dir.File("q.fcproj")), ReadFile(dir.File("p.fcproj")));
    }
}

// A program's characters are kept in the project as the codes the run drew,
// whatever the range beside them says: a range that selects nothing of its
// own (empty, with a program), one that ends in a dash or opens a quote,
// converts again to the very table of the run that saved it.
TEST(CliProject, SavedWithAProgramConvertsToTheTableOfTheRunThatSavedIt)
{
    const std::string fonts = FC_TEST_FONTS;
    struct Case {
        const char* label;
        const char* program;
        const char* range;
        std::vector<std::string> more;
    };
    const Case cases[] = {
        {"an empty range and a program without strings",
         "x = 1\n",
         "",
         {"--glyph", "128=" + fonts + "/display-icons.bdf:U+E000"}},
        {"an empty range", "Print \"1\"\n", "", {}},
        {"a range ending in a dash", "Print \"j\"\n", "65 -", {}},
        {"a range with an open quote", "Print \"1\"\n", "\"65", {}},
        {"a range and the program's codes on both sides of it", "Print \"07\xC2\xB0\"\n", "49, 65", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteFile(dir.File("main.bas"), c.program);
        const std::vector<std::string> args = Plus({"--font-file", fonts + "/display.bdf", "--size", "12px",
                                                    "--range-from", dir.File("main.bas"), "--range", c.range},
                                                   c.more);
        const CliResult direct = RunCli(args);
        const CliResult saved = RunCli(Plus(args, {"--save-project", dir.File("p.fcproj")}));
        EXPECT_EQ(saved.exitCode, direct.exitCode) << saved.err;
        if (direct.exitCode != 0) continue;
        std::filesystem::remove(dir.File("main.bas"));  // the project converts without it
        const CliResult again = RunCli({"--project", dir.File("p.fcproj")});
        EXPECT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(again.out, direct.out) << ReadFile(dir.File("p.fcproj"));
    }
}

TEST(CliProject, AFontFileBesideTheProjectIsWrittenRelativeAndFoundFromAnywhere)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("fonts"));
    std::filesystem::copy_file(kProjectFont, dir.File("fonts/mine.bdf"));
    Ok({"--font-file", dir.File("fonts/mine.bdf"), "--size", "9", "--range", "65", "--save-project",
        dir.File("p.fcproj")});
    EXPECT_THAT(ReadFile(dir.File("p.fcproj")), HasSubstr("\nfont-file = fonts/mine.bdf\n"));
    // Read from the test's own folder, the path is the project's folder's.
    EXPECT_EQ(Ok({"--project", dir.File("p.fcproj")}).out,
              Ok({"--font-file", kProjectFont, "--size", "9", "--range", "65"}).out);
}

TEST(CliProject, AGlyphsFontFileBesideTheProjectIsWrittenRelativeAndFoundFromAnywhere)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("icons"));
    const std::string icons = std::string(FC_TEST_FONTS) + "/display-icons.bdf";
    std::filesystem::copy_file(icons, dir.File("icons/display-icons.bdf"));
    const std::vector<std::string> settings = {"--font-file", kProjectFont, "--size", "9", "--range", "65"};
    Ok(Plus(settings, {"--glyph", "129=" + dir.File("icons/display-icons.bdf") + ":U+E000", "--save-project",
                       dir.File("p.fcproj")}));
    EXPECT_THAT(ReadFile(dir.File("p.fcproj")), HasSubstr("\nglyph = 129=icons/display-icons.bdf:U+E000\n"));
    // Converted from the test's own folder, the glyph's file is the project's folder's.
    EXPECT_EQ(Ok({"--project", dir.File("p.fcproj")}).out,
              Ok(Plus(settings, {"--glyph", "129=" + icons + ":U+E000"})).out);
    // Gone, it is named on its line, and nothing is written.
    std::filesystem::remove(dir.File("icons/display-icons.bdf"));
    const CliResult gone = RunCli({"--project", dir.File("p.fcproj"), "-o", dir.File("t.inc")});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_THAT(gone.err, HasSubstr("p.fcproj: line 12: the font file '" + dir.File("icons/display-icons.bdf") +
                                    "' of glyph '129=icons/display-icons.bdf:U+E000' is not there"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("t.inc")));
}

TEST(CliProject, OptionsBesideAProjectOverrideItsSettings)
{
    TempDir dir;
    Ok({"--font-file", kProjectFont, "--size", "9", "--range", "65 - 66", "--save-project", dir.File("p.fcproj")});
    const std::vector<std::string> changes = {"--range", "65 - 66, 124", "--cdata", "--scan-x"};
    EXPECT_EQ(Ok(Plus({"--project", dir.File("p.fcproj")}, changes)).out,
              Ok(Plus({"--font-file", kProjectFont, "--size", "9"}, changes)).out);
    // A range a project cannot hold writes neither the project nor the table.
    const CliResult broken = RunCli({"--project", dir.File("p.fcproj"), "--range", "65,\n66", "--save-project",
                                     dir.File("q.fcproj"), "-o", dir.File("q.inc")});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_THAT(broken.err, HasSubstr("cannot be kept in a project: it holds a line break"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("q.fcproj")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("q.inc")));
    // Saved over itself with the change, the project keeps it.
    Ok({"--project", dir.File("p.fcproj"), "--range", "66", "--save-project", dir.File("p.fcproj")});
    EXPECT_THAT(ReadFile(dir.File("p.fcproj")), HasSubstr("\nrange = 66\n"));
}

TEST(CliProject, EditsTakenAsFixesComeBackThroughOtherTableSettings)
{
    TempDir dir;
    const std::string project = dir.File("p.fcproj");
    Ok({"--font-file", kProjectFont, "--size", "9", "--range", "65 - 66", "--save-project", project, "-o",
        dir.File("t.inc")});
    // By hand: the first column of "A" reaches the top row ($7E to $7F).
    const std::string edited = EditFirstByte(ReadFile(dir.File("t.inc")), 'A', "$7F");
    WriteFile(dir.File("edited.inc"), edited);
    const CliResult taken = Ok({"--project", project, "--take-edits", dir.File("edited.inc")});
    EXPECT_EQ(taken.out, project + ": 1 fixed glyph (codes 65)\n");
    const std::string text = ReadFile(project);
    EXPECT_THAT(text, HasSubstr("[fix 65]\nbaseline = 7\n.###.. ####..\n#...#. #...#.\n"));

    // The project now converts to the edited table, byte for byte.
    Ok({"--project", project, "-o", dir.File("again.inc")});
    EXPECT_EQ(ReadFile(dir.File("again.inc")), edited);

    // Another range moves the top row by 3; another form, scan and code page
    // change the bytes; the fixed glyph stands where it was made.
    std::vector<std::string> expected(3, "......");
    const std::vector<std::string> made = Rows(edited, 65);
    expected.insert(expected.end(), made.begin(), made.end());
    const std::string other =
        Ok({"--project", project, "--range", "65 - 66, 124, 200", "--cdata", "--scan-x", "--codepage", "1250"}).out;
    EXPECT_EQ(Rows(other, 65), expected);
    EXPECT_EQ(Rows(other, 66),
              Rows(Ok({"--font-file", kProjectFont, "--size", "9", "--range", "65 - 66, 124, 200"}).out, 66));

    // A range without "A" uses no fix: said, and the project saved from it
    // keeps the fix for the range that brings "A" back.
    const CliResult without = RunCli(
        {"--project", project, "--range", "66", "--save-project", dir.File("q.fcproj"), "-o", dir.File("b.inc")});
    EXPECT_EQ(without.exitCode, 0) << without.err;
    EXPECT_THAT(without.err,
                HasSubstr("warning: the fix of code 65 not used: the range does not hold it (the project keeps it)"));
    EXPECT_EQ(ReadFile(dir.File("b.inc")), Ok({"--font-file", kProjectFont, "--size", "9", "--range", "66"}).out);
    EXPECT_THAT(ReadFile(dir.File("q.fcproj")), HasSubstr("[fix 65]"));
    EXPECT_EQ(Rows(Ok({"--project", dir.File("q.fcproj"), "--range", "65 - 66"}).out, 65), made);

    // Taking the same table again changes nothing; taking the converted one
    // back takes the fix away.
    Ok({"--project", project, "--take-edits", dir.File("edited.inc")});
    EXPECT_EQ(ReadFile(project), text);
    EXPECT_EQ(Ok({"--project", project, "--take-edits", dir.File("t.inc")}).out, project + ": 0 fixed glyphs\n");
    EXPECT_THAT(ReadFile(project), Not(HasSubstr("[fix")));
}

TEST(CliProject, AFixAtAnotherSizeIsAConflictUntilKeptOrDropped)
{
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
    TempDir dir;
    const std::string project = dir.File("p.fcproj");
    Ok({"--font-file", kDejaVu, "--size", "10", "--range", "65 - 70", "--save-project", project, "-o",
        dir.File("t.inc")});
    WriteFile(dir.File("edited.inc"), EditFirstByte(ReadFile(dir.File("t.inc")), 'D', "$FF"));
    Ok({"--project", project, "--take-edits", dir.File("edited.inc")});
    const std::string before = ReadFile(project);
    ASSERT_THAT(before, HasSubstr("[fix 68]"));

    const CliResult stopped = RunCli({"--project", project, "--size", "12", "-o", dir.File("out.inc")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_THAT(stopped.err, HasSubstr("fix conflict: code 68: the font draws code 68 otherwise"));
    EXPECT_THAT(stopped.err, HasSubstr("drawn now"));
    EXPECT_THAT(stopped.err, HasSubstr("--keep-fixes"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.inc")));

    const CliResult kept = RunCli({"--project", project, "--size", "12", "--keep-fixes"});
    EXPECT_EQ(kept.exitCode, 0) << kept.err;
    EXPECT_THAT(kept.err, HasSubstr("warning: fix kept all the same: code 68"));
    const std::string plain = Ok({"--font-file", kDejaVu, "--size", "12", "--range", "65 - 70"}).out;
    EXPECT_NE(kept.out, plain);
    const CliResult dropped =
        RunCli({"--project", project, "--size", "12", "--drop-fixes", "--save-project", dir.File("q.fcproj")});
    EXPECT_EQ(dropped.exitCode, 0) << dropped.err;
    EXPECT_THAT(ReadFile(dir.File("q.fcproj")), Not(HasSubstr("[fix")));
    EXPECT_THAT(ReadFile(dir.File("q.fcproj")), HasSubstr("\nsize = 12\n"));

    // Taking edits at a size the fix conflicts with writes nothing.
    Ok({"--font-file", kDejaVu, "--size", "12", "--range", "65 - 70", "-o", dir.File("t12.inc")});
    const CliResult take = RunCli({"--project", project, "--size", "12", "--take-edits", dir.File("t12.inc")});
    EXPECT_EQ(take.exitCode, 1);
    EXPECT_THAT(take.err, HasSubstr("code 68"));
    EXPECT_EQ(ReadFile(project), before);
}

// A fix kept at another size is saved made anew over the new drawing: the
// saved project converts again without asking, to the same bytes. Taking
// edits with --keep-fixes keeps the fix the same way.
TEST(CliProject, AKeptFixIsSavedOverTheNewDrawingAndConvertsAgain)
{
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
    TempDir dir;
    const std::string p10 = dir.File("p.fcproj"), p14 = dir.File("p14.fcproj");
    Ok({"--font-file", kDejaVu, "--size", "10", "--range", "65 - 66", "-o", dir.File("t10.inc"), "--save-project",
        p10});
    // One more pixel of A: its first column's top byte.
    WriteFile(dir.File("t10-edited.inc"), EditFirstByte(ReadFile(dir.File("t10.inc")), 'A', "$01"));
    EXPECT_EQ(Ok({"--project", p10, "--take-edits", dir.File("t10-edited.inc")}).out,
              p10 + ": 1 fixed glyph (codes 65)\n");
    ASSERT_EQ(RunCli({"--project", p10, "--size", "14"}).exitCode, 1);

    const CliResult kept =
        Ok({"--project", p10, "--size", "14", "--keep-fixes", "--save-project", p14, "-o", dir.File("t14.inc")});
    EXPECT_THAT(kept.err, HasSubstr("warning: fix kept all the same: code 65"));
    const CliResult again = Ok({"--project", p14, "-o", dir.File("again.inc")});
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(ReadFile(dir.File("again.inc")), ReadFile(dir.File("t14.inc")));
    EXPECT_NE(ReadFile(dir.File("t14.inc")), Ok({"--font-file", kDejaVu, "--size", "14", "--range", "65 - 66"}).out);
    // Saved again unchanged: the fix is already the new drawing's.
    Ok({"--project", p14, "--save-project", dir.File("p14-again.fcproj")});
    EXPECT_EQ(ReadFile(dir.File("p14-again.fcproj")), ReadFile(p14));

    // --take-edits with --keep-fixes: the kept fix is made anew the same way.
    const std::string p12 = dir.File("p12.fcproj");
    Ok({"--project", p10, "--size", "12", "--save-project", p12, "--keep-fixes", "-o", dir.File("t12.inc")});
    const std::string took = dir.File("took.fcproj");
    WriteFile(took, ReadFile(p10));
    Ok({"--project", took, "--size", "12", "--keep-fixes", "--take-edits", dir.File("t12.inc")});
    EXPECT_EQ(Ok({"--project", took, "--size", "12"}).out, ReadFile(dir.File("t12.inc")));
}

// A project is UTF-8 text: a setting that is not (a Latin-1 file name, a
// range typed in another code page) cannot be kept in one, and saving it is
// refused before anything is written. The person's own project, saved over
// itself, stays the project it was and still opens.
TEST(CliProject, ASettingThatIsNotUtf8IsRefusedBeforeAnythingIsWritten)
{
    TempDir dir;
    const std::string latin1 = dir.File("caf\xE9.bdf");
    std::filesystem::copy_file(kProjectFont, latin1);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"a font file's name",
         {"--font-file", latin1, "--size", "9", "--range", "65"},
         "the font-file 'caf\\xE9.bdf' cannot be kept in a project: it is not UTF-8 text"},
        {"a glyph's font file",
         {"--font-file", kProjectFont, "--size", "9", "--range", "65", "--glyph", "66=" + latin1 + ":U+41"},
         "the glyph '66=caf\\xE9.bdf:U+41' cannot be kept in a project: it is not UTF-8 text"},
        {"the range",
         {"--font-file", kProjectFont, "--size", "9", "--range", "65, \"\xE9\""},
         "the range '65, \"\\xE9\"' cannot be kept in a project: it is not UTF-8 text"},
    };
    const std::string project = dir.File("p.fcproj");
    Ok({"--font-file", kProjectFont, "--size", "9", "--range", "65", "--save-project", project});
    const std::string before = ReadFile(project);
    const std::string table = Ok({"--project", project}).out;
    WriteFile(dir.File("out.inc"), "before");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& target : {dir.File("new.fcproj"), project}) {
            const CliResult r =
                RunCli(Plus(c.args, {"--project", project, "--save-project", target, "-o", dir.File("out.inc")}));
            EXPECT_EQ(r.exitCode, 1);
            // (Written relative to the project's folder, as a project would keep it.)
            EXPECT_THAT(r.err, ::testing::EndsWith("font-converter-cli: " + c.message + "\n"));
            EXPECT_FALSE(std::filesystem::exists(dir.File("new.fcproj")));
            EXPECT_EQ(ReadFile(dir.File("out.inc")), "before");
            EXPECT_EQ(ReadFile(project), before);
        }
    }
    EXPECT_EQ(Ok({"--project", project}).out, table);
}

TEST(CliProject, BadProjectFilesNameTheLineAndWriteNothing)
{
    TempDir dir;
    const std::string project = dir.File("p.fcproj");
    const std::string head = "font-converter-project 1\nfont-file = " + kProjectFont + "\n";
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"unknown key", head + "colour = red\n", "p.fcproj: line 3: unknown key 'colour'"},
        {"another program's file", "$ifndef _X_inc_\n", "p.fcproj: line 1: not a font project"},
        {"missing font", "font-converter-project 1\nfont-file = gone.bdf\n", "p.fcproj: line 2: the font file"},
        {"fix too wide", head + "[fix 65]\nbaseline = 1\n" + std::string(60, '#') + " #\n",
         "p.fcproj: line 5: the fix of code 65 is 60 pixels wide"},
        {"duplicate", head + "range = 65\nrange = 66\n", "p.fcproj: line 4: range is given twice"},
    };
    WriteFile(dir.File("out.inc"), "before");
    WriteFile(dir.File("edited.inc"), Ok({"--font-file", kProjectFont, "--size", "9"}).out);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(project, c.text);
        for (const auto& more : {std::vector<std::string>{"-o", dir.File("out.inc")},
                                 std::vector<std::string>{"--take-edits", dir.File("edited.inc")},
                                 std::vector<std::string>{"--save-project", dir.File("q.fcproj")}}) {
            const CliResult r = RunCli(Plus({"--project", project}, more));
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_THAT(r.err, ::testing::StartsWith("font-converter-cli: " + dir.Path() + "/" + c.message)) << r.err;
            EXPECT_EQ(r.out, "");
        }
        EXPECT_EQ(ReadFile(dir.File("out.inc")), "before");
        EXPECT_EQ(ReadFile(project), c.text);
        EXPECT_FALSE(std::filesystem::exists(dir.File("q.fcproj")));
    }
    // An edited table that is not the project's table changes nothing either.
    Ok({"--font-file", kProjectFont, "--size", "9", "--range", "65", "--save-project", project});
    const std::string saved = ReadFile(project);
    const CliResult other = RunCli({"--project", project, "--take-edits", dir.File("edited.inc")});
    EXPECT_EQ(other.exitCode, 1);
    EXPECT_THAT(other.err, HasSubstr("edited.inc: the edited table is 12 rows high, the project's 7"));
    EXPECT_EQ(ReadFile(project), saved);
}

TEST(CliProject, UsageErrors)
{
    TempDir dir;
    Ok({"--font-file", kProjectFont, "--size", "9", "--range", "65", "--save-project", dir.File("p.fcproj")});
    const std::string p = dir.File("p.fcproj");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--take-edits", "t.inc", "--font-file", kProjectFont}, "--take-edits records fixes in a project"},
        {{"--keep-fixes", "--font-file", kProjectFont}, "--keep-fixes is about a project's fixes"},
        {{"--project", p, "--keep-fixes", "--drop-fixes"}, "cannot be used together"},
        {{"--project", p, "--output-dir", dir.Path()}, "a project makes one table"},
        {{"--project", p, "--size", "8,10"}, "a project makes one table"},
        {{"--project", p, "--take-edits", "t.inc", "-o", "x.inc"}, "--take-edits writes the project alone"},
        {{"--project", p, "--check", "t.inc"}, "--check reads a table alone"},
        {{"--project", p, "--take-edits", p}, "the same file"},
        {{"--save-project", ""}, "needs a file name"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message << "\n" << r.err;
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
}

}  // namespace
}  // namespace fc::test
