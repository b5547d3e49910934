#include "writer/Writer.h"

#include "core/Text.h"

#include <gtest/gtest.h>

namespace {

// A glyph record with a data string of `count` elements, the first being the width.
fc::TItem Item(std::uint8_t code, int width, int count)
{
    fc::TItem item;
    item.Code = code;
    item.Width = width;
    item.Comment = fc::GlyphComment(code);
    std::string data = fc::HexText(static_cast<std::uint32_t>(width));
    for (int k = 1; k < count; ++k) data += "," + fc::HexText(static_cast<std::uint32_t>(k % 256));
    item.ColumnData = item.RowData = data;
    item.ColumnDataCount = item.RowDataCount = count;
    return item;
}

TEST(Index, OffsetsCountTheIndexThenEachGlyphsData)
{
    const auto lines = fc::BuildColumnIndex({Item('a', 2, 21), Item('b', 2, 21), Item('c', 2, 15)});
    EXPECT_EQ(lines, (std::vector<std::string>{"  $06,$00,_ ' 1", "  $1B,$00,_ ' 2", "  $30,$00,_ ' 3"}));

    std::vector<fc::TItem> default95;
    for (int code = 32; code <= 126; ++code) default95.push_back(Item(static_cast<std::uint8_t>(code), 2, 3));
    const auto index = fc::BuildColumnIndex(default95);
    ASSERT_EQ(index.size(), 95u);
    EXPECT_EQ(index.front(), "  $BE,$00,_ ' 1");
    EXPECT_EQ(index.back(), "  $D8,$01,_ ' 95");  // 190 + 94 * 3 = 472
}

TEST(Index, RowTableCountsRowData)
{
    auto a = Item('a', 2, 5);
    a.RowDataCount = 300;
    EXPECT_EQ(fc::BuildRowIndex({a, Item('b', 2, 5)})[1], "  $30,$01,_ ' 2");  // 4 + 300
    EXPECT_EQ(fc::BuildColumnIndex({a, Item('b', 2, 5)})[1], "  $09,$00,_ ' 2");
}

TEST(Index, AnOffsetBeyondSixteenBitsIsRefusedNotWrapped)
{
    // Two glyphs: the second starts at 4 + count of the first.
    std::vector<fc::TItem> fits{Item('a', 2, 65531), Item('b', 2, 3)};  // starts at 65535
    EXPECT_EQ(fc::BuildColumnIndex(fits)[1], "  $FF,$FF,_ ' 2");

    std::vector<fc::TItem> over{Item('a', 2, 65532), Item('b', 2, 3)};  // would start at 65536
    try {
        fc::BuildColumnIndex(over);
        FAIL() << "an offset of 65536 was written";
    } catch (const fc::Error& e) {
        EXPECT_STREQ(e.what(),
                     "The font table is too large for its 16-bit index: glyph $62 (2 of 2) would start at byte "
                     "65536, beyond the limit of 65535 bytes; choose a smaller size, a narrower range or "
                     "proportional widths");
    }
}

TEST(Index, AWidthBeyondItsByteIsRefused)
{
    EXPECT_NO_THROW(fc::BuildColumnIndex({Item('a', 255, 3)}));
    EXPECT_THROW(fc::BuildRowIndex({Item('a', 256, 3)}), fc::Error);
}

TEST(WrapData, FiftyElementsALineEachEndingInAContinuation)
{
    EXPECT_EQ(fc::WrapData("$02,$00,$00"), "  $02,$00,$00,_");
    EXPECT_EQ(fc::WrapData(" \r\n$02 "), "  $02,_");
    EXPECT_EQ(fc::WrapData(""), "");

    const std::string fifty = Item('a', 1, 50).ColumnData;  // 199 characters: one line
    EXPECT_EQ(fc::WrapData(fifty), "  " + fifty + ",_");

    const std::string data = Item('a', 1, 120).ColumnData;
    const std::string wrapped = fc::WrapData(data);
    fc::OutputText lines;
    lines.Append(wrapped);
    ASSERT_EQ(lines.Lines().size(), 3u);
    EXPECT_EQ(lines.Lines()[0], "  " + data.substr(0, 200) + "_");
    EXPECT_EQ(lines.Lines()[1], "  " + data.substr(200, 200) + "_");
    EXPECT_EQ(lines.Lines()[2], "  " + data.substr(400) + ",_");
    for (const auto& line : lines.Lines()) EXPECT_EQ(line.substr(line.size() - 2), ",_");
}

struct NameCase {
    fc::TableNames names;
    fc::FontStyle canvas;
    const char* guard;
    const char* table;
};

class Names : public ::testing::TestWithParam<NameCase> {};

TEST_P(Names, GuardAndTableName)
{
    EXPECT_EQ(fc::GuardName(GetParam().names), GetParam().guard);
    EXPECT_EQ(fc::TableName(GetParam().names, GetParam().canvas), GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    ::testing::Values(NameCase{{"Arial", "Regular", "10"}, fc::FontStyle::Regular, "_Arial_10", "Arial_10"},
                      NameCase{{"Arial", "Bold", "10"}, fc::FontStyle::Bold, "_ArialBold_10", "ArialBold_10"},
                      NameCase{{"Courier New", "Bold Italic", "12"}, fc::FontStyle::BoldItalic,
                               "_CourierNewBoldItalic_12", "CourierNewBoldItalic_12"},
                      NameCase{{"Arial", "Italic", " 9"}, fc::FontStyle::Italic, "_ArialItalic_ 9", "ArialItalic_ 9"},
                      NameCase{{"Arial", "bold", "10"}, fc::FontStyle::Regular, "_", "Arial_10"}));

// A converter holding a finished two-glyph set.
fc::Converter Finished(bool cdata)
{
    fc::Converter conv;
    conv.Opt.SetDefaults();
    if (cdata) {
        conv.Opt.CdataTable = 1;
        conv.Opt.CodeTable = 0;
    }
    conv.CellWidth = 5;
    conv.CellHeight = 9;
    conv.Font.style = fc::FontStyle::Regular;
    conv.Items = {Item(' ', 2, 5), Item('A', 6, 13)};
    return conv;
}

TEST(Emit, CodeFormLineByLine)
{
    auto conv = Finished(false);
    const fc::TableNames names{"Fc Fixture", "Regular", "9"};
    fc::OutputText out;
    fc::EmitHeader(conv, out, names);
    fc::EmitHeader(conv, out, names);  // once per run
    fc::EmitColumnTable(conv, out, names);
    fc::EmitFooter(conv, out, names);
    EXPECT_EQ(out.Text(),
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
    EXPECT_EQ(conv.IndexLines.size(), 2u);
}

TEST(Emit, CdataFormAddsTheJumpAndItsLabel)
{
    auto conv = Finished(true);
    const fc::TableNames names{"Arial", "Bold", "10"};
    conv.Font.style = fc::FontStyle::Bold;
    fc::OutputText out;
    fc::EmitHeader(conv, out, names);
    fc::EmitRowTable(conv, out, names);
    fc::EmitFooter(conv, out, names);
    const auto& l = out.Lines();
    EXPECT_EQ(l[3], "    Goto Over__ArialBold_10");
    EXPECT_EQ(l[4], "ArialBold_10: Cdata $09,$05,_ ' Font Height, Font Maximum Width");
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[l.size() - 3], "Over__ArialBold_10:");
    EXPECT_EQ(l[l.size() - 2], "$endif  ' _ArialBold_10_inc_");
    EXPECT_EQ(l.back(), "");
}

TEST(Emit, ShortCellsStillDeclareOneBytePerColumn)
{
    auto conv = Finished(false);
    conv.CellHeight = 8;
    fc::OutputText out;
    fc::EmitColumnTable(conv, out, {"A", "Regular", "8"});
    EXPECT_EQ(out.Lines()[0], "Dim A_8 As Code = $08,$01,_ ' Font Height, Amount of bytes per Y");
}

TEST(Emit, OverflowAppendsNothing)
{
    auto conv = Finished(false);
    conv.Items = {Item('a', 2, 65532), Item('b', 2, 3)};
    fc::OutputText out;
    EXPECT_THROW(fc::EmitColumnTable(conv, out, {"A", "Regular", "8"}), fc::Error);
    EXPECT_TRUE(out.Lines().empty());
}

} // namespace
