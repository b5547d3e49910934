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
                      IntCase{"007", true, 7}, IntCase{"   42", true, 42}, IntCase{"2147483647", true, 2147483647},
                      IntCase{"-2147483648", true, INT32_MIN}, IntCase{"$41", true, 65}, IntCase{"x41", true, 65},
                      IntCase{"X5a", true, 90}, IntCase{"0x5A", true, 90}, IntCase{"0XfF", true, 255},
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

// Strict UTF-8: whatever does not spell a whole character the shortest way
// becomes U+FFFD, one for each byte, so no over-long spelling of CR, LF or
// NUL turns into the control character itself.
TEST(DecodeUtf8, KeepsWholeCharactersAndReplacesEveryOtherByte)
{
    constexpr char32_t R = fc::kReplacementChar;
    struct Case {
        std::string bytes;
        std::u32string chars;
    };
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600"},
        {"\xC0\x8D\xC0\x8A", {R, R, R, R}},  // over-long CR and LF
        {"\xC0\x80", {R, R}},  // over-long NUL
        {"\xE0\x80\x8A", {R, R, R}},  // three-byte LF
        {"\xED\xA0\x80", {R, R, R}},  // a surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
        {"a\xFF"
         "b\x80",
         {U'a', R, U'b', R}},  // bytes that start nothing
        {"\xC3", {R}},  // cut short at the end
        {"\xE2\x82"
         "A",
         {R, R, U'A'}},  // cut short before a letter
        {std::string("x\0y", 3), {U'x', 0, U'y'}},  // the plain NUL byte is itself
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fc::DecodeUtf8(c.bytes), c.chars) << ::testing::PrintToString(c.bytes);
        for (const char32_t ch : fc::DecodeUtf8(c.bytes)) {
            if (ch < 0x20) {
                EXPECT_NE(c.bytes.find(static_cast<char>(ch)), std::string::npos)
                    << "a control character out of nowhere";
            }
        }
    }
}

// The font-name part of the table's names: letters, digits and "_" only.
TEST(IdentifierText, DropsSpacesAndMakesEverythingElseAnUnderscore)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Courier New", "CourierNew"},
        {"O'Reilly Sans", "O_ReillySans"},
        {"A=B", "A_B"},
        {"A:B", "A_B"},
        {" Fc  Fixture ", "FcFixture"},
        {"Caf\xC3\xA9", "Caf_"},  // one character, one "_"
        {"a\xC0\x8D\xC0\x8A"
         "b",
         "a____b"},  // one "_" a byte of a broken sequence
        {"Tab\there\r\n", "Tab_here__"},
        {"!?.-", "____"},
        {"Snake_Case9", "Snake_Case9"},
        {"", ""},
    };
    for (const auto& [name, identifier] : cases) EXPECT_EQ(fc::IdentifierText(name), identifier) << name;
}

}  // namespace

namespace {

// What a message shows of text from a file: nothing a terminal would act on,
// one line, and a long text cut.
struct ExcerptCase {
    const char* label;
    std::string text;
    std::size_t limit;
    fc::TextKind kind;
    std::string quoted;
};

class QuoteExcerptTest : public ::testing::TestWithParam<ExcerptCase> {};

TEST_P(QuoteExcerptTest, EscapesWhatATerminalWouldActOnAndCutsLongText)
{
    const ExcerptCase& c = GetParam();
    EXPECT_EQ(fc::QuoteExcerpt(c.text, c.limit, c.kind), c.quoted);
    // The unquoted form is the same text between the quotes.
    std::string bare = c.quoted.substr(1);
    bare.erase(bare.rfind('\''), 1);
    EXPECT_EQ(fc::VisibleText(c.text, c.limit, c.kind), bare);
}

using fc::TextKind;
const std::string kSixtyOne = std::string(60, 'a') + "b";

INSTANTIATE_TEST_SUITE_P(
    Table, QuoteExcerptTest,
    ::testing::Values(
        ExcerptCase{"Plain", "Dim X As Code", 60, TextKind::EightBit, "'Dim X As Code'"},
        ExcerptCase{"Empty", "", 60, TextKind::EightBit, "''"},
        ExcerptCase{"EscapeSequence", "a\x1B[2Jb", 60, TextKind::EightBit, "'a\\x1B[2Jb'"},
        ExcerptCase{"NulCrLfTabDel", std::string("a\0b\r\n\t\x7F", 7), 60, TextKind::EightBit,
                    "'a\\x00b\\x0D\\x0A\\x09\\x7F'"},
        ExcerptCase{"Backslash", "\\x1B", 60, TextKind::EightBit, "'\\\\x1B'"},
        // 0x9B is CSI to an 8-bit terminal; Latin letters of the code page stay.
        ExcerptCase{"C1InCodePage",
                    "\x9B"
                    "2J\x80\xE9\xFF",
                    60, TextKind::EightBit, "'\\x9B2J\\x80\xE9\xFF'"},
        ExcerptCase{"CutAfterTheLimit", kSixtyOne, 60, TextKind::EightBit, "'" + std::string(60, 'a') + "'..."},
        ExcerptCase{"ExactlyTheLimit", std::string(60, 'a'), 60, TextKind::EightBit, "'" + std::string(60, 'a') + "'"},
        ExcerptCase{"EscapesCountAsOne",
                    "\x1B\x1B\x1B"
                    "abc",
                    4, TextKind::EightBit, "'\\x1B\\x1B\\x1Ba'..."},
        ExcerptCase{"Utf8Kept", "Schrift-\xC3\xBC\xE2\x82\xAC.inc", 60, TextKind::Utf8,
                    "'Schrift-\xC3\xBC\xE2\x82\xAC.inc'"},
        ExcerptCase{"Utf8CutByCharacters", "\xC3\xBC\xC3\xBC\xC3\xBC", 2, TextKind::Utf8, "'\xC3\xBC\xC3\xBC'..."},
        // U+009B (CSI) and U+202E (right-to-left override) as UTF-8.
        ExcerptCase{"Utf8C1AndReordering",
                    "a\xC2\x9B"
                    "b\xE2\x80\xAE"
                    "c",
                    60, TextKind::Utf8, "'a\\xC2\\x9Bb\\xE2\\x80\\xAEc'"},
        ExcerptCase{"Utf8Broken", "a\xE9z\xC0\xAF\xED\xA0\x80\xE2\x82", 60, TextKind::Utf8,
                    "'a\\xE9z\\xC0\\xAF\\xED\\xA0\\x80\\xE2\\x82'"},
        ExcerptCase{"Utf8Control", "dir/\x1B]0;x\x07.inc", 60, TextKind::Utf8, "'dir/\\x1B]0;x\\x07.inc'"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
