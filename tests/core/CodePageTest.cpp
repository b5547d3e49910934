// The Windows code pages: which character a code stands for, and which glyph
// the canvas draws for it, against a font whose glyphs tell themselves apart
// by their advance.
#include "core/font/Font.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const std::string kCodePageFont = std::string(FC_TEST_FONTS) + "/codepages.bdf";  // 8 px: 6 pt at 96 dpi

// The advances of tests/fonts/codepages.bdf; any other character draws the
// default character "?", one pixel wide.
const std::map<char32_t, int> kAdvance = {
    {0x20AC, 2},  {0x0160, 3},  {0x0104, 4},  {0x010C, 5},  {0x0410, 6},  {0x044F, 7},  {0x0401, 8},  {0x0402, 9},
    {0x0391, 10}, {0x0386, 11}, {0x011E, 12}, {0x0131, 13}, {0x05D0, 14}, {0x0627, 15}, {0x067E, 16}, {0x00D8, 17},
    {0x0102, 18}, {0x0300, 19}, {0x0E01, 20}, {0x2026, 21}, {0x0098, 22}, {0x00DB, 23}, {0x00C0, 24}, {0x0081, 25},
};

struct CodeCase {
    int codePage;
    std::uint8_t code;
    char32_t character;  // from Microsoft's published code page tables
};

std::ostream& operator<<(std::ostream& os, const CodeCase& c)
{
    return os << "cp" << c.codePage << " $" << fc::Hex2(c.code) << " U+" << fc::Hex2(c.character);
}

class CodePageCharacters : public ::testing::TestWithParam<CodeCase> {};

TEST_P(CodePageCharacters, MapToTheCharacterAndDrawItsGlyph)
{
    const CodeCase& c = GetParam();
    EXPECT_EQ(fc::CodePageToUnicode(c.code, c.codePage), c.character);
    EXPECT_EQ(fc::UnicodeToCodePage(c.character, c.codePage), c.code);

    fc::FontRequest request;
    request.file = kCodePageFont;
    request.points = 6;
    request.codePage = c.codePage;
    const auto it = kAdvance.find(c.character);
    EXPECT_EQ(fc::OpenFont(request)->Extent({c.code, c.character}).width, it == kAdvance.end() ? 1 : it->second);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CodePageCharacters,
    ::testing::Values(
        // 1252 as before: the euro sign, S caron, Latin-1 above 0xA0, 0x81 undefined.
        CodeCase{1252, 0x80, 0x20AC}, CodeCase{1252, 0x8A, 0x0160}, CodeCase{1252, 0xC0, 0x00C0},
        CodeCase{1252, 0x81, 0x0081}, CodeCase{1250, 0x8A, 0x0160}, CodeCase{1250, 0xA5, 0x0104},
        CodeCase{1250, 0xC8, 0x010C}, CodeCase{1250, 0x81, 0x0081},
        // Cyrillic: A and ya at the ends of the alphabet, Io, Dje; be is not in the font; 0x98 undefined.
        CodeCase{1251, 0xC0, 0x0410}, CodeCase{1251, 0xFF, 0x044F}, CodeCase{1251, 0xA8, 0x0401},
        CodeCase{1251, 0x80, 0x0402}, CodeCase{1251, 0xC1, 0x0411}, CodeCase{1251, 0x98, 0x0098},
        CodeCase{1253, 0xC1, 0x0391}, CodeCase{1253, 0xA2, 0x0386}, CodeCase{1253, 0x80, 0x20AC},
        CodeCase{1254, 0xD0, 0x011E}, CodeCase{1254, 0xFD, 0x0131}, CodeCase{1254, 0xC0, 0x00C0},
        CodeCase{1255, 0xE0, 0x05D0}, CodeCase{1255, 0x80, 0x20AC}, CodeCase{1256, 0xC7, 0x0627},
        CodeCase{1256, 0x81, 0x067E}, CodeCase{1257, 0xC0, 0x0104}, CodeCase{1257, 0xA8, 0x00D8},
        CodeCase{1257, 0x81, 0x0081},
        // Vietnamese: A breve, and the combining grave accent on its own.
        CodeCase{1258, 0xC3, 0x0102}, CodeCase{1258, 0xCC, 0x0300}, CodeCase{1258, 0xC0, 0x00C0},
        // Thai: ko kai, the ellipsis, 0xDB undefined.
        CodeCase{874, 0xA1, 0x0E01}, CodeCase{874, 0x85, 0x2026}, CodeCase{874, 0xDB, 0x00DB},
        CodeCase{874, 0x80, 0x20AC},
        // Below 0x80 every code page is ASCII: "?" draws itself.
        CodeCase{1251, 0x3F, 0x003F}, CodeCase{874, 0x41, 0x0041}));

TEST(CodePages, EveryCodeRoundTripsThroughUtf8AndOnlyTheListedPagesExist)
{
    for (int codePage : fc::kCodePages) {
        ASSERT_TRUE(fc::IsCodePage(codePage));
        int undefined = 0;
        for (int code = 0; code <= 255; ++code) {
            const std::string byte(1, static_cast<char>(code));
            EXPECT_EQ(fc::Utf8ToCodePage(fc::CodePageToUtf8(byte, codePage), codePage), byte)
                << codePage << " $" << fc::Hex2(static_cast<std::uint32_t>(code));
            if (code >= 0x80 && fc::CodePageToUnicode(static_cast<std::uint8_t>(code), codePage) == char32_t(code))
                ++undefined;
        }
        // Windows-1252's five undefined codes keep their number, and 0xA0-0xFF are Latin-1.
        if (codePage == 1252) {
            EXPECT_EQ(undefined, 5 + 96);
        }
    }
    EXPECT_EQ(fc::CodePageList(), "874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258");
    for (int other : {0, 437, 850, 1200, 1249, 1259, 65001}) EXPECT_FALSE(fc::IsCodePage(other)) << other;
    // A character the code page lacks becomes "?".
    EXPECT_EQ(fc::Utf8ToCodePage("\u0416\u00C0", 1251), "\xC6?");
    EXPECT_EQ(fc::CodePageToUtf8("\xC6\xE8", 1251), "\u0416\u0438");
}

TEST(CodePages, TheSameFileInTwoCodePagesIsTwoFonts)
{
    // The font cache must not hand the 1252 font to a 1251 request: each
    // draws the character its code page gives code 0xC0.
    fc::FontRequest request;
    request.file = kCodePageFont;
    request.points = 6;
    const auto western = fc::OpenFont(request);
    request.codePage = 1251;
    const auto cyrillic = fc::OpenFont(request);
    EXPECT_NE(western, cyrillic);
    EXPECT_EQ(western->Extent({0xC0, fc::CodePageToUnicode(0xC0, 1252)}).width, 24);
    EXPECT_EQ(cyrillic->Extent({0xC0, fc::CodePageToUnicode(0xC0, 1251)}).width, 6);
}

}  // namespace
