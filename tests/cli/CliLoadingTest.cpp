// Which libraries a run loads: fontconfig only when a family name is looked
// up or listed, libpng only when a picture is drawn. The dynamic loader's own
// account (LD_DEBUG=files in the child) says what was mapped and what the
// program opened itself.
#include "RunCli.h"

#include "core/font/Font.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fc::test {
namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kGolden = std::string(FC_CLI_GOLDEN) + "/code-columns-proportional.inc";

// What the loader reported for one run of the command line.
struct LoaderLog {
    std::string text;
    int exitCode = -1;
    // The library was mapped into the process, whoever asked for it.
    bool Mapped(const std::string& soname) const { return text.find("file=" + soname + " ") != std::string::npos; }
    // The program opened it itself (dlopen): a fresh load, or one more
    // opening of a library a dependency had mapped already.
    bool Opened(const std::string& soname) const
    {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find(soname) != std::string::npos &&
                (line.find("dynamically loaded by") != std::string::npos || line.find("opening file=") != std::string::npos))
                return true;
        return false;
    }
};

LoaderLog RunLogged(const TempDir& dir, const std::vector<std::string>& args)
{
    const std::string prefix = dir.File("ld");
    ::setenv("LD_DEBUG", "files", 1);
    ::setenv("LD_DEBUG_OUTPUT", prefix.c_str(), 1);
    const CliResult r = RunCli(args);
    ::unsetenv("LD_DEBUG");
    ::unsetenv("LD_DEBUG_OUTPUT");
    LoaderLog log;
    log.exitCode = r.exitCode;
    for (const std::string& name : dir.Entries())
        if (name.rfind("ld.", 0) == 0) log.text += ReadFile(dir.File(name));
    return log;
}

struct LoadCase {
    std::string what;
    std::vector<std::string> args;  // "@" stands for the test's folder
    bool fontList = false;          // looks a family up or lists them: fontconfig is wanted
    bool picture = false;           // draws a PNG: libpng is wanted
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class CliLoading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(CliLoading, LoadsFontconfigAndLibpngOnlyForTheRunsThatUseThem)
{
#ifndef FC_LAZY_LIBRARIES
    GTEST_SKIP() << "this build links fontconfig and libpng directly";
#else
    const LoadCase& c = GetParam();
    if (c.fontList && !fc::HasFontList()) GTEST_SKIP() << "this build has no font list";
    TempDir dir;
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a.empty() || a[0] != '@' ? a : dir.Path() + a.substr(1));
    const LoaderLog log = RunLogged(dir, args);
    ASSERT_EQ(log.exitCode, 0);
    // The account is there: the font engine is always mapped.
    ASSERT_TRUE(log.Mapped("libfreetype.so.6") || log.text.find("libfreetype") != std::string::npos) << log.text;
    const std::string fontconfig = FC_FONTCONFIG_SONAME;
    if (!fontconfig.empty()) {
        EXPECT_EQ(log.Mapped(fontconfig), c.fontList) << log.text;
        EXPECT_EQ(log.Opened(fontconfig), c.fontList) << log.text;
    }
    EXPECT_EQ(log.Opened(FC_PNG_SONAME), c.picture) << log.text;
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliLoading,
    ::testing::Values(
        LoadCase{"version", {"--version"}},
        LoadCase{"file", {"--font-file", kDejaVu, "--size", "10", "-o", "@/t.inc"}},
        LoadCase{"bitmap file", {"--font-file", kFixture, "--size", "9", "--range", "32 - 126"}},
        LoadCase{"file with picture", {"--font-file", kDejaVu, "--size", "10", "-o", "@/t.inc", "--preview", "@/t.png"},
                 false, true},
        LoadCase{"batch", {"--font-file", kDejaVu, "--size", "8,10", "--style", "Regular,Bold", "--output-dir", "@"}},
        LoadCase{"check", {"--check", kGolden}},
        LoadCase{"check with picture", {"--check", kGolden, "--preview", "@/c.png"}, false, true},
        LoadCase{"family", {"--font", "DejaVu Sans", "--size", "10", "-o", "@/t.inc"}, true},
        LoadCase{"family with picture", {"--font", "DejaVu Sans", "--size", "10", "--preview", "@/t.png"}, true, true},
        LoadCase{"list", {"--list-fonts"}, true}));

} // namespace
} // namespace fc::test
