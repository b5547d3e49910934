// Project files read and written, and hand fixes applied to conversions:
// exact pixels from a hand-made BDF font whose glyphs show each rule.
#include "run/Project.h"
#include "run/SettingsSchema.h"

#include "core/Text.h"
#include "tests/support/Conversions.h"
#include "writer/Reader.h"
#include "writer/TableEdit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <tuple>
#include <filesystem>

namespace {

using fc::test::FileSettings;
using fc::test::RequestOf;
using ::testing::HasSubstr;

// These tests push project text through ReadProject and WriteProject, then carry the fixes read
// from it into conversions whose table text is decoded back into glyph rows. Expected values are
// mostly literal rows, messages and line numbers, so a change in the reader, the writer or the
// test font shows up as an exact difference. Fixes travel both ways: ConvertWithFixes draws them
// into a table, and FixesFromEdits recovers them from a table before and after an edit. Most tests
// depend on the 9 point drawing in project.bdf, where capitals stand 7 rows above the baseline,
// code 124 adds 3 rows above them and code 103 adds 2 rows below.
const std::string kFonts = FC_TEST_FONTS;
const std::string kProjectFont = kFonts + "/project.bdf";
// Needed for a font that draws differently at two sizes; the test that uses it skips itself when
// this path does not exist.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A glyph of a table as rows of '.' and '#'.
std::vector<std::string> Rows(const fc::DecodedTable& table, int code)
{
    const int index = table.Find(code);
    // A missing glyph becomes a one-row text instead of a failure, so a comparison prints it
    // plainly. Two tables that both lack the code compare as equal, which the ApplyFixes case with
    // range "65" uses when it looks at code 66.
    if (index < 0) return {"(no glyph " + std::to_string(code) + ")"};
    const fc::DecodedGlyph& glyph = table.glyphs[static_cast<std::size_t>(index)];
    std::vector<std::string> rows;
    for (int y = 0; y < glyph.height; ++y) {
        std::string row;
        for (int x = 0; x < glyph.width; ++x) row += glyph.Ink(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

fc::DecodedTable Decoded(const std::string& text)
{
    fc::DecodedTable table = fc::ReadIncludeFile(text);
    // A non-fatal check: the table is returned even when it is invalid, so the caller's own
    // expectations run as well. The empty test keeps front() from being called on a table that is
    // invalid without a listed problem.
    EXPECT_TRUE(table.Valid()) << (table.problems.empty() ? "" : table.problems.front().message);
    return table;
}

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    // A text instead of an empty string, so a HasSubstr check on a call that did not throw fails
    // and shows why.
    return "(no error)";
}

fc::Project ProjectOf(const std::string& text)
{
    return fc::ReadProject(text, kFonts);
}

// "A" as the font draws it (5 ink columns and its blank one), and as fixed:
// a stroke in the middle, and the foot of the right leg turned out.
const char* const kFixedA = "font-converter-project 1\n"
                            "font-file = project.bdf\n"
                            "size = 9\n"
                            "range = 65 - 66\n"
                            "\n"
                            "[fix 65]\n"
                            "baseline = 7\n"
                            ".###.. .###..\n"
                            "#...#. #...#.\n"
                            "#...#. #.#.#.\n"
                            "#####. #####.\n"
                            "#...#. #...#.\n"
                            "#...#. #...#.\n"
                            "#...#. #...##\n";
// The right-hand pictures of kFixedA, row for row. The two must change together, because the
// conversion tests expect these rows from fixes read out of kFixedA.
const std::vector<std::string> kFixedARows = {".###..", "#...#.", "#.#.#.", "#####.", "#...#.", "#...#.", "#...##"};

TEST(ProjectFile, ReadsSettingsAndFixesAndWritesThemBack)
{
    const fc::Project project = ProjectOf(kFixedA);
    EXPECT_EQ(project.settings.fontFile, kFonts + "/project.bdf");
    EXPECT_EQ(project.settings.size, "9");
    EXPECT_EQ(project.settings.range, "65 - 66");
    ASSERT_EQ(project.fixes.size(), 1u);
    const fc::GlyphFix& fix = project.fixes.front();
    EXPECT_EQ(fix.code, 65);
    EXPECT_EQ(fix.baseline, 7);
    EXPECT_EQ(fix.line, 6);
    EXPECT_EQ(fix.from.width, 6);
    EXPECT_EQ(fix.from.height, 7);
    EXPECT_TRUE(fix.to.Ink(2, 2));
    EXPECT_FALSE(fix.from.Ink(2, 2));

    // Written back in the font file's folder: every key stated, the font
    // file relative, the fix as it was.
    const std::string written = fc::WriteProject(project, kFonts);
    EXPECT_THAT(written, HasSubstr("\nfont-file = project.bdf\n"));
    EXPECT_THAT(written, HasSubstr("\ntable-form = code\nscan = columns\nfixed-width = no\n"));
    EXPECT_THAT(written, HasSubstr(std::string(kFixedA).substr(std::string(kFixedA).find("[fix 65]"))));
    const fc::Project again = ProjectOf(written);
    EXPECT_EQ(again.fixes, project.fixes);
    EXPECT_EQ(fc::WriteProject(again, kFonts), written);

    // Written elsewhere, a font outside the project's folder keeps its full path.
    const std::string elsewhere = fc::WriteProject(project, kFonts + "/sub");
    EXPECT_THAT(elsewhere,
                HasSubstr("\nfont-file = " +
                          std::filesystem::absolute(kProjectFont).lexically_normal().generic_string() + "\n"));
}

TEST(ProjectFile, EverySettingKeyRoundTrips)
{
    fc::Project project;
    project.settings = FileSettings(kProjectFont, "9", "65, 66, 200", "Bold",
                                    fc::test::With(fc::TableForm::Cdata, fc::Scan::Rows, true));
    project.settings.codePage = "1250";
    project.settings.dpi = "72";
    project.settings.options.tabularDigits = true;
    project.settings.glyphs = {"128=U+41", "129-130=" + kFonts + "/display-icons.bdf:U+E000-U+E001"};
    project.settings.budget = "4000";
    const fc::Project again = ProjectOf(fc::WriteProject(project, kFonts));
    const fc::TypedSettings& a = project.settings;
    const fc::TypedSettings& b = again.settings;
    EXPECT_EQ(b.fontFile, a.fontFile);
    EXPECT_EQ(b.size, a.size);
    EXPECT_EQ(b.range, a.range);
    EXPECT_EQ(b.style, a.style);
    EXPECT_EQ(b.codePage, a.codePage);
    EXPECT_EQ(b.dpi, a.dpi);
    EXPECT_EQ(b.options, a.options);
    EXPECT_EQ(b.glyphs, a.glyphs);
    EXPECT_EQ(b.budget, a.budget);

    // A value that would not read back as it is is refused, not written.
    fc::Project broken = project;
    broken.settings.range = "65\n[fix 65]";
    EXPECT_THAT(ErrorOf([&] { fc::WriteProject(broken, kFonts); }),
                HasSubstr("the range '65\\x0A[fix 65]' cannot be kept"));
    broken.settings.range = " 65 ";
    EXPECT_THAT(fc::WriteProject(broken, kFonts), HasSubstr("\nrange = 65\n"));

    fc::Project named;
    named.settings.font = "DejaVu Sans";
    const std::string text = fc::WriteProject(named, kFonts);
    EXPECT_THAT(text, HasSubstr("\nfont = DejaVu Sans\n"));
    EXPECT_THAT(text, ::testing::Not(HasSubstr("font-file")));
}

TEST(ProjectFile, ReadsWhatEditorsLeave)
{
    // CR LF line ends, a byte order mark, comments, blank lines and blanks
    // around keys and values read as the plain text does.
    std::string text = kFixedA;
    std::string crlf;
    // Every line feed gets a carriage return before it, including those that end pixel rows, where
    // a stray character would otherwise count as a mark.
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string edited = "\xEF\xBB\xBF" + crlf;
    std::string spaced = text;
    // The 8 characters of "size = 9" give way to a comment, an empty line and the same setting
    // with blanks at both ends and around the equals sign.
    spaced.replace(spaced.find("size = 9"), 8, "; the size in points\n\n   size   =   9   ");
    for (const std::string& variant : {edited, spaced}) {
        const fc::Project project = ProjectOf(variant);
        EXPECT_EQ(project.settings.size, "9");
        EXPECT_EQ(project.fixes, ProjectOf(text).fixes);
        EXPECT_EQ(fc::WriteProject(project, kFonts), fc::WriteProject(ProjectOf(text), kFonts));
    }
}

// One unreadable project: `name` labels the trace, `line` is the line the error must report,
// counted from 1, and `message` is a part of its text, not the whole.
struct BadProject {
    const char* name;
    std::string text;
    int line;
    const char* message;
};

TEST(ProjectFile, BadFilesNameTheLine)
{
    const std::string head = "font-converter-project 1\nfont-file = project.bdf\n";
    const std::string fixHead = head + "[fix 65]\nbaseline = 7\n";
    const BadProject cases[] = {
        {"another program's file", "STARTFONT 2.1\n", 1, "not a font project"},
        {"an empty file", "", 1, "not a font project"},
        {"a later format", "font-converter-project 2\n", 1, "format '2'"},
        {"an unknown key", head + "colour = red\n", 3, "unknown key 'colour'"},
        {"a key given twice", head + "size = 9\nsize = 10\n", 4, "size is given twice (first on line 3)"},
        {"a size the parser refuses", head + "\nsize = ten\n", 4, "Size: 'ten' is not a valid integer value"},
        {"a line that is not UTF-8", head + "range = 65\nfont = Caf\xE9\n", 4, "not UTF-8 text"},
        {"a code page the parser refuses", head + "code-page = 437\n", 3, "Code page 437"},
        {"a table form of no kind", head + "table-form = basic\n", 3, "table-form is 'code' or 'cdata'"},
        {"a yes/no that is neither", head + "fixed-width = true\n", 3, "fixed-width is 'yes' or 'no'"},
        {"a missing font file", "font-converter-project 1\n\nfont-file = nowhere.bdf\n", 3, "is not there"},
        {"a font and a font file", head + "font = Arial\n", 2, "not both"},
        {"a glyph's missing font file", head + "glyph = 130=U+41\nglyph = 129 = nowhere.bdf : U+E000\n", 4,
         "of glyph '129 = nowhere.bdf : U+E000' is not there"},
        {"a line of nothing known", head + "hello\n", 3, "neither 'key = value' nor a section"},
        {"an unknown section", head + "[glyph 65]\n", 3, "unknown section"},
        {"a code out of the table", head + "[fix 20]\n", 3, "32 to 255"},
        {"a code fixed twice", fixHead + "#. #.\n[fix 65]\n", 6, "code 65 is fixed twice (first on line 3)"},
        {"a fix without baseline", head + "[fix 65]\n#. #.\n", 3, "has no 'baseline = N' line"},
        {"a fix without rows", fixHead + "[fix 66]\nbaseline = 1\n#. #.\n", 3, "has no pixel rows"},
        {"an unknown key in a fix", fixHead + "width = 6\n", 5, "unknown key 'width' in a fix"},
        {"a baseline after the rows", head + "[fix 65]\n#. #.\nbaseline = 1\n", 5, "comes before the pixel rows"},
        {"a baseline out of bounds", head + "[fix 65]\nbaseline = 500\n", 4, "baseline is a count of rows"},
        {"uneven rows", fixHead + "#. #.\n#.. #.\n", 6, "the fix's first row (line 5)"},
        {"a row with one picture", fixHead + "#.#.\n", 5, "the drawn row, a blank and the fixed row"},
        {"a row of other marks", fixHead + "#o# ###\n", 5, "the drawn row, a blank and the fixed row"},
        {"a fix wider than the cell", fixHead + std::string(52, '.') + " .\n", 5, "at most 51"},
        // One glyph a code, 32 to 255: a glyph line past the 224th cannot be
        // one of a sound project, and is refused before any file is looked for.
        {"more glyph settings than codes",
         [&] {
             std::string t = head;
             for (int i = 0; i < 300; ++i)
                 t += "glyph = " + std::to_string(32 + i % 224) + "=f" + std::to_string(i) + ".ttf:U+41\n";
             return t;
         }(),
         227, "more than 224 glyph settings"},
        {"a fix taller than the cell",
         [&] {
             std::string t = fixHead;
             for (int i = 0; i < 51; ++i) t += "#. #.\n";
             return t;
         }(),
         55, "more than 50 rows"},
    };
    for (const BadProject& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ProjectOf(c.text);
            ADD_FAILURE() << "read without error";
        } catch (const fc::ProjectError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_THAT(e.what(), HasSubstr("line " + std::to_string(c.line) + ": "));
        }
    }
}

// A file of the test's own, removed afterwards.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& text)
        : path((std::filesystem::path(::testing::TempDir()) /
                ("fc-project-" + std::to_string(std::random_device()()) + ".fcproj"))
                   .string())
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
    }
    ~TempFile() { std::remove(path.c_str()); }
};

TEST(ProjectFile, LoadingNamesTheFileAndFindsTheFontBesideIt)
{
    const std::string path = std::string(FC_TEST_FONTS) + "/../fonts/missing.fcproj";
    EXPECT_THAT(ErrorOf([&] { fc::LoadProject(path); }), HasSubstr("missing.fcproj"));
    // A file that reads names itself once, then the line.
    TempFile bad("font-converter-project 1\nsize = 9\nhue = 3\n");
    // The keys named are every setting's project key, in the order a project writes them.
    std::string keys;
    for (const fc::SettingEntry& entry : fc::SettingsSchema())
        keys += (keys.empty() ? "" : ", ") + std::string(entry.projectKey);
    EXPECT_THAT(keys, HasSubstr("font, font-file, style, size, range, code-page, dpi, table-form, scan, fixed-width, "
                                "tabular-digits, "));
    EXPECT_EQ(ErrorOf([&] { fc::LoadProject(bad.path); }),
              bad.path + ": line 3: unknown key 'hue' (the keys are " + keys + ")");
    EXPECT_EQ(fc::ProjectFolder("p.fcproj"), ".");
    EXPECT_EQ(fc::ProjectFolder("a/b/p.fcproj"), "a/b");
}

// A glyph's font file is read from the project's folder, as the table's own
// font file is, and kept relative to it while it lies inside.
TEST(ProjectFile, AGlyphsFontFileIsReadFromTheProjectsFolder)
{
    namespace fs = std::filesystem;
    const fs::path folder =
        fs::path(::testing::TempDir()) / ("fc-project-glyphs-" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "icons");
    fs::copy_file(kProjectFont, folder / "project.bdf");
    fs::copy_file(kFonts + "/display-icons.bdf", folder / "icons" / "i.bdf");
    const std::string base = folder.generic_string();
    const std::string text = "font-converter-project 1\nfont-file = project.bdf\nsize = 9\nrange = 65\n"
                             "glyph = 129 = icons/i.bdf : U+E000\nglyph = 130=U+41\n";
    const fc::Project project = fc::ReadProject(text, base);
    EXPECT_EQ(project.settings.glyphs, (std::vector<std::string>{"129=" + base + "/icons/i.bdf:U+E000", "130=U+41"}));
    // It opens, wherever the program runs: the table is the one of the files named whole.
    fc::TypedSettings whole = FileSettings(base + "/project.bdf", "9", "65");
    whole.glyphs = {"129=" + base + "/icons/i.bdf:U+E000", "130=U+41"};
    EXPECT_EQ(fc::Convert(RequestOf(project.settings)).text, fc::Convert(RequestOf(whole)).text);

    // Written in its folder, relative; from another folder, whole.
    EXPECT_THAT(fc::WriteProject(project, base), HasSubstr("\nglyph = 129=icons/i.bdf:U+E000\nglyph = 130=U+41\n"));
    EXPECT_THAT(fc::WriteProject(project, base + "/sub"),
                HasSubstr("\nglyph = 129=" +
                          fs::absolute(folder / "icons" / "i.bdf").lexically_normal().generic_string() + ":U+E000\n"));
    EXPECT_EQ(fc::ReadProject(fc::WriteProject(project, base), base).settings.glyphs, project.settings.glyphs);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The files a project names, for a page that must be handed them before it
// reads the project: as written, each once, with the line that first names
// it; a fix's rows, a glyph of the font's own and a broken line name none.
TEST(ProjectFile, NamesTheFilesItReadsBeforeReadingThem)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::tuple<std::string, int, bool>> files;
    };
    const std::string head = "font-converter-project 1\n";
    const Case cases[] = {
        {"a family name", head + "font = DejaVu Sans\nsize = 9\n", {}},
        {"a font file, blanks and CR LF around it",
         head + "; a note\r\n\r\n  font-file =  /home/ann/fonts/Clock.ttf \r\n",
         {{"/home/ann/fonts/Clock.ttf", 4, false}}},
        {"glyph sources, the font's own character and a file named twice",
         head + "font-file = Clock.ttf\nglyph = 176=U+00B0\nglyph = 129-130=icons/sym.ttf:U+F240-U+F241\n"
                "glyph = 131=C:\\fonts\\x.ttf:U+41\nglyph = 132=icons/sym.ttf:U+F242\n",
         {{"Clock.ttf", 2, false}, {"icons/sym.ttf", 4, true}, {"C:\\fonts\\x.ttf", 5, true}}},
        {"a broken glyph and an empty font file",
         head + "font-file =\nglyph = 129=sym.ttf\nglyph = 130=sym.ttf:U+F240\n",
         {{"sym.ttf", 4, true}}},
        {"keys inside a fix are its own",
         head + "font-file = a.bdf\n[fix 65]\nbaseline = 1\nfont-file = b.bdf\n",
         {{"a.bdf", 2, false}}},
        {"another program's file", "STARTFONT 2.1\nfont-file = x.ttf\n", {{"x.ttf", 2, false}}},
        {"the files of the first 224 glyph lines, no more",
         head +
             [] {
                 std::string t;
                 for (int i = 0; i < 226; ++i) t += "glyph = 40=f" + std::to_string(i % 225) + ".ttf:U+41\n";
                 return t;
             }(),
         [] {
             std::vector<std::tuple<std::string, int, bool>> files;
             for (int i = 0; i < 224; ++i) files.emplace_back("f" + std::to_string(i) + ".ttf", i + 2, true);
             return files;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::tuple<std::string, int, bool>> got;
        for (const fc::ProjectFileName& n : fc::ProjectFileNames(c.text))
            got.emplace_back(n.path, n.line, n.glyphSource);
        EXPECT_EQ(got, c.files);
    }
}

// A fixed glyph stays what the person made through every change of the
// table that leaves the font's drawing of it alone; the rows the cell gains
// above or below it are blank.
TEST(ApplyFixes, SurviveTableFormScanCodePageAndRange)
{
    struct Case {
        const char* name;
        const char* range;
        fc::Options options;
        const char* codePage;
        int blankAbove;  // rows the cell starts higher than the fix
        int blankBelow;
    };
    const Case cases[] = {
        {"as made", "65 - 66", {}, "1252", 0, 0},
        {"a tall glyph moves the top row", "65 - 66, 124", {}, "1252", 3, 0},
        {"a descender adds rows below", "65 - 66, 103", {}, "1252", 0, 2},
        {"both, Cdata", "103, 65 - 66, 124", fc::test::With(fc::TableForm::Cdata, fc::Scan::Columns, false), "1252", 3,
         2},
        {"row scan", "65 - 66, 124", fc::test::With(fc::TableForm::Code, fc::Scan::Rows, false), "1252", 3, 0},
        {"fixed width", "65 - 66", fc::test::With(fc::TableForm::Code, fc::Scan::Columns, true), "1252", 0, 0},
        {"another code page", "65 - 66, 200", {}, "1250", 0, 0},
        {"range without the other glyph", "65", {}, "1252", 0, 0},
    };
    const fc::Project project = ProjectOf(kFixedA);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fc::TypedSettings typed = FileSettings(kProjectFont, "9", c.range, "Regular", c.options);
        typed.codePage = c.codePage;
        const fc::FixedConversion fixed =
            fc::ConvertWithFixes(RequestOf(typed), project.fixes, fc::ConflictChoice::Stop);
        EXPECT_TRUE(fixed.outcome.conflicts.empty());
        EXPECT_EQ(fixed.outcome.applied, std::vector<int>{65});
        std::vector<std::string> expected(static_cast<std::size_t>(c.blankAbove), "......");
        expected.insert(expected.end(), kFixedARows.begin(), kFixedARows.end());
        expected.insert(expected.end(), static_cast<std::size_t>(c.blankBelow), "......");
        const fc::DecodedTable table = Decoded(fixed.conversion.text);
        EXPECT_EQ(Rows(table, 65), expected);
        // The glyphs beside it are the font's, as a conversion without fixes draws them.
        const fc::DecodedTable plain = Decoded(fc::Convert(RequestOf(typed)).text);
        EXPECT_EQ(Rows(table, 66), Rows(plain, 66));
        EXPECT_EQ(table.height, plain.height);
    }
}

TEST(ApplyFixes, ConflictsWhereTheFontDrawsTheGlyphOtherwise)
{
    // A fix of "È" in code page 1252: code 200 is another letter in 1250.
    const std::string egrave = std::string("font-converter-project 1\nfont-file = project.bdf\nsize = 9\nrange = 65, "
                                           "200\n\n[fix 200]\nbaseline = 9\n") +
                               ".#... .#...\n..#.. ..#..\n####. ####.\n#.... #....\n###.. ####.\n#.... #....\n#.... "
                               "#....\n#.... #....\n####. ####.\n";
    const fc::Project project = ProjectOf(egrave);
    fc::TypedSettings typed = project.settings;
    ASSERT_EQ(fc::ConvertWithFixes(RequestOf(typed), project.fixes, fc::ConflictChoice::Stop).outcome.applied,
              std::vector<int>{200});

    typed.codePage = "1250";
    const fc::FixedConversion stopped = fc::ConvertWithFixes(RequestOf(typed), project.fixes, fc::ConflictChoice::Stop);
    ASSERT_EQ(stopped.outcome.conflicts.size(), 1u);
    EXPECT_TRUE(stopped.conversion.text.empty());
    EXPECT_THAT(stopped.outcome.conflicts.front().reason, HasSubstr("draws code 200 otherwise"));
    const std::string shown = fc::ConflictText(stopped.outcome.conflicts.front());
    EXPECT_THAT(shown, HasSubstr("drawn now"));
    EXPECT_THAT(shown, HasSubstr("<- baseline"));

    const fc::FixedConversion dropped =
        fc::ConvertWithFixes(RequestOf(typed), project.fixes, fc::ConflictChoice::DropFixes);
    EXPECT_EQ(dropped.conversion.text, fc::Convert(RequestOf(typed)).text);
    const fc::FixedConversion kept =
        fc::ConvertWithFixes(RequestOf(typed), project.fixes, fc::ConflictChoice::KeepFixes);
    EXPECT_EQ(kept.outcome.applied, std::vector<int>{200});
    EXPECT_EQ(Rows(Decoded(kept.conversion.text), 200)[4], "####.");

    // A code the range no longer holds is no conflict: the fix waits, unused,
    // and the table is the one without it.
    typed = project.settings;
    typed.range = "65";
    const fc::FixedConversion outside = fc::ConvertWithFixes(RequestOf(typed), project.fixes, fc::ConflictChoice::Stop);
    EXPECT_TRUE(outside.outcome.conflicts.empty());
    EXPECT_EQ(outside.outcome.waiting, std::vector<int>{200});
    EXPECT_TRUE(outside.outcome.applied.empty());
    EXPECT_EQ(outside.conversion.text, fc::Convert(RequestOf(typed)).text);
}

TEST(ApplyFixes, TheCellGrowsToFiftyRowsAndNoFurther)
{
    // "A" as drawn, 43 rows under a pixel the person put far above it.
    const fc::Project project = ProjectOf(kFixedA);
    fc::GlyphFix tall;
    tall.code = 65;
    // A baseline equal to the picture's height puts all 50 rows above the baseline and none below
    // it.
    tall.baseline = 50;
    tall.from = fc::GlyphPixels(6, 50);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 6; ++x) tall.from.Set(x, 43 + y, project.fixes.front().from.Ink(x, y));
    // Both pictures start out equal, so the single pixel set in the top left corner is the entire
    // fix. It sits 43 rows above the top of the letter.
    tall.to = tall.from;
    tall.to.Set(0, 0, true);

    // Cap high glyphs only: 7 rows and 43 above them make the largest cell.
    const fc::FixedConversion fits =
        fc::ConvertWithFixes(RequestOf(FileSettings(kProjectFont, "9", "65 - 66")), {tall}, fc::ConflictChoice::Stop);
    EXPECT_TRUE(fits.outcome.problems.empty());
    EXPECT_EQ(Decoded(fits.conversion.text).height, 50);
    // The top row holds the added pixel, so the fix was applied under Stop: the 43 blank rows in
    // its drawn picture did not count as a difference from the font's 7-row "A".
    EXPECT_EQ(Rows(Decoded(fits.conversion.text), 65).front(), "#.....");
    // With a descender the cell would be 52 rows: refused even when kept.
    for (const fc::ConflictChoice choice : {fc::ConflictChoice::Stop, fc::ConflictChoice::KeepFixes}) {
        const fc::FixedConversion over =
            fc::ConvertWithFixes(RequestOf(FileSettings(kProjectFont, "9", "65 - 66, 103")), {tall}, choice);
        // A cell that is too large is a problem, not a conflict. ConflictChoice has no say in it,
        // and the text stays empty under both choices: 50 rows above the baseline and 2 below for
        // code 103 make 52.
        ASSERT_EQ(over.outcome.problems.size(), 1u);
        EXPECT_THAT(over.outcome.problems.front(), HasSubstr("need a cell of 5 x 52 pixels"));
        EXPECT_TRUE(over.conversion.text.empty());
    }
}

// Edits of a converted table become fixes, and the fixes bring the edits back.
struct Edited {
    // The measurement after the earlier fixes were applied, the table converted from it, and that
    // same table with one glyph rewritten: together the input FixesFromEdits needs.
    fc::Measurement measured;
    std::string converted;
    std::string edited;
};

Edited EditGlyph(const fc::TypedSettings& typed, const std::vector<fc::GlyphFix>& fixes, int code,
                 const std::function<fc::GlyphPixels(fc::GlyphPixels)>& edit)
{
    Edited e{fc::Measure(RequestOf(typed)), {}, {}};
    // Applied before the conversion, so the table shows the glyphs as a person continuing an
    // edited project would see them, and `edit` receives the fixed picture and not the font's.
    fc::ApplyFixes(e.measured, fixes, fc::ConflictChoice::Stop);
    e.converted = fc::ConvertMeasured(e.measured).text;
    const fc::DecodedTable table = Decoded(e.converted);
    // The code must be in the range of `typed`: the index goes on without a check, and a negative
    // one would become a huge position.
    const int index = table.Find(code);
    e.edited = fc::RewriteGlyph(e.converted, table, static_cast<std::size_t>(index),
                                edit(fc::GlyphPixels::Of(table.glyphs[static_cast<std::size_t>(index)])));
    return e;
}

TEST(FixesFromEdits, RecordsTheEditAgainstTheBaselineAndBringsItBack)
{
    const fc::TypedSettings typed = FileSettings(kProjectFont, "9", "65 - 66, 103, 124");
    // "B" made 2 columns wider, with a tail on the baseline in the new columns.
    const auto widen = [](fc::GlyphPixels p) {
        p = fc::WithWidth(p, p.width + 2);
        p.Set(5, 9, true);
        return p;
    };
    Edited e = EditGlyph(typed, {}, 66, widen);
    const std::vector<fc::GlyphFix> fixes = fc::FixesFromEdits(e.measured, {}, Decoded(e.converted), Decoded(e.edited));
    ASSERT_EQ(fixes.size(), 1u);
    const fc::GlyphFix& fix = fixes.front();
    EXPECT_EQ(fix.code, 66);
    // Cropped to the glyph's rows: 7 above the baseline, none below.
    EXPECT_EQ(fix.baseline, 7);
    EXPECT_EQ(fix.from.height, 7);
    EXPECT_EQ(fix.from.width, 5);
    EXPECT_EQ(fix.to.width, 7);
    EXPECT_TRUE(fix.to.Ink(5, 6));

    // The same fixes give the edited table back, byte for byte.
    const fc::FixedConversion again = fc::ConvertWithFixes(RequestOf(typed), fixes, fc::ConflictChoice::Stop);
    EXPECT_EQ(again.conversion.text, e.edited);

    // In a cell without the tall and low glyphs, the widened "B" stands on the baseline still.
    const fc::FixedConversion narrow =
        fc::ConvertWithFixes(RequestOf(FileSettings(kProjectFont, "9", "66", "Regular",
                                                    fc::test::With(fc::TableForm::Code, fc::Scan::Rows, false))),
                             fixes, fc::ConflictChoice::Stop);
    EXPECT_EQ(Rows(Decoded(narrow.conversion.text), 66),
              (std::vector<std::string>{"###....", "#..#...", "#..#...", "###....", "#..#...", "#..#...", "###..#."}));

    // An edit back to the font's own drawing takes the fix away; an edit of
    // another glyph keeps it.
    Edited back = EditGlyph(typed, fixes, 66, [](fc::GlyphPixels p) {
        p = fc::WithWidth(p, 5);
        p.Set(5, 9, false);
        return p;
    });
    EXPECT_TRUE(fc::FixesFromEdits(back.measured, fixes, Decoded(back.converted), Decoded(back.edited)).empty());
    Edited other = EditGlyph(typed, fixes, 65, [](fc::GlyphPixels p) {
        p.Set(0, 0, true);
        return p;
    });
    const std::vector<fc::GlyphFix> both =
        fc::FixesFromEdits(other.measured, fixes, Decoded(other.converted), Decoded(other.edited));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].code, 65);
    EXPECT_EQ(both[1], fixes.front());
    // An accent above the font's tallest ink grows the cell to hold it.
    const fc::FixedConversion grown =
        fc::ConvertWithFixes(RequestOf(FileSettings(kProjectFont, "9", "65 - 66")), both, fc::ConflictChoice::Stop);
    const fc::DecodedTable table = Decoded(grown.conversion.text);
    EXPECT_EQ(table.height, 7 + 3);
    EXPECT_EQ(Rows(table, 65).front(), "#.....");
}

TEST(FixesFromEdits, RefusesATableOfOtherSettings)
{
    const fc::TypedSettings typed = FileSettings(kProjectFont, "9", "65 - 66");
    Edited e = EditGlyph(typed, {}, 65, [](fc::GlyphPixels p) { return p; });
    const fc::DecodedTable converted = Decoded(e.converted);
    const fc::DecodedTable other =
        Decoded(fc::Convert(RequestOf(FileSettings(kProjectFont, "9", "65 - 66, 124"))).text);
    EXPECT_THAT(ErrorOf([&] { fc::FixesFromEdits(e.measured, {}, converted, other); }),
                HasSubstr("10 rows high, the project's 7"));
    const fc::DecodedTable fewer = Decoded(fc::Convert(RequestOf(FileSettings(kProjectFont, "9", "65"))).text);
    EXPECT_THAT(ErrorOf([&] { fc::FixesFromEdits(e.measured, {}, converted, fewer); }),
                HasSubstr("no glyph of code 66"));
    const fc::DecodedTable more = Decoded(fc::Convert(RequestOf(FileSettings(kProjectFont, "9", "32, 65 - 66"))).text);
    EXPECT_THAT(ErrorOf([&] { fc::FixesFromEdits(e.measured, {}, converted, more); }), HasSubstr("holds code 32"));
    EXPECT_THAT(ErrorOf([&] { fc::FixesFromEdits(e.measured, {}, converted, fc::ReadIncludeFile("junk")); }),
                HasSubstr("does not read"));
}

// A fix made at one size of a scalable font is a conflict at another.
TEST(ApplyFixes, AnotherSizeIsAConflict)
{
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
    const fc::TypedSettings ten = FileSettings(kDejaVu, "10", "65 - 70");
    Edited e = EditGlyph(ten, {}, 68, [](fc::GlyphPixels p) {
        p.Set(0, 0, !p.Ink(0, 0));
        return p;
    });
    const std::vector<fc::GlyphFix> fixes = fc::FixesFromEdits(e.measured, {}, Decoded(e.converted), Decoded(e.edited));
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fc::ConvertWithFixes(RequestOf(ten), fixes, fc::ConflictChoice::Stop).conversion.text, e.edited);

    const fc::TypedSettings twelve = FileSettings(kDejaVu, "12", "65 - 70");
    const fc::FixedConversion stopped = fc::ConvertWithFixes(RequestOf(twelve), fixes, fc::ConflictChoice::Stop);
    ASSERT_EQ(stopped.outcome.conflicts.size(), 1u);
    EXPECT_EQ(stopped.outcome.conflicts.front().fix.code, 68);
    EXPECT_TRUE(stopped.conversion.text.empty());
    EXPECT_EQ(fc::ConvertWithFixes(RequestOf(twelve), fixes, fc::ConflictChoice::DropFixes).conversion.text,
              fc::Convert(RequestOf(twelve)).text);

    // Kept, and made anew over the drawing at 12: the same table, and no conflict at 12 any more.
    fc::Measurement kept = fc::Measure(RequestOf(twelve));
    ASSERT_FALSE(fc::ApplyFixes(kept, fixes, fc::ConflictChoice::KeepFixes).Stops(fc::ConflictChoice::KeepFixes));
    const fc::GlyphFix rebased = fc::RebasedFix(kept, fixes.front());
    EXPECT_EQ(rebased.code, 68);
    EXPECT_FALSE(rebased.from == fixes.front().from);
    const fc::FixedConversion again = fc::ConvertWithFixes(RequestOf(twelve), {rebased}, fc::ConflictChoice::Stop);
    EXPECT_TRUE(again.outcome.conflicts.empty());
    EXPECT_EQ(again.outcome.applied, std::vector<int>{68});
    EXPECT_EQ(again.conversion.text,
              fc::ConvertWithFixes(RequestOf(twelve), fixes, fc::ConflictChoice::KeepFixes).conversion.text);
    // Back at 10 it is the conflict now.
    EXPECT_EQ(fc::ConvertWithFixes(RequestOf(ten), {rebased}, fc::ConflictChoice::Stop).outcome.conflicts.size(), 1u);
}

}  // namespace
