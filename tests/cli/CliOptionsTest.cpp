// How the command line maps onto the typed settings and the tables the
// settings parser validates from them.
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace fc::cli {
namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";

// Takes the options alone, with no program name in front, so an empty list is a command line with
// nothing typed. The arguments are views: the text behind them must outlive the call, as the
// literals and the file-level kFixture do.
CliOptions Parse(std::vector<std::string_view> args)
{
    return ParseCommandLine(args);
}

// Turns either outcome into a text to compare: the message of a UsageError, or "(accepted)" when
// Parse returns. A test that expects a refusal then fails with both texts shown. An exception of
// another type is not caught and fails the test by itself.
std::string UsageMessage(std::vector<std::string_view> args)
{
    try {
        Parse(args);
    } catch (const UsageError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(CliOptions, NoArgumentsGiveTheDesktopProgramsDefaults)
{
    if (!HasFontList()) {
        // The default font is a family name, which such a build cannot look up.
        EXPECT_EQ(UsageMessage({}), NoFontListMessage());
        GTEST_SKIP() << "this build has no font list: the default font Arial cannot be converted";
    }
    const CliOptions o = Parse({});
    EXPECT_EQ(o.action, Action::Convert);
    EXPECT_EQ(o.typed.font, "Arial");
    EXPECT_EQ(o.typed.fontFile, "");
    EXPECT_EQ(o.typed.size, "10");
    EXPECT_EQ(o.typed.style, "Regular");
    EXPECT_EQ(o.typed.dpi, "96");
    EXPECT_EQ(o.typed.codePage, "1252");
    EXPECT_EQ(o.typed.range, "32 - 126");
    EXPECT_EQ(o.outputPath, "");
    // This says that parsing left a default-built Options as it was, not what the defaults are;
    // the three checks after it pin those.
    EXPECT_EQ(o.typed.options, Options{});
    EXPECT_EQ(o.typed.options.form, TableForm::Code);
    EXPECT_EQ(o.typed.options.scan, Scan::Columns);
    EXPECT_FALSE(o.typed.options.fixedWidth);
    ASSERT_EQ(o.tables.size(), 1u);
    const ConversionRequest& t = o.tables[0];
    EXPECT_EQ(t.font.name, "Arial");
    EXPECT_EQ(t.font.style, FontStyle::Regular);
    EXPECT_EQ(t.font.points, 10);
    EXPECT_EQ(t.font.dpi, 96);
    EXPECT_EQ(t.font.codePage, 1252);
    EXPECT_EQ(t.rangeText, "32 - 126");
    EXPECT_TRUE(o.warnings.empty());
}

TEST(CliOptions, FlagsSetTheirOptionAndNoOther)
{
    // A case holds the whole Options expected, in the order form, scan, fixedWidth. A flag that
    // also changed one of the other two fields would fail the comparison.
    struct Case {
        const char* flag;
        Options options;
    };
    for (const Case& c : {Case{"--cdata", {TableForm::Cdata, Scan::Columns, false}},
                          Case{"--scan-x", {TableForm::Code, Scan::Rows, false}},
                          Case{"--fixed-width", {TableForm::Code, Scan::Columns, true}}}) {
        SCOPED_TRACE(c.flag);
        // A font file instead of a family name, so the flags are also tried in a build without a
        // font list.
        const CliOptions o = Parse({"--font-file", kFixture, c.flag});
        EXPECT_EQ(o.typed.options, c.options);
        ASSERT_EQ(o.tables.size(), 1u);
        EXPECT_EQ(o.tables[0].options, c.options);
    }
}

TEST(CliOptions, ValuesAreTakenAsTypedInEitherForm)
{
    if (!HasFontList()) GTEST_SKIP() << "this build has no font list: --font is refused";
    // The size text is a blank and a hexadecimal number: $0C is 12, the points expected of the
    // table below. Here each value is an argument of its own.
    const CliOptions a = Parse({"--font", "Courier New", "--size", " $0C", "--style", "bold italic", "--range",
                                "65 - 90, 97", "--dpi", "120", "--codepage", "1251", "-o", "out.inc"});
    // The same settings with each value behind an equals sign, and the long --output in place of
    // -o. Both results go through one loop, so the two forms cannot drift apart.
    const CliOptions b = Parse({"--font=Courier New", "--size= $0C", "--style=bold italic", "--range=65 - 90, 97",
                                "--dpi=120", "--codepage=1251", "--output=out.inc"});
    for (const CliOptions* o : {&a, &b}) {
        EXPECT_EQ(o->typed.font, "Courier New");
        // The texts are kept as typed; the table takes the numbers they stand for.
        EXPECT_EQ(o->typed.size, " $0C");
        EXPECT_EQ(o->typed.style, "bold italic");
        EXPECT_EQ(o->typed.range, "65 - 90, 97");
        EXPECT_EQ(o->typed.dpi, "120");
        EXPECT_EQ(o->outputPath, "out.inc");
        ASSERT_EQ(o->tables.size(), 1u);
        EXPECT_EQ(o->tables[0].font.name, "Courier New");
        EXPECT_EQ(o->tables[0].font.points, 12);
        EXPECT_EQ(o->tables[0].font.style, FontStyle::BoldItalic);
        EXPECT_EQ(o->tables[0].font.dpi, 120);
        EXPECT_EQ(o->tables[0].font.codePage, 1251);
        EXPECT_EQ(o->tables[0].rangeText, "65 - 90, 97");
    }
    // A short option also takes its value without a blank or an equals sign.
    EXPECT_EQ(Parse({"-oout.inc"}).outputPath, "out.inc");
    EXPECT_EQ(Parse({"--size", "8", "--size", "9"}).tables[0].font.points, 9) << "the last one wins";
    // An empty value still counts as given: it does not fall back to the default "32 - 126", and
    // it is accepted with a warning, not refused.
    const CliOptions empty = Parse({"--range", ""});
    EXPECT_EQ(empty.typed.range, "") << "an empty range is a range: every code";
    EXPECT_EQ(empty.warnings, std::vector<std::string>{"The range is empty: it selects every code from 32 to 255"});
}

TEST(CliOptions, EveryStyleWithEverySizeStyleByStyle)
{
    // The lists are cut at the commas and nothing is trimmed, so " BOLD" and " 12" keep their
    // blank in the texts and are still understood. $0A is 10. Two styles by three sizes give six
    // tables.
    const CliOptions o = Parse({"--font-file", kFixture, "--style", "Regular, BOLD", "--size", "8,$0A, 12", "--range",
                                "32-126", "--output-dir", "out"});
    EXPECT_TRUE(o.IsBatch());
    EXPECT_EQ(o.styleTexts, (std::vector<std::string>{"Regular", " BOLD"}));
    EXPECT_EQ(o.sizeTexts, (std::vector<std::string>{"8", "$0A", " 12"}));
    // Style and size of each table in the order of o.tables. The comparison is of the sequence, so
    // it also pins that the sizes run through before the next style begins.
    std::vector<std::pair<FontStyle, int>> tables;
    for (const ConversionRequest& t : o.tables) {
        EXPECT_EQ(t.font.file, kFixture);
        tables.emplace_back(t.font.style, t.font.points);
    }
    EXPECT_EQ(tables, (std::vector<std::pair<FontStyle, int>>{{FontStyle::Regular, 8},
                                                              {FontStyle::Regular, 10},
                                                              {FontStyle::Regular, 12},
                                                              {FontStyle::Bold, 8},
                                                              {FontStyle::Bold, 10},
                                                              {FontStyle::Bold, 12}}));
    // The range is the same for every table: its warning is said once.
    EXPECT_EQ(o.warnings, std::vector<std::string>{"'32-126' is read as one number and selects nothing: write "
                                                   "'32 - 126', with blanks around the dash"});
}

TEST(CliOptions, DpiBoundsAreInclusive)
{
    // The size stays at its default of 10 points, which is 5 pixels at 36 dpi and about 167 at
    // 1200. Both are possible em sizes, so the dpi alone decides. Nothing is drawn here, so the
    // bitmap font need not have these sizes.
    EXPECT_EQ(Parse({"--font-file", kFixture, "--dpi", "36"}).tables[0].font.dpi, 36);
    EXPECT_EQ(Parse({"--font-file", kFixture, "--dpi", "1200"}).tables[0].font.dpi, 1200);
    EXPECT_EQ(UsageMessage({"--font-file", kFixture, "--dpi", "35"}), "Dpi 35 is out of range (36 to 1200)");
    EXPECT_EQ(UsageMessage({"--font-file", kFixture, "--dpi", "1201"}), "Dpi 1201 is out of range (36 to 1200)");
}

TEST(CliOptions, HelpAndVersionWinOverBadValuesButNotOverUnknownOptions)
{
    // 'abc' is no size, yet help is returned: the values are not judged once help or the version
    // is asked for.
    EXPECT_EQ(Parse({"--size", "abc", "--help"}).action, Action::Help);
    EXPECT_EQ(Parse({"--style", "Bolt", "--version"}).action, Action::Version);
    // Unlike help and version, the list needs something the build may lack, so parsing itself
    // refuses it there.
    if (HasFontList())
        EXPECT_EQ(Parse({"--list-fonts"}).action, Action::ListFonts);
    else
        EXPECT_EQ(UsageMessage({"--list-fonts"}), NoFontListMessage());
    // The unknown option stands after --help and still throws, so parsing must not stop at the
    // first --help it meets.
    EXPECT_THROW(Parse({"--help", "--bogus"}), UsageError);
}

}  // namespace
}  // namespace fc::cli
