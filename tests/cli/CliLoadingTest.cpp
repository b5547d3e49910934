// Which libraries a run loads: fontconfig only when a family name is looked
// up or listed, libpng only when a picture is drawn or a colour font opened,
// FreeType not at all where the build links it into the program. The
// dynamic loader's own account (LD_DEBUG=files in the child) says what was
// mapped and what the program opened itself.
#include "RunCli.h"

#include "core/font/Font.h"
#include "writer/Reader.h"

#include <filesystem>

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
            if (line.find(soname) != std::string::npos && (line.find("dynamically loaded by") != std::string::npos ||
                                                           line.find("opening file=") != std::string::npos))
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
    bool fontList = false;  // looks a family up or lists them: fontconfig is wanted
    bool picture = false;  // draws a PNG: libpng is wanted
};

void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.what;
}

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
    // The account is there: the C library is always mapped.
    ASSERT_TRUE(log.Mapped("libc.so.6")) << log.text;
#ifdef FC_STATIC_FREETYPE
    // Only fontconfig's own FreeType, which it needs as a shared library.
    EXPECT_EQ(log.Mapped("libfreetype.so.6"), c.fontList) << log.text;
#else
    EXPECT_TRUE(log.Mapped("libfreetype.so.6")) << log.text;
#endif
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
        LoadCase{"version", {"--version"}}, LoadCase{"file", {"--font-file", kDejaVu, "--size", "10", "-o", "@/t.inc"}},
        LoadCase{"bitmap file", {"--font-file", kFixture, "--size", "9", "--range", "32 - 126"}},
        LoadCase{"file with picture",
                 {"--font-file", kDejaVu, "--size", "10", "-o", "@/t.inc", "--preview", "@/t.png"},
                 false,
                 true},
        LoadCase{"batch", {"--font-file", kDejaVu, "--size", "8,10", "--style", "Regular,Bold", "--output-dir", "@"}},
        LoadCase{"check", {"--check", kGolden}},
        LoadCase{"check with picture", {"--check", kGolden, "--preview", "@/c.png"}, false, true},
        LoadCase{"family", {"--font", "DejaVu Sans", "--size", "10", "-o", "@/t.inc"}, true},
        LoadCase{"family with picture", {"--font", "DejaVu Sans", "--size", "10", "--preview", "@/t.png"}, true, true},
        LoadCase{"list", {"--list-fonts"}, true}));

// A colour font's glyphs are PNG pictures, which FreeType draws with libpng:
// where FreeType is linked into the program, opening the font loads libpng
// for it. The glyphs come out as the pictures hold them, a pixel inked
// where it is at least half opaque (tests/fonts/make-colour-font.py).
TEST(CliColourFont, ItsPngGlyphsAreDrawnWithLibpngLoadedForThem)
{
    TempDir dir;
    const std::string font = dir.File("colour.ttf");
    // Debian's interpreter, where python3-fonttools is installed.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const std::string build = python + " '" + FC_TEST_FONTS + "/make-colour-font.py' '" + font + "'";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;

    const LoaderLog log =
        RunLogged(dir, {"--font-file", font, "--size", "16px", "--range", "65 - 66", "-o", dir.File("t.inc")});
    ASSERT_EQ(log.exitCode, 0) << log.text;
#ifdef FC_STATIC_FREETYPE
    EXPECT_TRUE(log.Opened(FC_PNG_SONAME)) << log.text;
#endif
    const DecodedTable table = ReadIncludeFile(ReadFile(dir.File("t.inc")));
    ASSERT_TRUE(table.Valid());
    ASSERT_EQ(table.height, 4);
    ASSERT_EQ(table.glyphs.size(), 2u);
    // The opaque block, 6 columns wide, from column 2 of "A" and column 6 of
    // "B"; the half-transparent pixel after it is no ink.
    const struct {
        int code, width, firstInk;
    } expected[] = {{'A', 9, 2}, {'B', 13, 6}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].code);
        const DecodedGlyph& glyph = table.glyphs[i];
        EXPECT_EQ(glyph.code, expected[i].code);
        ASSERT_EQ(glyph.width, expected[i].width);
        for (int y = 0; y < table.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
                EXPECT_EQ(glyph.Ink(x, y), x >= expected[i].firstInk && x < expected[i].firstInk + 6) << x << "," << y;
    }
}

}  // namespace
}  // namespace fc::test
