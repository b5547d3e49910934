#include "core/Text.h"

#include <gtest/gtest.h>

namespace {

struct IntCase {
    const char* text;
    bool ok;
    std::int32_t value;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ConvertsOrRefusesWithTheProgramMessage)
{
    const IntCase& c = GetParam();
    if (c.ok) {
        EXPECT_EQ(fc::StrToInt(c.text), c.value) << c.text;
        return;
    }
    try {
        fc::StrToInt(c.text);
        FAIL() << "accepted '" << c.text << "'";
    } catch (const fc::ConvertError& e) {
        EXPECT_EQ(std::string(e.what()), "'" + std::string(c.text) + "' is not a valid integer value");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StrToIntTest,
    ::testing::Values(IntCase{"10", true, 10}, IntCase{"-7", true, -7}, IntCase{"+12", true, 12},
                      IntCase{"007", true, 7}, IntCase{"   42", true, 42},
                      IntCase{"2147483647", true, 2147483647}, IntCase{"-2147483648", true, INT32_MIN},
                      IntCase{"$41", true, 65}, IntCase{"x41", true, 65}, IntCase{"X5a", true, 90},
                      IntCase{"0x5A", true, 90}, IntCase{"0XfF", true, 255},
                      IntCase{"$FFFFFFFF", true, -1}, IntCase{"$80000000", true, INT32_MIN},
                      IntCase{"$0000000012345678", true, 0x12345678},  // leading zeros beyond eight digits
                      // refused
                      IntCase{"2147483648", false, 0}, IntCase{"-2147483649", false, 0},
                      IntCase{"$123456789", false, 0},  // nine significant digits
                      IntCase{"", false, 0}, IntCase{"   ", false, 0}, IntCase{"abc", false, 0},
                      IntCase{"10 ", false, 0}, IntCase{"10pt", false, 0}, IntCase{"\t10", false, 0},
                      IntCase{"$", false, 0}, IntCase{"0x", false, 0}, IntCase{"-", false, 0},
                      IntCase{"-$10", false, 0}, IntCase{"$1G", false, 0}, IntCase{"1.5", false, 0}));

TEST(HexText, PadsToTwoDigitsAndNeverShortens)
{
    EXPECT_EQ(fc::HexText(0), "$00");
    EXPECT_EQ(fc::HexText(10), "$0A");
    EXPECT_EQ(fc::HexText(255), "$FF");
    EXPECT_EQ(fc::HexText(256), "$100");
    EXPECT_EQ(fc::HexText(0xFFFFFFFFu), "$FFFFFFFF");
}

TEST(Trim, RemovesControlCharactersAndBlanksAtBothEnds)
{
    EXPECT_EQ(fc::Trim("\r\n\t a b \x01"), "a b");
    EXPECT_EQ(fc::Trim(std::string("\0x\0", 3)), "x");
    EXPECT_EQ(fc::Trim("   "), "");
    EXPECT_EQ(fc::Trim("\xE9"), "\xE9");  // 8-bit characters are kept
}

TEST(Cp1252, MapsTheCodePageAndItsUndefinedCodes)
{
    EXPECT_EQ(fc::Cp1252ToUnicode(0x80), U'\u20AC');
    EXPECT_EQ(fc::Cp1252ToUnicode(0x9F), U'\u0178');
    EXPECT_EQ(fc::Cp1252ToUnicode(0x81), U'\u0081');  // undefined: same number
    EXPECT_EQ(fc::Cp1252ToUnicode(0xE9), U'\u00E9');
    EXPECT_EQ(fc::Cp1252ToUtf8("\x80\xE9"), "\u20AC\u00E9");
    for (int code = 0; code < 256; ++code) {
        const std::string byte(1, static_cast<char>(code));
        EXPECT_EQ(fc::Utf8ToCp1252(fc::Cp1252ToUtf8(byte)), byte) << code;
    }
    EXPECT_EQ(fc::Utf8ToCp1252("\u4E2D"), "?");
    EXPECT_EQ(fc::Utf8ToCp1252("a\xC3"), "a?");  // truncated sequence
}

} // namespace
