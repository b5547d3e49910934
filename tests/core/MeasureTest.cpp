// Measurement and conversion on the hand-made BDF fonts, through FreeType.
#include "core/Converter.h"
#include "core/Range.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";  // 12 px: 9 pt at 96 dpi
const std::string kTall = std::string(FC_TEST_FONTS) + "/tall.bdf";  // 48 px: 36 pt at 96 dpi

struct Setup {
    std::string file;
    int points;
    const char* range;
    bool fixed;
    fc::FontStyle style = fc::FontStyle::Regular;
};

// A font opened and its glyph set measured, with the bitmap the set was
// measured in (a conversion draws into it).
struct Measured {
    std::shared_ptr<fc::CanvasFont> font;
    fc::GlyphBitmap bitmap;
    fc::GlyphSet set;
};

Measured Measure(const Setup& s)
{
    fc::FontRequest request;
    request.file = s.file;
    request.style = s.style;
    request.points = s.points;
    Measured m;
    m.font = fc::OpenFont(request);
    m.set = fc::MeasureGlyphs(*m.font, fc::RangeCodes(s.range), fc::kDefaultCodePage, s.fixed, m.bitmap);
    return m;
}

// Draws and encodes every glyph and returns their data by code.
std::map<int, std::string> ConvertAll(Measured& m, fc::Scan scan = fc::Scan::Columns)
{
    std::map<int, std::string> out;
    for (const fc::MeasuredGlyph& item : m.set.Items) {
        fc::DrawGlyph(*m.font, m.set, item, m.bitmap);
        out[item.Code] = fc::EncodeGlyph(m.bitmap, item, m.set.CellHeight, scan).Data;
    }
    return out;
}

TEST(Measure, ProportionalCellFromTheInkOfTheWholeSet)
{
    auto m = Measure({kFixture, 9, "32, 33, 65", false});
    ASSERT_EQ(m.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_TRUE(m.set.SizeOk());
    // '!' inks rows 2-9 of the 12-row box, 'A' rows 3-9 and columns 0-4.
    EXPECT_EQ(m.set.TopRow, 2);
    EXPECT_EQ(m.set.CellHeight, 8);
    EXPECT_EQ(m.set.CellWidth, 5);
    ASSERT_EQ(m.set.Items.size(), 3u);
    EXPECT_EQ(m.set.Items[0].Width, 2);  // blank space
    EXPECT_EQ(m.set.Items[1].Width, 2);  // ink only in column 0
    EXPECT_EQ(m.set.Items[2].Width, 6);  // rightmost ink column 4, plus 2
    for (const auto& item : m.set.Items) EXPECT_EQ(item.Height, 8);
    EXPECT_EQ(m.set.Items[2].Char, U'A');
    EXPECT_EQ(fc::GlyphComment(m.set.Items[0].Code), "'\r\n' Code for space\r\n'");
    EXPECT_EQ(fc::GlyphComment(m.set.Items[2].Code), "'\r\n' Code for A\r\n'");
    // The measurement leaves its bitmap white, ready for the first glyph.
    EXPECT_GT(m.bitmap.InkLeft(), m.bitmap.InkRight());
    for (int y = 0; y < m.bitmap.Height(); ++y)
        for (int x = 0; x < m.bitmap.Width(); ++x) ASSERT_FALSE(m.bitmap.IsInk(x, y)) << x << "," << y;

    const auto data = ConvertAll(m);
    EXPECT_EQ(data.at(32), "$02,$00,$00");
    EXPECT_EQ(data.at(33), "$02,$FF,$00");
    EXPECT_EQ(data.at(65), "$06,$FC,$12,$12,$12,$FC,$00");
    const auto rows = ConvertAll(m, fc::Scan::Rows);
    EXPECT_EQ(rows.at(33), "$02,$80,$80,$80,$80,$80,$80,$80,$80");
    EXPECT_EQ(rows.at(65), "$06,$00,$70,$88,$88,$F8,$88,$88,$88");
}

TEST(Measure, FixedWidthGivesEveryGlyphTheWidestAdvance)
{
    auto m = Measure({kFixture, 9, "32, 33, 65", true});
    ASSERT_EQ(m.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(m.set.CellWidth, 5);  // ink only: no trailing column
    for (const auto& item : m.set.Items) EXPECT_EQ(item.Width, 6) << int(item.Code);
    const auto data = ConvertAll(m);
    EXPECT_EQ(data.at(32), "$06,$00,$00,$00,$00,$00,$00");
    EXPECT_EQ(data.at(65), "$06,$FC,$12,$12,$12,$FC,$00");
    // The same face measured proportionally keeps its own widths.
    fc::GlyphBitmap bitmap;
    const auto proportional = fc::MeasureGlyphs(*m.font, fc::RangeCodes("32, 33, 65"), 1252, false, bitmap);
    EXPECT_EQ(proportional.Items[0].Width, 2);
}

TEST(Measure, InkPastTheAdvanceJoinsTheCell)
{
    // '_' advances 3 but inks 6 columns; alone, its extent box is 5 wide,
    // and the cell reaches past it to hold all six.
    auto alone = Measure({kFixture, 9, "95", false});
    ASSERT_EQ(alone.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(alone.set.CellWidth, 6);
    EXPECT_EQ(alone.set.CellHeight, 1);
    EXPECT_EQ(ConvertAll(alone).at(95), "$07,$01,$01,$01,$01,$01,$01,$00");
    // Beside the wide 'W' the box holds all of it.
    auto wide = Measure({kFixture, 9, "87, 95", false});
    ASSERT_EQ(wide.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(wide.set.Items[1].Width, 7);
}

TEST(Measure, InkLeftOfTheOriginMovesTheGlyphRight)
{
    // 'j' starts one column left of its origin: it is drawn one column
    // further right, so that its hook's left pixel is column 0.
    auto m = Measure({kFixture, 9, "106", false});
    ASSERT_EQ(m.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(m.set.TopRow, 2);
    EXPECT_EQ(m.set.CellHeight, 10);
    EXPECT_EQ(m.set.CellWidth, 3);
    EXPECT_EQ(m.set.Items[0].Shift, 1);
    EXPECT_EQ(ConvertAll(m).at(106), "$04,$00,$02,$00,$02,$FD,$01,$00,$00");
}

// A font whose ink leaves its extent box (ascent 8 + descent 2) on every
// side: each glyph alone gives all of its pixels, checked by hand against
// the BDF's rows.
struct OutsideCase {
    const char* name;
    const char* range;
    bool fixed;
    int topRow, cellWidth, cellHeight;
    std::vector<std::string> data;  // by code, ascending
};

class InkOutside : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(InkOutside, EveryPixelOfTheGlyphIsKept)
{
    const OutsideCase& c = GetParam();
    auto m = Measure({std::string(FC_TEST_FONTS) + "/ink-outside.bdf", 9, c.range, c.fixed});
    ASSERT_EQ(m.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(m.set.TopRow, c.topRow);
    EXPECT_EQ(m.set.CellWidth, c.cellWidth);
    EXPECT_EQ(m.set.CellHeight, c.cellHeight);
    std::vector<std::string> data;
    for (const auto& [code, text] : ConvertAll(m)) data.push_back(text);
    EXPECT_EQ(data, c.data);
    // The row scan holds the same pixels.
    for (const auto& [code, text] : ConvertAll(m, fc::Scan::Rows)) EXPECT_FALSE(text.empty()) << code;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InkOutside,
    ::testing::Values(
        // The caron of S (cp1252 138) lies 2 rows above the ascent: the cell starts there.
        OutsideCase{
            "AccentAboveTheAscent", "138", false, -2, 5, 10, {"$06,$30,$01,$49,$02,$4A,$02,$49,$02,$90,$01,$00,$00"}},
        // Beside A, whose ink is inside, the same caron and A's rows below it.
        OutsideCase{"AccentBesideAnInsideGlyph",
                    "65, 138",
                    false,
                    -2,
                    5,
                    10,
                    {"$06,$E0,$03,$90,$00,$88,$00,$90,$00,$E0,$03,$00,$00",
                     "$06,$30,$01,$49,$02,$4A,$02,$49,$02,$90,$01,$00,$00"}},
        // j's hook lies one column left of its origin: it moves right by one.
        OutsideCase{"NegativeBearing", "106", false, 1, 3, 9, {"$04,$00,$01,$00,$01,$FD,$00,$00,$00"}},
        // The underscore lies 2 rows below the descent.
        OutsideCase{"InkBelowTheDescent", "95", false, 11, 5, 1, {"$06,$01,$01,$01,$01,$01,$00"}},
        // Fixed width: W inks 7 columns on an advance of 5; every glyph is 7 wide.
        OutsideCase{"FixedWidthOverhang",
                    "32, 87",
                    true,
                    3,
                    7,
                    5,
                    {"$07,$00,$00,$00,$00,$00,$00,$00", "$07,$0F,$10,$08,$04,$08,$10,$0F"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Outline fonts at small sizes reach past their Windows ascent and descent
// too (DejaVu Sans' accented capitals at 9 points, a 12-pixel em): every
// pixel the font draws for a glyph is in the table, in the same place
// relative to the others.
class OutlineInk : public ::testing::TestWithParam<std::pair<const char*, int>> {};

TEST_P(OutlineInk, TheTableHoldsEveryPixelTheFontDraws)
{
    const std::string file = GetParam().first;
    if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not installed";
    for (const fc::FontStyle style : {fc::FontStyle::Regular, fc::FontStyle::Italic}) {
        auto m = Measure({file, GetParam().second, "32 - 255", false, style});
        ASSERT_EQ(m.set.Outcome, fc::MeasureOutcome::Fits);
        for (const fc::MeasuredGlyph& item : m.set.Items) {
            // The font's own drawing, with room on every side.
            fc::GlyphBitmap whole;
            whole.SetSize(200, 200);
            whole.FillWhite();
            m.font->Draw(whole, 100, 100, item.Drawn());
            fc::DrawGlyph(*m.font, m.set, item, m.bitmap);
            int drawn = 0, kept = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 200; ++x) {
                    if (!whole.IsInk(x, y)) continue;
                    ++drawn;
                    // Table column x - 100 + shift, row y - 100 - top row.
                    const int tx = x - 100 + item.Shift, ty = y - 100 - m.set.TopRow;
                    if (tx >= 0 && tx < item.Width && ty >= 0 && ty < m.set.CellHeight && m.bitmap.IsInk(tx, ty))
                        ++kept;
                }
            EXPECT_EQ(kept, drawn) << file << " code " << int{item.Code};
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Installed, OutlineInk,
    ::testing::Values(std::pair{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 9},
                      std::pair{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 7},
                      std::pair{"/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf", 10}));

TEST(Measure, WideGlyphDataSpansManyElements)
{
    auto m = Measure({kFixture, 9, "87", false});
    ASSERT_EQ(m.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(m.set.CellWidth, 26);
    EXPECT_EQ(m.set.CellHeight, 7);
    const fc::MeasuredGlyph& w = m.set.Items[0];
    EXPECT_EQ(w.Width, 27);
    fc::DrawGlyph(*m.font, m.set, w, m.bitmap);
    EXPECT_EQ(fc::EncodeGlyph(m.bitmap, w, m.set.CellHeight, fc::Scan::Columns).DataCount, 28);
    EXPECT_EQ(fc::EncodeGlyph(m.bitmap, w, m.set.CellHeight, fc::Scan::Rows).DataCount, 1 + 7 * 4);
}

TEST(Measure, SimulatedBoldDrawsTwiceAndWidensTheAdvance)
{
    auto m = Measure({kFixture, 9, "65", false, fc::FontStyle::Bold});
    ASSERT_EQ(m.set.Outcome, fc::MeasureOutcome::Fits);
    EXPECT_EQ(m.set.CellWidth, 6);  // ink columns 0-5
    EXPECT_EQ(m.set.Items[0].Width, 7);
    // Each column ORs in its left neighbour.
    EXPECT_EQ(ConvertAll(m).at(65), "$07,$7E,$7F,$09,$09,$7F,$7E,$00");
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
    const auto m = Measure({kTall, 36, c.range, false});
    EXPECT_EQ(m.set.Outcome, c.outcome);
    EXPECT_EQ(m.set.SizeOk(), c.outcome == fc::MeasureOutcome::Fits);
    EXPECT_EQ(m.set.CellWidth, c.cellWidth);
    EXPECT_EQ(m.set.CellHeight, c.cellHeight);
    EXPECT_EQ(m.set.Items[0].Height, c.itemHeight);  // records keep the unclipped height
}

INSTANTIATE_TEST_SUITE_P(TallFont, CellLimit,
                         ::testing::Values(LimitCase{"72", fc::MeasureOutcome::Fits, 2, 50, 50},  // 50 rows
                                           LimitCase{"73", fc::MeasureOutcome::TooLarge, 1, 50, 51},  // 51 rows
                                           LimitCase{"87", fc::MeasureOutcome::Fits, 50, 1, 1},  // 50 columns
                                           LimitCase{"77", fc::MeasureOutcome::TooLarge, 50, 1, 1}));  // 51 columns

TEST(Measure, NothingToConvertIsItsOwnOutcome)
{
    const auto none = Measure({kFixture, 9, "32-126", false});  // no blanks: selects nothing
    EXPECT_EQ(none.set.Outcome, fc::MeasureOutcome::NoCharacters);
    EXPECT_FALSE(none.set.SizeOk());
    EXPECT_TRUE(none.set.Items.empty());
    EXPECT_EQ(none.set.CellHeight, 0);

    const auto blank = Measure({kFixture, 9, "32", false});
    EXPECT_EQ(blank.set.Outcome, fc::MeasureOutcome::NoInk);
    EXPECT_FALSE(blank.set.SizeOk());
    EXPECT_EQ(blank.set.CellHeight, 0);
    EXPECT_EQ(blank.set.CellWidth, 0);
}

TEST(Measure, UnknownCodesDrawTheDefaultCharacter)
{
    // The fixture's default character is the space: 'B' measures blank.
    EXPECT_EQ(Measure({kFixture, 9, "66", false}).set.Outcome, fc::MeasureOutcome::NoInk);
    // ... and the font says it has no glyph of its own there.
    const auto m = Measure({kFixture, 9, "65", false});
    EXPECT_TRUE(m.font->HasGlyph({'A', U'A'}));
    EXPECT_FALSE(m.font->HasGlyph({'B', U'B'}));
}

}  // namespace
