// The include text for the hand-made fixture font, byte for byte, in the
// table forms, scan directions and width modes. Each golden file was checked
// line by line by hand against the format (guards, first line, index
// offsets, comments, wrapping, the last glyph, footer) before it was stored.
//
// To rewrite them after a deliberate change of the format:
//   FC_UPDATE_GOLDEN=1 ctest -R CliGolden   -- then check every changed line by hand.
#include "RunCli.h"

#include <gtest/gtest.h>

#include <map>

#include <cstdlib>

namespace fc::test {
namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const std::string kTall = std::string(FC_TEST_FONTS) + "/tall.bdf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Every glyph the fixture has, and nothing it lacks.
const std::string kFixtureGlyphs = "32 - 33, 65, 87, 95, 106, 124";

struct GoldenCase {
    std::string file;
    std::vector<std::string> args;
    std::string err = "";  // all of standard error
};

void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.file;
}

class CliGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(CliGolden, OutputMatchesTheCheckedFileByteForByte)
{
    const GoldenCase& c = GetParam();
    std::vector<std::string> args{"--font-file", kFixture, "--size", "9"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliResult r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, c.err);

    const std::string path = std::string(FC_CLI_GOLDEN) + "/" + c.file;
    if (std::getenv("FC_UPDATE_GOLDEN")) {
        WriteFile(path, r.out);
        GTEST_SKIP() << "rewrote " << path << ": check it by hand";
    }
    const std::string golden = ReadFile(path);
    ASSERT_FALSE(golden.empty()) << "missing " << path;
    EXPECT_EQ(r.out, golden);
}

std::string CaseName(const ::testing::TestParamInfo<GoldenCase>& info)
{
    std::string name = info.param.file.substr(0, info.param.file.find('.'));
    for (auto& ch : name)
        if (ch == '-') ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    FixtureFont, CliGolden,
    ::testing::Values(
        // The default range: 95 glyphs, the codes the font lacks drawn as its
        // default character (the blank space), which the program points out.
        GoldenCase{"code-columns-proportional.inc",
                   {},
                   "font-converter-cli: warning: 88 codes of the range have no "
                   "glyph in this font (34-64, 66-86, 88-94, 96-105, 107-123, 125-126): the table holds the font's "
                   "missing-glyph shape there\n"},
        GoldenCase{"cdata-columns-proportional.inc", {"--cdata", "--range", kFixtureGlyphs}},
        GoldenCase{"code-rows-proportional.inc", {"--scan-x", "--range", kFixtureGlyphs}},
        GoldenCase{"code-columns-fixed.inc", {"--fixed-width", "--range", kFixtureGlyphs}},
        GoldenCase{"cdata-rows-fixed.inc", {"--cdata", "--scan-x", "--fixed-width", "--range", kFixtureGlyphs}}),
    CaseName);

TEST(CliIndexLimit, ATableBeyondTheSixteenBitIndexIsRefusedWithNothingWritten)
{
    // The tall fixture in fixed width: H is 50 rows high (7 bytes per column)
    // and W 50 columns wide, so every glyph takes 1 + 50 x 7 = 351 bytes.
    // 222 glyphs (I and M, 51 pixels, left out) put glyph 187 at byte
    // 444 + 186 x 351 = 65730, beyond 65535.
    const std::string range = "32 - 72, 74 - 76, 78 - 255";
    for (const bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "row scan" : "column scan");
        std::vector<std::string> args{"--font-file", kTall, "--size", "36", "--fixed-width", "--range", range};
        if (rows) args.push_back("--scan-x");
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("font-converter-cli: The font table is too large for its 16-bit index")) << r.err;
        EXPECT_NE(r.err.find("(187 of 222)"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("65730"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("65535"), std::string::npos) << r.err;
    }

    // One glyph fewer past the limit is still a table: 186 glyphs end at
    // 372 + 186 x 351 = 65658 bytes, but the last one starts at 65307.
    const CliResult fits =
        RunCli({"--font-file", kTall, "--size", "36", "--fixed-width", "--range", "32 - 72, 74 - 76, 78 - 219"});
    ASSERT_EQ(fits.exitCode, 0) << fits.err;
    EXPECT_NE(fits.out.find("  $1B,$FF,_ ' 186\r\n"), std::string::npos);
}

}  // namespace
}  // namespace fc::test

namespace fc::test {
namespace {

TEST(CliText, CharactersAbove127AreSingleWindows1252Bytes)
{
    // The fixture lacks both and draws its blank default character for them;
    // the comments still name them, as one byte each, not as UTF-8. Only
    // "!" has ink (8 rows), so the cell is 8 high: one byte per column.
    const CliResult r = RunCli({"--font-file", kFixture, "--size", "9", "--range", "33, 128, 233"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("'\r\n' Code for \x80\r\n'\r\n  $02,$00,$00,_\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("'\r\n' Code for \xE9\r\n'\r\n  $02,$00,$00\r\n\r\n"), std::string::npos);
}

// The data line of each glyph block, by the code byte its comment names.
std::map<unsigned char, std::string> GlyphData(const std::string& text)
{
    std::map<unsigned char, std::string> data;
    const std::string mark = "' Code for ";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        const std::size_t code = at + mark.size();
        const std::size_t dataLine = text.find("\r\n", text.find("\r\n", code) + 2) + 2;
        const auto key = text.compare(code, 5, "space") == 0 ? ' ' : static_cast<unsigned char>(text[code]);
        data[key] = text.substr(dataLine, text.find("\r\n", dataLine) - dataLine);
    }
    return data;
}

TEST(CliCodePage, Cp1251DrawsCyrillicAtC0ToFFFromAUnicodeFont)
{
    // DejaVu Sans draws Cyrillic A, Ve, O, Er, Es as the Latin A, B, O, P, C
    // (the Latin glyphs read in 1252): 0xC0-0xFF in 1251 are the Cyrillic
    // alphabet, and the comments keep the single 1251 byte.
    const CliResult cyrillic =
        RunCli({"--font-file", kDejaVu, "--size", "12", "--codepage", "1251", "--range", "192 - 255"});
    ASSERT_EQ(cyrillic.exitCode, 0) << cyrillic.err;
    const CliResult latin = RunCli({"--font-file", kDejaVu, "--size", "12", "--range", "65 - 80, 192 - 255"});
    ASSERT_EQ(latin.exitCode, 0) << latin.err;
    auto c = GlyphData(cyrillic.out);
    auto l = GlyphData(latin.out);
    ASSERT_EQ(c.size(), 64u);
    EXPECT_EQ(c[0xC0], l['A']);
    EXPECT_EQ(c[0xC2], l['B']);
    EXPECT_EQ(c[0xCE], l['O']);
    EXPECT_EQ(c[0xD0], l['P']);
    EXPECT_EQ(c[0xD1], l['C']);
    // ...and not the Latin-1 letters 1252 has there: A grave, O circumflex, I grave.
    EXPECT_NE(c[0xC0], l[0xC0]);
    EXPECT_NE(c[0xCE], l[0xCE]);
    EXPECT_NE(c[0xCC], l[0xCC]);
    // Ya (0xFF) is a glyph of its own, not y diaeresis.
    EXPECT_NE(c[0xFF], l[0xFF]);
    EXPECT_NE(cyrillic.out.find("' Code for \xFF\r\n"), std::string::npos);
}

}  // namespace
}  // namespace fc::test
