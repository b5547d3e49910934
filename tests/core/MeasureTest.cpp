// Measurement and conversion on the hand-made BDF fonts, through FreeType.
#include "core/Converter.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";  // 12 px: 9 pt at 96 dpi
const std::string kTall = std::string(FC_TEST_FONTS) + "/tall.bdf";        // 48 px: 36 pt at 96 dpi

class RecordingView : public fc::ConverterView {
public:
    void ShowStatus(const std::string& message) override { statuses.push_back(message); }
    void SetBusy(bool busy) override { busyCalls.push_back(busy); }
    void PreviewResized(int cols, int rows) override { size = {cols, rows}; }
    std::vector<std::string> statuses;
    std::vector<bool> busyCalls;
    std::pair<int, int> size{-1, -1};
};

struct Setup {
    std::string file;
    int points;
    const char* range;
    bool fixed;
    fc::FontStyle style = fc::FontStyle::Regular;
};

fc::Converter Make(const Setup& s, fc::ConverterView* view = nullptr)
{
    fc::Converter conv(view);
    conv.Opt.SetDefaults();
    conv.Opt.FixedWidth = s.fixed ? 1 : 0;
    conv.RangeText = s.range;
    conv.Font.file = s.file;
    conv.Font.style = s.style;
    conv.SetFontSize(s.points);
    return conv;
}

// Converts every glyph and returns their column data by code.
std::map<int, std::string> ConvertAll(fc::Converter& conv, bool rows = false)
{
    std::map<int, std::string> out;
    conv.CurrentIndex = 0;
    while (conv.CurrentIndex < static_cast<int>(conv.Items.size())) {
        const int index = conv.CurrentIndex;
        conv.ConvertNextGlyph();
        const auto& item = conv.Items[static_cast<std::size_t>(index)];
        out[item.Code] = rows ? item.RowData : item.ColumnData;
    }
    return out;
}

TEST(Measure, ProportionalCellFromTheInkOfTheWholeSet)
{
    RecordingView view;
    auto conv = Make({kFixture, 9, "32, 33, 65", false}, &view);
    ASSERT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    EXPECT_TRUE(conv.SizeOk);
    // '!' inks rows 2-9 of the 12-row box, 'A' rows 3-9 and columns 0-4.
    EXPECT_EQ(conv.TopRow, 2);
    EXPECT_EQ(conv.CellHeight, 8);
    EXPECT_EQ(conv.CellWidth, 5);
    ASSERT_EQ(conv.Items.size(), 3u);
    EXPECT_EQ(conv.Items[0].Width, 2);  // blank space
    EXPECT_EQ(conv.Items[1].Width, 2);  // ink only in column 0
    EXPECT_EQ(conv.Items[2].Width, 6);  // rightmost ink column 4, plus 2
    for (const auto& item : conv.Items) EXPECT_EQ(item.Height, 8);
    EXPECT_EQ(conv.Items[0].Comment, "'\r\n' Code for space\r\n'");
    EXPECT_EQ(conv.Items[2].Comment, "'\r\n' Code for A\r\n'");

    EXPECT_EQ(view.statuses.front(), "Working...");
    EXPECT_EQ(view.size, std::make_pair(5, 8));
    EXPECT_EQ(view.busyCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(conv.Preview.At(4, 7), fc::Mark::Unscanned);

    const auto data = ConvertAll(conv);
    EXPECT_EQ(data.at(32), "$02,$00,$00");
    EXPECT_EQ(data.at(33), "$02,$FF,$00");
    EXPECT_EQ(data.at(65), "$06,$FC,$12,$12,$12,$FC,$00");
    const auto rows = ConvertAll(conv, true);
    EXPECT_EQ(rows.at(33), "$02,$80,$80,$80,$80,$80,$80,$80,$80");
    EXPECT_EQ(rows.at(65), "$06,$00,$70,$88,$88,$F8,$88,$88,$88");
    EXPECT_EQ(view.statuses.back(), "Converting - character $41 (3 of 3)");
}

TEST(Measure, FixedWidthGivesEveryGlyphTheWidestAdvance)
{
    auto conv = Make({kFixture, 9, "32, 33, 65", true});
    ASSERT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    EXPECT_EQ(conv.CellWidth, 5);  // ink only: no trailing column
    for (const auto& item : conv.Items) EXPECT_EQ(item.Width, 6) << int(item.Code);
    const auto data = ConvertAll(conv);
    EXPECT_EQ(data.at(32), "$06,$00,$00,$00,$00,$00,$00");
    EXPECT_EQ(data.at(65), "$06,$FC,$12,$12,$12,$FC,$00");
}

TEST(Measure, FixedWidthTakesEffectAtTheNextMeasurementOnly)
{
    auto conv = Make({kFixture, 9, "32, 33, 65", false});
    conv.MeasureGlyphs();
    conv.Opt.FixedWidth = 1;
    EXPECT_EQ(conv.Items[0].Width, 2);
    conv.MeasureGlyphs();
    EXPECT_EQ(conv.Items[0].Width, 6);
}

TEST(Measure, InkPastTheAdvanceIsCutAtTheExtentBox)
{
    // '_' advances 3 but inks 6 columns; alone, its box is 5 wide.
    auto alone = Make({kFixture, 9, "95", false});
    ASSERT_EQ(alone.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    EXPECT_EQ(alone.CellWidth, 5);
    EXPECT_EQ(alone.CellHeight, 1);
    EXPECT_EQ(ConvertAll(alone).at(95), "$06,$01,$01,$01,$01,$01,$00");
    // Beside the wide 'W' the box holds all of it.
    auto wide = Make({kFixture, 9, "87, 95", false});
    ASSERT_EQ(wide.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    EXPECT_EQ(wide.Items[1].Width, 7);
}

TEST(Measure, InkLeftOfTheOriginIsClipped)
{
    // 'j' starts one column left of its origin: its hook's left pixel is lost.
    auto conv = Make({kFixture, 9, "106", false});
    ASSERT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    EXPECT_EQ(conv.TopRow, 2);
    EXPECT_EQ(conv.CellHeight, 10);
    EXPECT_EQ(conv.CellWidth, 2);
    EXPECT_EQ(ConvertAll(conv).at(106), "$03,$00,$02,$FD,$01,$00,$00");
}

TEST(Measure, WideGlyphDataSpansManyElements)
{
    auto conv = Make({kFixture, 9, "87", false});
    ASSERT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    EXPECT_EQ(conv.CellWidth, 26);
    EXPECT_EQ(conv.CellHeight, 7);
    ConvertAll(conv);
    EXPECT_EQ(conv.Items[0].Width, 27);
    EXPECT_EQ(conv.Items[0].ColumnDataCount, 28);
    EXPECT_EQ(conv.Items[0].RowDataCount, 1 + 7 * 4);
}

TEST(Measure, SimulatedBoldDrawsTwiceAndWidensTheAdvance)
{
    auto conv = Make({kFixture, 9, "65", false, fc::FontStyle::Bold});
    ASSERT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::Fits);
    EXPECT_EQ(conv.CellWidth, 6);  // ink columns 0-5
    EXPECT_EQ(conv.Items[0].Width, 7);
    // Each column ORs in its left neighbour.
    EXPECT_EQ(ConvertAll(conv).at(65), "$07,$7E,$7F,$09,$09,$7F,$7E,$00");
}

struct LimitCase {
    const char* range;
    fc::MeasureOutcome outcome;
    int cellWidth;
    int cellHeight;
    int itemHeight;
};

class CellLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(CellLimit, FiftyPixelsFitAndFiftyOneDoNot)
{
    const auto& c = GetParam();
    auto conv = Make({kTall, 36, c.range, false});
    EXPECT_EQ(conv.MeasureGlyphs(), c.outcome);
    EXPECT_EQ(conv.SizeOk, c.outcome == fc::MeasureOutcome::Fits);
    EXPECT_EQ(conv.CellWidth, c.cellWidth);
    EXPECT_EQ(conv.CellHeight, c.cellHeight);
    EXPECT_EQ(conv.Items[0].Height, c.itemHeight);  // records keep the unclipped height
}

INSTANTIATE_TEST_SUITE_P(
    TallFont, CellLimit,
    ::testing::Values(LimitCase{"72", fc::MeasureOutcome::Fits, 2, 50, 50},       // 50 rows
                      LimitCase{"73", fc::MeasureOutcome::TooLarge, 1, 50, 51},   // 51 rows
                      LimitCase{"87", fc::MeasureOutcome::Fits, 50, 1, 1},        // 50 columns
                      LimitCase{"77", fc::MeasureOutcome::TooLarge, 50, 1, 1}));  // 51 columns

TEST(Measure, NothingToConvertIsItsOwnOutcome)
{
    auto none = Make({kFixture, 9, "32-126", false});  // no blanks: selects nothing
    EXPECT_EQ(none.MeasureGlyphs(), fc::MeasureOutcome::NoCharacters);
    EXPECT_FALSE(none.SizeOk);
    EXPECT_TRUE(none.Items.empty());
    EXPECT_EQ(none.CellHeight, 0);
    EXPECT_THROW(none.ConvertNextGlyph(), fc::Error);

    auto blank = Make({kFixture, 9, "32", false});
    EXPECT_EQ(blank.MeasureGlyphs(), fc::MeasureOutcome::NoInk);
    EXPECT_FALSE(blank.SizeOk);
    EXPECT_EQ(blank.CellHeight, 0);
    EXPECT_EQ(blank.CellWidth, 0);
}

TEST(Measure, UnknownCodesDrawTheDefaultCharacter)
{
    // The fixture's default character is the space: 'B' measures blank.
    auto conv = Make({kFixture, 9, "66", false});
    EXPECT_EQ(conv.MeasureGlyphs(), fc::MeasureOutcome::NoInk);
}

} // namespace
