#include "core/Range.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Tokens = std::vector<std::string>;

TEST(CommaTextSplit, SeparatesOnBlanksAndCommas)
{
    EXPECT_EQ(fc::CommaTextSplit("32 - 126"), (Tokens{"32", "-", "126"}));
    EXPECT_EQ(fc::CommaTextSplit("32-126"), (Tokens{"32-126"}));
    EXPECT_EQ(fc::CommaTextSplit("  48, 57"), (Tokens{"48", "57"}));
    EXPECT_EQ(fc::CommaTextSplit("a,,b"), (Tokens{"a", "", "b"}));
    EXPECT_EQ(fc::CommaTextSplit("a, ,b"), (Tokens{"a", "", "b"}));
    EXPECT_EQ(fc::CommaTextSplit("a,"), (Tokens{"a", ""}));  // a final comma adds an empty token
    EXPECT_EQ(fc::CommaTextSplit("a, "), (Tokens{"a"}));  // ... unless blanks follow it
    EXPECT_EQ(fc::CommaTextSplit(""), Tokens{});
    EXPECT_EQ(fc::CommaTextSplit(" \t "), Tokens{});
}

TEST(CommaTextSplit, QuotesGroupAndDoubledQuotesEscape)
{
    EXPECT_EQ(fc::CommaTextSplit("\"a b\",c"), (Tokens{"a b", "c"}));
    EXPECT_EQ(fc::CommaTextSplit("\"say \"\"hi\"\"\""), (Tokens{"say \"hi\""}));
    EXPECT_EQ(fc::CommaTextSplit("\"abc"), (Tokens{"ab"}));  // unclosed: rest less its last character
    EXPECT_EQ(fc::CommaTextSplit("a\"b"), (Tokens{"a\"b"}));  // quote inside a plain token
    EXPECT_EQ(fc::CommaTextSplit(std::string("1\0 2", 4)), (Tokens{"1"}));  // NUL ends the text
}

struct RangeCase {
    const char* text;
    std::vector<int> selected;  // codes 32..255 expected in range
};

std::vector<int> Span(int lo, int hi)
{
    std::vector<int> v;
    for (int c = lo; c <= hi; ++c) v.push_back(c);
    return v;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class InRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(InRangeTest, SelectsExactlyTheseCodes)
{
    std::vector<int> got;
    for (int code = 32; code <= 255; ++code)
        if (fc::InRange(GetParam().text, code)) got.push_back(code);
    EXPECT_EQ(got, GetParam().selected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, InRangeTest,
    ::testing::Values(RangeCase{"32 - 126", Span(32, 126)}, RangeCase{"32-126", {}},
                      RangeCase{"65 - 90, 97 - 122", Join(Span(65, 90), Span(97, 122))}, RangeCase{"48, 57", {48, 57}},
                      RangeCase{"$41 - $5A", Span(65, 90)}, RangeCase{"x41 - 0x5A", Span(65, 90)},
                      RangeCase{"", Span(32, 255)}, RangeCase{"  \t ", Span(32, 255)}, RangeCase{"- 40", {40}},
                      RangeCase{"40 -", {40}}, RangeCase{"40 - x", {40}},
                      RangeCase{"200 - 100", {100, 200}},  // an empty span, but each bound still matches itself
                      RangeCase{"abc, 65", {65}}, RangeCase{"0 - 33", {32, 33}},
                      RangeCase{"250 - 300", Span(250, 255)}));

// The warnings' words for the shapes the settings parser's table does not
// cover; each must agree with what InRange selects.
TEST(RangeWarnings, SpansOutsideTheCodesSayTheySelectNothing)
{
    struct Case {
        const char* text;
        const char* warning;  // a part of the one warning
    };
    const Case cases[] = {
        {"20 - 40", "only the codes from 32 to 40 in it are converted"},
        {"250 - 300", "only the codes from 250 to 255 in it are converted"},
        {"300", "'300' is outside the codes 32 to 255: it selects nothing"},
        {"- 40", "The dash at the start of the range has no number on its left: it is ignored"},
        // Wholly below or above the codes: nothing of it is converted.
        {"1 - 5", "selects nothing"},
        {"300 - 400", "selects nothing"},
    };
    for (const Case& c : cases) {
        const auto warnings = fc::RangeWarnings(c.text);
        ASSERT_EQ(warnings.size(), 1u) << c.text;
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << c.text << ": " << warnings[0];
    }
    EXPECT_TRUE(fc::RangeWarnings("65 - 90, 97").empty());
}

}  // namespace
