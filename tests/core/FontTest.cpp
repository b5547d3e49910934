// The FreeType canvas on installed fonts, the font list, and bad font input.
#include "core/font/Font.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";

// A character of the default code page, as the converter hands it to a font.
fc::FontChar Ch(char c)
{
    return {static_cast<std::uint8_t>(c), fc::Cp1252ToUnicode(static_cast<std::uint8_t>(c))};
}

// Family names need the font list (fontconfig); a build without one converts files only.
#define SKIP_WITHOUT_FONT_LIST()                                                                                       \
    if (!fc::HasFontList()) GTEST_SKIP() << "this build has no font list: family names are not looked up"

// fontconfig draws a missing Windows core name with a family of the same
// advance widths (Times New Roman by Liberation Serif). GDI substitutes as
// the system does, which GdiFontTest.cpp covers: Windows has the core fonts,
// and Wine draws every name it lacks with its default face.
#ifdef _WIN32
constexpr bool kMetricAliases = false;
#else
constexpr bool kMetricAliases = true;
#endif
#define SKIP_WITHOUT_METRIC_ALIASES()                                                                                  \
    if (!kMetricAliases) GTEST_SKIP() << "family names are looked up through GDI, which has no metric aliases"

std::string ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const fc::Error& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(PixelsPerEm, RoundsHalfUp)
{
    EXPECT_EQ(fc::PixelsPerEm(10, 96), 13);  // 13.33
    EXPECT_EQ(fc::PixelsPerEm(36, 96), 48);
    EXPECT_EQ(fc::PixelsPerEm(9, 96), 12);  // 12.0
    EXPECT_EQ(fc::PixelsPerEm(3, 60), 3);  // 2.5 rounds up
    EXPECT_EQ(fc::PixelsPerEm(2147483647, 96), INT32_MAX);  // saturates, no overflow
}

struct MetricCase {
    std::string file;
    int points;
    int ascent, descent;
    int a, w, i, space;  // advances
};

class InstalledFontMetrics : public ::testing::TestWithParam<MetricCase> {};

TEST_P(InstalledFontMetrics, MatchGdiGeometry)
{
    const auto& c = GetParam();
    if (!std::filesystem::exists(c.file)) GTEST_SKIP() << c.file << " is not installed";
    fc::FontRequest request;
    request.file = c.file;
    request.points = c.points;
    auto font = fc::OpenFont(request);
    EXPECT_EQ(font->Ascent(), c.ascent);
    EXPECT_EQ(font->Descent(), c.descent);
    EXPECT_EQ(font->Extent(Ch('A')).width, c.a);
    EXPECT_EQ(font->Extent(Ch('A')).height, c.ascent + c.descent);
    EXPECT_EQ(font->Extent(Ch('W')).width, c.w);
    EXPECT_EQ(font->Extent(Ch('i')).width, c.i);
    EXPECT_EQ(font->Extent(Ch(' ')).width, c.space);
}

INSTANTIATE_TEST_SUITE_P(Table, InstalledFontMetrics,
                         ::testing::Values(MetricCase{kDejaVu, 10, 12, 3, 9, 11, 3, 4},
                                           MetricCase{kDejaVu, 36, 45, 11, 33, 47, 13, 15},
                                           MetricCase{kLiberation, 10, 12, 3, 9, 13, 3, 4},
                                           MetricCase{kLiberation, 36, 43, 10, 32, 48, 10, 13}));

TEST(InstalledFont, DejaVuByNameGivesAFifteenPixelCellAndNineForA)
{
    SKIP_WITHOUT_FONT_LIST();
    fc::FontRequest request;
    request.name = "DejaVu Sans";
    request.points = 10;
    auto font = fc::OpenFont(request);
    EXPECT_EQ(font->Name(), "DejaVu Sans");
    EXPECT_EQ(font->Extent(Ch('A')).width, 9);
    EXPECT_EQ(font->Extent(Ch('A')).height, 15);
    // Drawing is black and white, the baseline at the ascent.
    fc::GlyphBitmap bitmap;
    bitmap.SetSize(10, 15);
    font->Draw(bitmap, 0, 0, Ch('A'));
    bool inkOnBaselineRow = false;
    for (int x = 0; x < 10; ++x) inkOnBaselineRow |= bitmap.IsInk(x, 11);
    EXPECT_TRUE(inkOnBaselineRow);
    for (int x = 0; x < 10; ++x) EXPECT_FALSE(bitmap.IsInk(x, 12)) << x;  // nothing below it
}

TEST(InstalledFont, UnknownNamesGetASubstituteAndKeepTheirName)
{
    SKIP_WITHOUT_FONT_LIST();
    fc::FontRequest request;
    request.name = "Arial";  // not installed on a stock machine; Liberation Sans stands in
    auto font = fc::OpenFont(request);
    EXPECT_EQ(font->Name(), "Arial");
    EXPECT_GT(font->Extent(Ch('A')).width, 0);
}

TEST(InstalledFont, ItalicIsSimulatedWhereTheFaceLacksIt)
{
    if (!std::filesystem::exists(kDejaVu)) GTEST_SKIP();
    fc::FontRequest roman;
    roman.file = kDejaVu;
    roman.points = 20;
    fc::FontRequest italic = roman;
    italic.style = fc::FontStyle::Italic;
    auto r = fc::OpenFont(roman);
    auto i = fc::OpenFont(italic);
    EXPECT_EQ(r->Extent(Ch('l')).width, i->Extent(Ch('l')).width);  // the advance is unchanged
    // The stem of 'l' leans right: its top row sits further right than its bottom row.
    auto span = [](fc::CanvasFont& f, int row) {
        fc::GlyphBitmap b;
        b.SetSize(40, 40);
        f.Draw(b, 5, 0, Ch('l'));
        for (int x = 0; x < 40; ++x)
            if (b.IsInk(x, row)) return x;
        return -1;
    };
    const int top = r->Ascent() - 14, bottom = r->Ascent() - 1;
    EXPECT_EQ(span(*r, top), span(*r, bottom));
    EXPECT_GT(span(*i, top), span(*i, bottom) + 2);
}

TEST(FontList, SortedWithoutCaseAndWithoutRepeats)
{
    SKIP_WITHOUT_FONT_LIST();
    const auto names = fc::FontList();
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), "Default"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "DejaVu Sans"), names.end());
    for (std::size_t k = 1; k < names.size(); ++k) {
        std::string a = names[k - 1], b = names[k];
        std::transform(a.begin(), a.end(), a.begin(), ::tolower);
        std::transform(b.begin(), b.end(), b.begin(), ::tolower);
        EXPECT_LT(a, b) << names[k - 1] << " / " << names[k];
    }
}

// Which family really draws a name, and how the program calls that.
struct ServedCase {
    const char* name;
    fc::FontStyle style;
    const char* family;  // nullptr: any family other than the name
    fc::ServedFont::Kind kind;
    const char* needs;  // a file that must be installed for the case to mean anything
};

void PrintTo(const ServedCase& c, std::ostream* os)
{
    *os << "'" << c.name << "'";
}

class ServedFamilyOf : public ::testing::TestWithParam<ServedCase> {};

TEST_P(ServedFamilyOf, TellsInstalledMetricAliasDefaultAndSubstitute)
{
    SKIP_WITHOUT_FONT_LIST();
    const ServedCase& c = GetParam();
    if (!std::filesystem::exists(c.needs)) GTEST_SKIP() << c.needs << " is not installed";
    if (c.kind == fc::ServedFont::Kind::MetricAlias) SKIP_WITHOUT_METRIC_ALIASES();
    const fc::ServedFont served = fc::ServedFamily(c.name, c.style);
    if (std::string(c.name) == "Arial" && served.kind == fc::ServedFont::Kind::Installed)
        GTEST_SKIP() << "a real Arial is installed";
    EXPECT_EQ(served.kind, c.kind);
    if (c.family)
        EXPECT_EQ(served.family, c.family);
    else
        EXPECT_NE(served.family, c.name);
    EXPECT_FALSE(served.family.empty());
}

using Kind = fc::ServedFont::Kind;
const char* const kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
const char* const kLiberationMono = "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";

INSTANTIATE_TEST_SUITE_P(
    Names, ServedFamilyOf,
    ::testing::Values(
        ServedCase{"DejaVu Sans", fc::FontStyle::Regular, "DejaVu Sans", Kind::Installed, kDejaVu.c_str()},
        ServedCase{"dejavu sans", fc::FontStyle::Bold, "DejaVu Sans", Kind::Installed, kDejaVu.c_str()},
        ServedCase{"Arial", fc::FontStyle::Regular, "Liberation Sans", Kind::MetricAlias, kLiberation.c_str()},
        ServedCase{"Arial", fc::FontStyle::BoldItalic, "Liberation Sans", Kind::MetricAlias, kLiberation.c_str()},
        ServedCase{"Times New Roman", fc::FontStyle::Regular, "Liberation Serif", Kind::MetricAlias, kLiberationSerif},
        ServedCase{"Courier New", fc::FontStyle::Italic, "Liberation Mono", Kind::MetricAlias, kLiberationMono},
        ServedCase{"Zz No Such Font", fc::FontStyle::Regular, nullptr, Kind::Substitute, kDejaVu.c_str()},
        ServedCase{"Default", fc::FontStyle::Regular, nullptr, Kind::DefaultFace, kDejaVu.c_str()}));

TEST(FontList, OffersTheWindowsCoreNamesThatAMetricAliasServes)
{
    SKIP_WITHOUT_FONT_LIST();
    SKIP_WITHOUT_METRIC_ALIASES();
    if (!std::filesystem::exists(kLiberation)) GTEST_SKIP() << "Liberation is not installed";
    const auto names = fc::FontList();
    for (const char* windows : {"Arial", "Times New Roman", "Courier New"})
        EXPECT_NE(std::find(names.begin(), names.end(), windows), names.end()) << windows;
    // Every listed Windows name is drawn by a family of its metric group, never by a stranger.
    for (const auto& name : names) {
        const auto& compatible = fc::MetricCompatibleFamilies(name);
        if (compatible.empty()) continue;
        const fc::ServedFont served = fc::ServedFamily(name, fc::FontStyle::Regular);
        if (served.kind == fc::ServedFont::Kind::Installed) continue;
        EXPECT_EQ(served.kind, fc::ServedFont::Kind::MetricAlias) << name;
        EXPECT_NE(std::find(compatible.begin(), compatible.end(), served.family), compatible.end()) << name;
    }
    // A name that is neither installed nor a metric alias is not offered.
    EXPECT_EQ(std::find(names.begin(), names.end(), "Zz No Such Font"), names.end());
}

TEST(FontFileFamily, IsTheFamilyTheCanvasGivesTheFile)
{
    EXPECT_EQ(fc::FontFileFamily(kFixture), "Fc Fixture");
    if (std::filesystem::exists(kDejaVu)) {
        EXPECT_EQ(fc::FontFileFamily(kDejaVu), "DejaVu Sans");
    }
    const std::string junk = std::string(FC_TEST_FONTS) + "/not-a-font.ttf";
    EXPECT_EQ(ErrorOf([&] { fc::FontFileFamily(junk); }), "Font file '" + junk + "' could not be read as a font");
    EXPECT_EQ(ErrorOf([&] { fc::FontFileFamily("/nonexistent/x.ttf"); }),
              "Font file '/nonexistent/x.ttf' does not exist or is not a file");
}

// A font file's name may hold any letters, in a folder past 260 characters
// (Windows' MAX_PATH): the file opens, and a font that carries no family is
// named after its file, letters kept (not through the ANSI code page).
TEST(FontFileFamily, NamesOutsideAsciiAndLongPathsWork)
{
    namespace fs = std::filesystem;
    // For the test's own files: a name Windows takes past MAX_PATH. The
    // backend is given the plain name.
    const auto made = [](const fs::path& p) {
#ifdef _WIN32
        return fs::path(LR"(\\?\)" + fs::absolute(p).native());
#else
        return p;
#endif
    };
    const auto utf8 = [](const fs::path& p) {
        const std::u8string text = p.u8string();
        return std::string(text.begin(), text.end());
    };
    const fs::path dir = fs::path(::testing::TempDir()) / ("fc-font-names-" + std::to_string(std::random_device{}()));
    fs::path deep = dir / fs::path(u8"Grüße");
    while (deep.native().size() < 300) deep /= fs::path(u8"Ordner-字体-0123456789");
    fs::create_directories(made(deep));

    std::ifstream in(std::string(FC_TEST_FONTS) + "/depth-1.bdf");
    std::stringstream withoutFamily;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("FAMILY_NAME")) continue;
        if (line.starts_with("STARTPROPERTIES")) line = "STARTPROPERTIES 6";
        withoutFamily << line << "\n";
    }
    const fs::path nameless = deep / fs::path(u8"Ωμέγα-字体.bdf");
    std::ofstream(made(nameless), std::ios::binary) << withoutFamily.str();
    const fs::path fixture = deep / fs::path(u8"Grüße.bdf");
    fs::copy_file(kFixture, made(fixture));

    EXPECT_EQ(fc::FontFileFamily(utf8(nameless)), "Ωμέγα-字体");
    EXPECT_EQ(fc::FontFileFamily(utf8(fixture)), "Fc Fixture");
    fc::FontRequest request;
    request.file = utf8(nameless);
    request.points = 9;
    EXPECT_EQ(fc::OpenFont(request)->Name(), "Ωμέγα-字体");
    EXPECT_EQ(fc::OpenFontUncached(request)->Name(), "Ωμέγα-字体");
    std::error_code ec;
    fs::remove_all(made(dir), ec);
}

TEST(BadFontInput, NamesTheFileAndTheSizes)
{
    fc::FontRequest missing;
    missing.file = "/nonexistent/font.ttf";
    EXPECT_EQ(ErrorOf([&] { fc::OpenFont(missing); }),
              "Font file '/nonexistent/font.ttf' does not exist or is not a file");

    fc::FontRequest junk;
    junk.file = std::string(FC_TEST_FONTS) + "/not-a-font.ttf";
    EXPECT_EQ(ErrorOf([&] { fc::OpenFont(junk); }), "Font file '" + junk.file + "' could not be read as a font");

    fc::FontRequest strike;
    strike.file = kFixture;
    strike.points = 10;
    EXPECT_EQ(ErrorOf([&] { fc::OpenFont(strike); }),
              "Font '" + kFixture + "' has no 13-pixel size (10 points at 96 dpi); its sizes are 12 pixels");
}

#ifndef _WIN32
// A name that reaches no file on a disk is refused at once: open() of a FIFO
// no program writes to would wait for a writer for ever, and /proc/kmsg
// says it is a regular file and waits for the kernel's next message.
TEST(BadFontInput, FilesThatWouldWaitAreRefusedAtOnce)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / ("fc-font-fifo-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string fifo = (dir / "font.ttf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string file;
        std::string message;
    };
    std::vector<Case> cases{
        {fifo, "Font file '" + fifo + "' cannot be read: it is a pipe (FIFO), not a file"},
        {"/dev/zero", "Font file '/dev/zero' cannot be read: it is a device, not a file"},
        {dir.string(), "Font file '" + dir.string() + "' cannot be read: it is a folder, not a file"}};
    for (const char* system : {"/proc/kmsg", "/proc/self/maps"})
        if (::access(system, R_OK) == 0)
            cases.push_back({system, "Font file '" + std::string(system) +
                                         "' cannot be read: it is a file the system makes up as it is read (/proc, "
                                         "/sys), not a file on a disk"});
    for (const Case& c : cases) {
        fc::FontRequest request;
        request.file = c.file;
        EXPECT_EQ(ErrorOf([&] { fc::OpenFont(request); }), c.message);
        EXPECT_EQ(ErrorOf([&] { fc::FontFileFamily(c.file); }), c.message);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
#endif

TEST(BadFontInput, SizesBeyondAnyEmAreRefusedBeforeTheFileIsRead)
{
    // The settings parser refuses these first; the backend refuses them too,
    // for callers that build a request themselves.
    struct Case {
        int points;
        int dpi;
        const char* message;
    };
    for (const Case& c :
         {Case{0, 96, "Font size 0 points gives an em of 0 pixels at 96 dpi; it must be 1 to 1000 pixels"},
          Case{-5, 96, "Font size -5 points gives an em of -7 pixels at 96 dpi; it must be 1 to 1000 pixels"},
          Case{751, 96, "Font size 751 points gives an em of 1001 pixels at 96 dpi; it must be 1 to 1000 pixels"},
          // Half a pixel rounds up to an em of 1: within bounds, so the file is looked at.
          Case{1, 36, "Font file '/nonexistent/font.bdf' does not exist or is not a file"}}) {
        fc::FontRequest request;
        request.file = "/nonexistent/font.bdf";
        request.points = c.points;
        request.dpi = c.dpi;
        EXPECT_EQ(ErrorOf([&] { fc::OpenFont(request); }), c.message) << c.points;
        EXPECT_EQ(ErrorOf([&] { fc::OpenFontUncached(request); }), c.message) << c.points;
    }
}

// In a build without a font list every family-name door says so, and font
// files still open.
TEST(NoFontList, FamilyNamesAreRefusedWithTheOneMessage)
{
    if (fc::HasFontList()) GTEST_SKIP() << "this build has a font list";
    const std::string message = fc::NoFontListMessage();
    EXPECT_FALSE(message.empty());
    fc::FontRequest byName;
    byName.name = "DejaVu Sans";
    EXPECT_EQ(ErrorOf([&] { fc::OpenFont(byName); }), message);
    EXPECT_EQ(ErrorOf([&] { fc::FontList(); }), message);
    EXPECT_EQ(ErrorOf([&] { fc::ServedFamily("DejaVu Sans", fc::FontStyle::Regular); }), message);
    fc::FontRequest byFile;
    byFile.file = kFixture;
    byFile.points = 9;
    EXPECT_EQ(fc::OpenFont(byFile)->Name(), "Fc Fixture");
}

}  // namespace
