// How the command line maps onto the converter's settings and option flags.
#include "cli/CliOptions.h"

#include <gtest/gtest.h>

namespace fc::cli {
namespace {

CliOptions Parse(std::vector<std::string_view> args) { return ParseCommandLine(args); }

TEST(CliOptions, NoArgumentsGiveTheDesktopProgramsDefaults) {
    const CliOptions o = Parse({});
    EXPECT_EQ(o.action, Action::Convert);
    EXPECT_EQ(o.settings.FontName, "Arial");
    EXPECT_EQ(o.settings.FontFile, "");
    EXPECT_EQ(o.settings.SizeText, "10");
    EXPECT_EQ(o.settings.StyleText, "Regular");
    EXPECT_EQ(o.settings.Dpi, 96);
    EXPECT_EQ(o.rangeText, "32 - 126");
    EXPECT_EQ(o.outputPath, "");
    EXPECT_EQ(o.options.CodeTable, 1);
    EXPECT_EQ(o.options.CdataTable, 0);
    EXPECT_EQ(o.options.ScanAlongX, 0);
    EXPECT_EQ(o.options.FixedWidth, 0);
    EXPECT_EQ(o.options.HeaderDone, 0);
}

TEST(CliOptions, FlagsSetTheirOptionAndNoOther) {
    struct Case {
        const char* flag;
        int scanAlongX, cdata, code, fixed;
    };
    for (const Case& c : {Case{"--cdata", 0, 1, 0, 0}, Case{"--scan-x", 1, 0, 1, 0},
                          Case{"--fixed-width", 0, 0, 1, 1}}) {
        SCOPED_TRACE(c.flag);
        const Options o = Parse({c.flag}).options;
        EXPECT_EQ(o.ScanAlongX, c.scanAlongX);
        EXPECT_EQ(o.CdataTable, c.cdata);
        EXPECT_EQ(o.CodeTable, c.code);
        EXPECT_EQ(o.FixedWidth, c.fixed);
    }
}

TEST(CliOptions, ValuesAreTakenAsTypedInEitherForm) {
    const CliOptions a = Parse({"--font", "Courier New", "--size", " $0C", "--style", "Bold Italic", "--range",
                                "65 - 90, 97", "--dpi", "120", "-o", "out.inc"});
    const CliOptions b = Parse({"--font=Courier New", "--size= $0C", "--style=Bold Italic", "--range=65 - 90, 97",
                                "--dpi=120", "--output=out.inc"});
    for (const CliOptions* o : {&a, &b}) {
        EXPECT_EQ(o->settings.FontName, "Courier New");
        // The size text names the table, so it is kept exactly, blank and all.
        EXPECT_EQ(o->settings.SizeText, " $0C");
        EXPECT_EQ(o->settings.StyleText, "Bold Italic");
        EXPECT_EQ(o->rangeText, "65 - 90, 97");
        EXPECT_EQ(o->settings.Dpi, 120);
        EXPECT_EQ(o->outputPath, "out.inc");
    }
    EXPECT_EQ(Parse({"-oout.inc"}).outputPath, "out.inc");
    EXPECT_EQ(Parse({"--size", "8", "--size", "9"}).settings.SizeText, "9") << "the last one wins";
    EXPECT_EQ(Parse({"--range", ""}).rangeText, "") << "an empty range is a range: every code";
}

TEST(CliOptions, DpiBoundsAreInclusive) {
    EXPECT_EQ(Parse({"--dpi", "36"}).settings.Dpi, 36);
    EXPECT_EQ(Parse({"--dpi", "1200"}).settings.Dpi, 1200);
    EXPECT_THROW(Parse({"--dpi", "35"}), UsageError);
    EXPECT_THROW(Parse({"--dpi", "1201"}), UsageError);
}

TEST(CliOptions, HelpAndVersionWinOverBadValuesButNotOverUnknownOptions) {
    EXPECT_EQ(Parse({"--size", "abc", "--help"}).action, Action::Help);
    EXPECT_EQ(Parse({"--style", "bold", "--version"}).action, Action::Version);
    EXPECT_EQ(Parse({"--list-fonts"}).action, Action::ListFonts);
    EXPECT_THROW(Parse({"--help", "--bogus"}), UsageError);
}

} // namespace
} // namespace fc::cli
