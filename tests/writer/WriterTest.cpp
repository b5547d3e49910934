/*
 * Checks the text that the writer makes from already encoded glyphs, with literal strings as the
 * expected output. Item makes stand-alone glyphs with a chosen width and element count, so offsets
 * can be worked out by hand without a font. The first tests take the parts one at a time: the
 * index of offsets, the wrapping of data lines and the names built from font, style and size. The
 * last ones pass a table from Finished through WriteIncludeFile and check how the parts are put
 * together in the Code and Cdata forms. Limits are tested on both sides, the last value that fits
 * and the first that throws.
 */
#include "writer/Writer.h"

#include "core/Text.h"

#include <gtest/gtest.h>

namespace {

// A glyph with a data string of `count` elements, the first being the width.
fc::EncodedGlyph Item(std::uint8_t code, int width, int count)
{
    fc::EncodedGlyph glyph;
    glyph.Code = code;
    glyph.Width = width;
    glyph.Data = fc::HexText(static_cast<std::uint32_t>(width));
    // The elements after the width count up from 1, so Item('a', 2, 5) holds $02,$01,$02,$03,$04.
    // The remainder keeps each value within one byte in long strings: element 256 comes round to
    // $00.
    for (int k = 1; k < count; ++k) glyph.Data += "," + fc::HexText(static_cast<std::uint32_t>(k % 256));
    glyph.DataCount = count;
    return glyph;
}

TEST(Index, OffsetsCountTheIndexThenEachGlyphsData)
{
    // Each index entry is two bytes, low byte first, so three entries take 6 and the first glyph
    // starts at $0006. The next start at 6 + 21 = 27 ($001B) and 27 + 21 = 48 ($0030).
    const auto lines = fc::BuildIndex({Item('a', 2, 21), Item('b', 2, 21), Item('c', 2, 15)});
    EXPECT_EQ(lines, (std::vector<std::string>{"  $06,$00,_ ' 1", "  $1B,$00,_ ' 2", "  $30,$00,_ ' 3"}));

    std::vector<fc::EncodedGlyph> default95;
    for (int code = 32; code <= 126; ++code) default95.push_back(Item(static_cast<std::uint8_t>(code), 2, 3));
    const auto index = fc::BuildIndex(default95);
    // An assertion that stops the test, because front() and back() below need a filled vector.
    ASSERT_EQ(index.size(), 95u);
    EXPECT_EQ(index.front(), "  $BE,$00,_ ' 1");
    EXPECT_EQ(index.back(), "  $D8,$01,_ ' 95");  // 190 + 94 * 3 = 472
}

TEST(Index, CountsTheElementsOfEachGlyphsOwnData)
{
    // A row-scan glyph of 300 elements and a column-scan one of 5: the index
    // counts what each data string holds.
    EXPECT_EQ(fc::BuildIndex({Item('a', 2, 300), Item('b', 2, 5)})[1], "  $30,$01,_ ' 2");  // 4 + 300
    EXPECT_EQ(fc::BuildIndex({Item('a', 2, 5), Item('b', 2, 5)})[1], "  $09,$00,_ ' 2");
}

TEST(Index, AnOffsetBeyondSixteenBitsIsRefusedNotWrapped)
{
    // Two glyphs: the second starts at 4 + count of the first.
    std::vector<fc::EncodedGlyph> fits{Item('a', 2, 65531), Item('b', 2, 3)};  // starts at 65535
    // 65535 is the largest start that two bytes hold. The second glyph's own data may run past it,
    // since only starts are indexed.
    EXPECT_EQ(fc::BuildIndex(fits)[1], "  $FF,$FF,_ ' 2");

    std::vector<fc::EncodedGlyph> over{Item('a', 2, 65532), Item('b', 2, 3)};  // would start at 65536
    try {
        fc::BuildIndex(over);
        // Reached only when BuildIndex returns without throwing.
        FAIL() << "an offset of 65536 was written";
    } catch (const fc::Error& e) {
        // The whole message is compared, so a change of its wording has to be made here as well.
        // $62 is the code of 'b', the glyph whose start no longer fits.
        EXPECT_STREQ(e.what(),
                     "The font table is too large for its 16-bit index: glyph $62 (2 of 2) would start at byte "
                     "65536, beyond the limit of 65535 bytes; choose a smaller size, a narrower range or "
                     "proportional widths");
    }
}

TEST(Index, AWidthBeyondItsByteIsRefused)
{
    // The width is itself the first data element, one byte, so 255 is the last that passes.
    EXPECT_NO_THROW(fc::BuildIndex({Item('a', 255, 3)}));
    EXPECT_THROW(fc::BuildIndex({Item('a', 256, 3)}), fc::Error);
}

TEST(WrapData, FiftyElementsALineEachEndingInAContinuation)
{
    EXPECT_EQ(fc::WrapData("$02,$00,$00"), "  $02,$00,$00,_");
    // Blanks and line ends around the data are dropped before wrapping, while empty data gives no
    // line at all, not a lone continuation.
    EXPECT_EQ(fc::WrapData(" \r\n$02 "), "  $02,_");
    EXPECT_EQ(fc::WrapData(""), "");

    const std::string fifty = Item('a', 1, 50).Data;  // 199 characters: one line
    EXPECT_EQ(fc::WrapData(fifty), "  " + fifty + ",_");

    // 120 elements make lines of 50, 50 and 20. An element with its comma is four characters, so a
    // full line takes 200 and already ends in its comma; the last piece has none and gets one
    // added.
    const std::string data = Item('a', 1, 120).Data;
    const std::vector<std::string> lines = fc::SplitCrLf(fc::WrapData(data));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "  " + data.substr(0, 200) + "_");
    EXPECT_EQ(lines[1], "  " + data.substr(200, 200) + "_");
    EXPECT_EQ(lines[2], "  " + data.substr(400) + ",_");
    for (const auto& line : lines) EXPECT_EQ(line.substr(line.size() - 2), ",_");
    // Joining the split lines gives the same text back, so WrapData puts no line break after its
    // last line.
    EXPECT_EQ(fc::JoinCrLf(lines), fc::WrapData(data));
}

struct NameCase {
    fc::TableNames names;
    const char* guard;
    const char* table;
};

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, GuardAndTableName)
{
    // The guard is the table name with an underscore before it; WriteIncludeFile adds the "_inc_"
    // seen in the tests below.
    EXPECT_EQ(fc::GuardName(GetParam().names), GetParam().guard);
    EXPECT_EQ(fc::TableName(GetParam().names), GetParam().table);
}

// The font name comes identifier-safe (IdentifierText); the size is the number.
INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    ::testing::Values(
        NameCase{{"Arial", fc::FontStyle::Regular, 10}, "_Arial_10", "Arial_10"},
        NameCase{{"Arial", fc::FontStyle::Bold, 10}, "_ArialBold_10", "ArialBold_10"},
        NameCase{{"CourierNew", fc::FontStyle::BoldItalic, 12}, "_CourierNewBoldItalic_12", "CourierNewBoldItalic_12"},
        NameCase{{"Arial", fc::FontStyle::Italic, 9}, "_ArialItalic_9", "ArialItalic_9"}));

// A finished two-glyph set: the space and "A" in a 5 x 9 cell.
fc::EncodedTable Finished(fc::TableForm form, fc::Scan scan = fc::Scan::Columns)
{
    fc::EncodedTable table;
    table.names = {"FcFixture", fc::FontStyle::Regular, 9};
    table.options.form = form;
    table.options.scan = scan;
    table.CellWidth = 5;
    table.CellHeight = 9;
    // The counts follow from the 9 rows: a column needs two bytes, so widths 2 and 6 give 1 + 2 *
    // 2 = 5 and 1 + 6 * 2 = 13 elements.
    table.glyphs = {Item(' ', 2, 5), Item('A', 6, 13)};
    return table;
}

TEST(WriteIncludeFile, CodeFormLineByLine)
{
    const fc::EncodedTable table = Finished(fc::TableForm::Code);
    // The header's $02 is the bytes per column for 9 rows. Only the last glyph's data ends without
    // ",_", because a continuation there would run the statement on into the lines after it.
    EXPECT_EQ(fc::WriteIncludeFile(table),
              "$ifndef _FcFixture_9_inc_\r\n"
              "$define _FcFixture_9_inc_\r\n"
              "\r\n"
              "Dim FcFixture_9 As Code = $09,$02,_ ' Font Height, Amount of bytes per Y\r\n"
              "  $04,$00,_ ' 1\r\n"
              "  $09,$00,_ ' 2\r\n"
              "'\r\n' Code for space\r\n'\r\n"
              "  $02,$01,$02,$03,$04,_\r\n"
              "'\r\n' Code for A\r\n'\r\n"
              "  $06,$01,$02,$03,$04,$05,$06,$07,$08,$09,$0A,$0B,$0C\r\n"
              "\r\n"
              "$endif  ' _FcFixture_9_inc_\r\n");
    EXPECT_EQ(fc::BuildIndex(table.glyphs).size(), 2u);
}

TEST(WriteIncludeFile, CdataFormAddsTheJumpAndItsLabel)
{
    fc::EncodedTable table = Finished(fc::TableForm::Cdata, fc::Scan::Rows);
    table.names = {"Arial", fc::FontStyle::Bold, 10};
    const std::string text = fc::WriteIncludeFile(table);
    ASSERT_TRUE(text.ends_with("\r\n"));
    const auto l = fc::SplitCrLf(text);
    // Guards the fixed positions read below. The text ends in a line break, so the split leaves an
    // empty last element and the closing lines are counted back from there.
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[3], "    Goto Over__ArialBold_10");
    // With a row scan the second header byte is the cell width, 5, instead of the bytes per
    // column.
    EXPECT_EQ(l[4], "ArialBold_10: Cdata $09,$05,_ ' Font Height, Font Maximum Width");
    EXPECT_EQ(l[l.size() - 3], "Over__ArialBold_10:");
    EXPECT_EQ(l[l.size() - 2], "$endif  ' _ArialBold_10_inc_");
    EXPECT_EQ(l.back(), "");
}

TEST(WriteIncludeFile, ShortCellsStillDeclareOneBytePerColumn)
{
    fc::EncodedTable table = Finished(fc::TableForm::Code);
    table.names = {"A", fc::FontStyle::Regular, 8};
    // Eight rows fill exactly one byte, the edge below the two bytes that 9 rows need.
    table.CellHeight = 8;
    EXPECT_EQ(fc::SplitCrLf(fc::WriteIncludeFile(table))[3],
              "Dim A_8 As Code = $08,$01,_ ' Font Height, Amount of bytes per Y");
}

TEST(WriteIncludeFile, OverflowWritesNothing)
{
    fc::EncodedTable table = Finished(fc::TableForm::Code);
    // 4 + 65532 puts the second glyph at 65536, one past the limit, and the error from the index
    // comes out of WriteIncludeFile too.
    table.glyphs = {Item('a', 2, 65532), Item('b', 2, 3)};
    EXPECT_THROW(fc::WriteIncludeFile(table), fc::Error);
}

}  // namespace
