// The characters a BASIC program prints: its string literals' characters in
// the table's code page, comments left out.
#include "core/Range.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Flattens the codes selected for a BASIC program into a string, so that a test can compare a
// whole selection at once. Each case sends its source through CodesOfProgram and compares the
// flattened result with the expected text. The walk goes upward and adds a code once, so expected
// strings are sorted without duplicates: a program printing "BA" gives "AB".
std::string Codes(const fc::ProgramCodes& p)
{
    std::string text;
    // The counter is an int because an 8-bit one would wrap after 255 and never end the loop.
    for (int code = 32; code <= 255; ++code)
        if (p.codes[static_cast<std::size_t>(code)]) text += static_cast<char>(code);
    return text;
}

struct ProgramCase {
    const char* label;
    std::string source;
    std::string codes;  // the selected codes as 8-bit characters, ascending
    int codePage = 1252;
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.label;
}

class ProgramCodesCase : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramCodesCase, SelectsTheLiteralsCharacters)
{
    const ProgramCase& c = GetParam();
    EXPECT_EQ(Codes(fc::CodesOfProgram(c.source, c.codePage)), c.codes);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramCodesCase,
    ::testing::Values(ProgramCase{"OneLiteral", "Print \"BA\"\r\n", "AB"},
                      ProgramCase{"SeveralLiteralsAndLines", "Print At 1, 1, \"ok\"\nPrint \"C=\", Dec x\n", "=Cko"},
                      ProgramCase{"SpaceCounts", "Print \"a b\"", " ab"},
                      ProgramCase{"ApostropheComment", "' Print \"X\"\nPrint \"y\" ' \"Z\"", "y"},
                      ProgramCase{"ApostropheInsideALiteral", "Print \"it's\" ' \"Z\"", "'ist"},
                      ProgramCase{"RemAtTheStart", "REM Print \"X\"\n  rem \"Y\"\nPrint \"k\"", "k"},
                      ProgramCase{"RemAfterALineNumber", "10 REM \"X\"\n20 PRINT \"q\"", "q"},
                      ProgramCase{"RemAfterAColon", "x = 1 : Rem \"Q\"\nPrint \"w\": REM \"V\"", "w"},
                      ProgramCase{"RemInsideAWordIsNone", "Remark = \"R\"\nPremium = \"P\"\nx.Rem \"M\"", "MPR"},
                      ProgramCase{"RemInsideALiteral", "Print \"REM\"", "EMR"},
                      ProgramCase{"DoubledQuote", "Print \"say \"\"hi\"\"\"", " \"ahisy"},
                      ProgramCase{"UnclosedLiteralEndsWithTheLine", "Print \"ab\nPrint x", "ab"},
                      ProgramCase{"ControlCharactersSelectNothing", "Print \"a\tb\"", "ab"},
                      ProgramCase{"Utf8MappedToTheCodePage", "Print \"23\xC2\xB0 \xE2\x82\xAC\"", " 23\x80\xB0"},
                      ProgramCase{"Utf8InGreek", "Print \"\xCE\xA9\"", "\xD9", 1253},
                      ProgramCase{"EightBitTextIsTheCodePagesOwn", "Print \"23\xB0\"", "23\xB0"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CodesOfProgram, WarnsOfCharactersTheCodePageLacksAndOfNoLiterals)
{
    // Code page 1252 has neither the omega nor the arrow, so only the space between them is
    // selected, and one warning lists both.
    const fc::ProgramCodes greek = fc::CodesOfProgram("Print \"\xCE\xA9 \xE2\x86\x92\"", 1252, "'main.bas'");
    EXPECT_EQ(Codes(greek), " ");
    ASSERT_EQ(greek.warnings.size(), 1u);
    EXPECT_EQ(greek.warnings[0], "'main.bas' prints 2 characters that code page 1252 lacks, left out of the table: "
                                 "'\xCE\xA9' U+03A9, '\xE2\x86\x92' U+2192");

    // The only literal sits behind REM, so it does not count as one.
    const fc::ProgramCodes none = fc::CodesOfProgram("REM \"x\"\nx = 1\n", 1252, "'main.bas'");
    EXPECT_EQ(Codes(none), "");
    EXPECT_EQ(none.literals, 0);
    ASSERT_EQ(none.warnings.size(), 1u);
    EXPECT_EQ(none.warnings[0], "'main.bas' has no string literal (\"...\") outside comments: it selects no character");

    EXPECT_TRUE(fc::CodesOfProgram("Print \"A\"", 1252).warnings.empty());
}

// A program's characters reach the terminal through the warning: the C1
// controls (U+009B starts a sequence there as ESC [ does, U+0085 breaks the
// line) and the marks that reorder a line are escaped as in every other
// message, the letters stay as they are.
TEST(CodesOfProgram, TheWarningEscapesControlCharactersAsEveryMessageDoes)
{
    const fc::ProgramCodes program = fc::CodesOfProgram("Print \"\xC2\x9B"
                                                        "2J \xC2\x85 \xE2\x80\xAE \xCE\xA9\"",
                                                        1252, "'main.bas'");
    ASSERT_EQ(program.warnings.size(), 1u);
    EXPECT_EQ(program.warnings[0], "'main.bas' prints 4 characters that code page 1252 lacks, left out of the table: "
                                   "'\\xC2\\x9B' U+009B, '\\xC2\\x85' U+0085, '\\xE2\\x80\\xAE' U+202E, "
                                   "'\xCE\xA9' U+03A9");
}

// Every character the code page lacks is counted once, however often and in
// whatever order it comes; the first eight are named in the order they come.
TEST(CodesOfProgram, CountsEachLackingCharacterOnce)
{
    std::string source = "Print \"";
    for (int round = 0; round < 3; ++round)
        for (char32_t c = 0x3B1; c < 0x3B1 + 20; ++c) {  // Greek small letters, not in 1252
            source += static_cast<char>(0xC0 | (c >> 6));
            source += static_cast<char>(0x80 | (c & 0x3F));
        }
    source += "\"";
    const fc::ProgramCodes program = fc::CodesOfProgram(source, 1252, "'p'");
    ASSERT_EQ(program.warnings.size(), 1u);
    EXPECT_THAT(program.warnings[0], testing::StartsWith("'p' prints 20 characters that code page 1252 lacks"));
    EXPECT_THAT(program.warnings[0], testing::EndsWith("'\xCE\xB8' U+03B8, ..."));
}

}  // namespace
