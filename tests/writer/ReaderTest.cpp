// The reader against the converter's own output (every table it writes must
// read back to the pixels it encoded) and against damaged files, one broken
// rule at a time.
#include "writer/Reader.h"

#include "core/Text.h"
#include "run/Run.h"
#include "tests/support/Conversions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

// Builds include-file text in several ways, passes it to fc::ReadIncludeFile and compares the
// glyphs and problems that come back. The round-trip tests run a conversion to its end and keep
// each drawn glyph as the expected pixels. The damage tests copy one of three small valid tables
// and replace pieces of it through Apply, while the hostile texts are built by functions inside
// their own test. The valid tables are constants shared by many tests, so a changed byte or an
// added line in one of them shifts the lines, offsets and byte counts expected further down.
const std::string kFonts = FC_TEST_FONTS;

// ---- round trip ----

struct FontCase {
    // Becomes the first part of the test's name, so it must be unique among the rows and hold
    // nothing but letters and digits.
    const char* label;
    const char* fontName;  // installed family, or empty
    // Decides where the font comes from: when it is not empty the file is used and fontName is
    // ignored.
    const char* fontFile;  // under tests/fonts, or empty
    // Size, style and range are kept as text because they go through the settings parser just as
    // typed values do.
    const char* size;
    const char* style;
    const char* range;
};

// False stands for the other choice of each pair: Code instead of Cdata, columns instead of rows,
// proportional instead of fixed width.
struct OptionCase {
    bool cdata, rows, fixed;
};

// Gives each of the eight combinations a different name, for example {true, false, true} becomes
// "CdataColumnsFixed". Two equal names would clash when the suite is instantiated.
std::string OptionLabel(const OptionCase& o)
{
    return std::string(o.cdata ? "Cdata" : "Code") + (o.rows ? "Rows" : "Columns") +
           (o.fixed ? "Fixed" : "Proportional");
}

class RoundTrip : public ::testing::TestWithParam<std::tuple<FontCase, OptionCase>> {};

// Follows one conversion twice, as pixels taken from the bitmap and as pixels decoded from the
// finished text. An error in the writer or the reader shows up as a difference between the two,
// unless both make the same mistake about the layout and still agree.
TEST_P(RoundTrip, DecodedPixelsAreTheEncodedPixels)
{
    const auto& [font, option] = GetParam();
    // Cases with a font file go on without a font list, as they need no installed family. The skip
    // returns from the test, so nothing below runs for the others.
    if (!*font.fontFile && !fc::HasFontList()) GTEST_SKIP() << "this build has no font list to find " << font.fontName;
    fc::TypedSettings typed;
    if (*font.fontFile)
        typed.fontFile = kFonts + "/" + font.fontFile;
    else
        typed.font = font.fontName;
    typed.size = font.size;
    typed.style = font.style;
    typed.range = font.range;
    typed.options.form = option.cdata ? fc::TableForm::Cdata : fc::TableForm::Code;
    typed.options.scan = option.rows ? fc::Scan::Rows : fc::Scan::Columns;
    typed.options.fixedWidth = option.fixed;

    fc::ConversionRun run(fc::Measure(fc::test::RequestOf(typed)));
    const fc::GlyphSet& set = run.Measured().set;
    // The comparison below expects one decoded glyph for each measured item, so any other outcome
    // ends the test here.
    ASSERT_EQ(set.Outcome, fc::MeasureOutcome::Fits);

    // The pixels as the run drew them, taken from its glyph bitmap after
    // each glyph: independent of any text.
    std::vector<std::vector<std::uint8_t>> drawn;
    fc::ConversionRun::Tick tick;
    // The tick that ends the run also draws a glyph, so the body must run before the result is
    // tested. A loop that tested first would lose the last glyph and the sizes would no longer
    // agree.
    do {
        tick = run.ConvertNextGlyph();
        ASSERT_NE(tick, fc::ConversionRun::Tick::Aborted);
        const fc::GlyphProgress progress = run.Progress();
        // Indexes start at 0 and the glyph is stored only at the end of the body. The third tick
        // must therefore report index 2 while two glyphs are stored, which catches a glyph skipped
        // or reported twice.
        ASSERT_EQ(progress.index, static_cast<int>(drawn.size()));
        ASSERT_EQ(progress.count, static_cast<int>(set.Items.size()));
        const fc::MeasuredGlyph& item = set.Items[static_cast<std::size_t>(progress.index)];
        ASSERT_EQ(progress.code, item.Code);
        std::vector<std::uint8_t> pixels;
        // Stored row by row from the top, one byte of 0 or 1 for each pixel, whatever the table's
        // scan. The decoded pixels are compared in this same order, so a column-scan table must
        // come back turned into rows.
        for (int y = 0; y < set.CellHeight; ++y)
            for (int x = 0; x < item.Width; ++x) pixels.push_back(progress.drawn->IsInk(x, y) ? 1 : 0);
        drawn.push_back(std::move(pixels));
    } while (tick == fc::ConversionRun::Tick::Converted);

    const fc::DecodedTable table = fc::ReadIncludeFile(run.Text());
    // Warnings count here as well as errors: the converter's own output must be read without any
    // remark.
    for (const auto& p : table.problems) ADD_FAILURE() << "line " << p.line << ": " << p.message;
    EXPECT_EQ(table.cdata, option.cdata);
    EXPECT_EQ(table.rowScan, option.rows);
    EXPECT_EQ(table.height, set.CellHeight);
    // Stops the test on a mismatch, because the loop below indexes the decoded glyphs and the
    // drawn ones by the position of the measured items.
    ASSERT_EQ(table.glyphs.size(), set.Items.size());
    for (std::size_t i = 0; i < set.Items.size(); ++i) {
        const fc::DecodedGlyph& g = table.glyphs[i];
        SCOPED_TRACE("glyph $" + fc::Hex2(set.Items[i].Code));
        EXPECT_EQ(g.code, set.Items[i].Code);
        EXPECT_EQ(g.width, set.Items[i].Width);
        EXPECT_EQ(g.pixels, drawn[i]);
    }
}

// Nine fonts by eight option sets make 72 tests. The three rows with a font file, 24 tests, run on
// any build; the others need a font list. The range of "Tall" leaves out 73 and 77, so its table
// has gaps and the position of a glyph does not give its code.
const FontCase kFontCases[] = {
    {"Fixture", "", "fixture.bdf", "9", "Regular", "32 - 126"},
    {"FixtureHigh", "", "fixture.bdf", "9", "Bold", "32 - 255"},
    {"Tall", "", "tall.bdf", "36", "Regular", "32 - 72, 74 - 76, 78 - 90"},
    {"DejaVuSans12", "DejaVu Sans", "", "12", "Regular", "32 - 126"},
    {"DejaVuMonoBold10", "DejaVu Sans Mono", "", "10", "Bold", "32 - 255"},
    {"DejaVuSerifBoldItalic20", "DejaVu Serif", "", "20", "Bold Italic", "48 - 57, 65 - 90"},
    {"LiberationSans8", "Liberation Sans", "", "8", "Regular", "32 - 255"},
    {"LiberationSerifItalic14", "Liberation Serif", "", "14", "Italic", "32 - 126"},
    {"LiberationMono26", "Liberation Mono", "", "26", "Regular", "33 - 126"},
};

// Counts through the three switches with the last one changing fastest, starting at Code, columns,
// proportional. Every combination occurs once.
std::vector<OptionCase> AllOptions()
{
    std::vector<OptionCase> all;
    for (bool cdata : {false, true})
        for (bool rows : {false, true})
            for (bool fixed : {false, true}) all.push_back({cdata, rows, fixed});
    return all;
}

// Combine pairs each font with each option set, and the last argument names the pair, for example
// "Fixture_CodeColumnsProportional".
INSTANTIATE_TEST_SUITE_P(FontsAndOptions, RoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kFontCases), ::testing::ValuesIn(AllOptions())),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).label) + "_" +
                                    OptionLabel(std::get<1>(info.param));
                         });

// ---- damaged files ----

// The fixture's space, "!" and "A" as a Code table in column scan (height 8).
const std::string kColumns = "$ifndef _FcFixture_9_inc_\r\n"  // 1
                             "$define _FcFixture_9_inc_\r\n"  // 2
                             "\r\n"  // 3
                             "Dim FcFixture_9 As Code = $08,$01,_ ' Font Height, Amount of bytes per Y\r\n"  // 4
                             "  $06,$00,_ ' 1\r\n"  // 5
                             "  $09,$00,_ ' 2\r\n"  // 6
                             "  $0C,$00,_ ' 3\r\n"  // 7
                             "'\r\n' Code for space\r\n'\r\n"  // 8-10
                             "  $02,$00,$00,_\r\n"  // 11
                             "'\r\n' Code for !\r\n'\r\n"  // 12-14
                             "  $02,$FF,$00,_\r\n"  // 15
                             "'\r\n' Code for A\r\n'\r\n"  // 16-18
                             "  $06,$FC,$12,$12,$12,$FC,$00\r\n"  // 19
                             "\r\n"  // 20
                             "$endif  ' _FcFixture_9_inc_\r\n"  // 21
                             "\r\n";

// "!" and "_" in column scan at height 10: two bytes a column, the second partial.
const std::string kTwoBands = "$ifndef _FcFixture_9_inc_\r\n"
                              "$define _FcFixture_9_inc_\r\n"
                              "\r\n"
                              "Dim FcFixture_9 As Code = $0A,$02,_ ' Font Height, Amount of bytes per Y\r\n"
                              "  $04,$00,_ ' 1\r\n"
                              "  $09,$00,_ ' 2\r\n"
                              "'\r\n' Code for !\r\n'\r\n"
                              "  $02,$FF,$00,$00,$00,_\r\n"  // 10
                              "'\r\n' Code for _\r\n'\r\n"
                              "  $06,$00,$02,$00,$02,$00,$02,$00,$02,$00,$02,$00,$00\r\n"
                              "\r\n"
                              "$endif  ' _FcFixture_9_inc_\r\n"
                              "\r\n";

// "!" and "A" as a Cdata table in row scan (maximum width 5).
const std::string kRows = "$ifndef _FcFixture_9_inc_\r\n"  // 1
                          "$define _FcFixture_9_inc_\r\n"  // 2
                          "\r\n"  // 3
                          "    Goto Over__FcFixture_9\r\n"  // 4
                          "FcFixture_9: Cdata $08,$05,_ ' Font Height, Font Maximum Width\r\n"  // 5
                          "  $04,$00,_ ' 1\r\n"  // 6
                          "  $0D,$00,_ ' 2\r\n"  // 7
                          "'\r\n' Code for !\r\n'\r\n"  // 8-10
                          "  $02,$80,$80,$80,$80,$80,$80,$80,$80,_\r\n"  // 11
                          "'\r\n' Code for A\r\n'\r\n"  // 12-14
                          "  $06,$00,$70,$88,$88,$F8,$88,$88,$88\r\n"  // 15
                          "\r\n"  // 16
                          "Over__FcFixture_9:\r\n"  // 17
                          "$endif  ' _FcFixture_9_inc_\r\n"  // 18
                          "\r\n";

// One replacement of the first place where "from" occurs. The text must be long enough to hit the
// intended line: "Over__FcFixture_9:" with its colon finds the label and passes over the Goto,
// which has none.
struct Edit {
    std::string from, to;
};

// One row of the damage suite: a valid table, the edits that spoil it and the error they must lead
// to.
struct Damage {
    const char* label;
    // A pointer to the shared constant; Apply works on a copy, so no row can spoil the table for
    // another.
    const std::string* base;
    // A row that changes the length of a glyph also corrects the index, so that only the intended
    // rule is broken. With one byte dropped from "!", which starts at 9, "A" starts at 11 instead
    // of 12, so its entry changes from $0C to $0B.
    std::vector<Edit> edits;
    // Counted in the text after the edits. With the Goto line removed, the Cdata line moves from 5
    // to 4, and the missing Goto is expected at 4.
    int line;  // of the error
    std::string message;  // part of its message
    // When false, further errors are allowed because the damage can lead to others; the expected
    // one must still be among them. Warnings are left out of the count either way.
    bool alone;  // the only error
};

// Makes the edits in order on its own copy, each one searching the text the earlier ones left.
std::string Apply(std::string text, const std::vector<Edit>& edits)
{
    for (const Edit& e : edits) {
        const auto at = text.find(e.from);
        // An edit that finds nothing would leave the text undamaged and the test would check the
        // wrong thing. The exception makes it fail with the missing piece named.
        if (at == std::string::npos) throw std::runtime_error("edit not found: " + e.from);
        text.replace(at, e.from.size(), e.to);
    }
    return text;
}

// Each element brings its own leading comma, so the result can be put straight after a width byte.
// "$34" + Zeros(52) is a glyph of width 52 with one empty byte for each column at height 8.
std::string Zeros(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += ",$00";
    return s;
}

class Damaged : public ::testing::TestWithParam<Damage> {};

// Needs one error that has both the expected line and the expected piece of message. The right
// message at another line, or another message at the right line, is not enough.
TEST_P(Damaged, GivesItsMessageAtItsLine)
{
    const Damage& d = GetParam();
    const fc::DecodedTable table = fc::ReadIncludeFile(Apply(*d.base, d.edits));
    std::vector<fc::ReadProblem> errors;
    for (const auto& p : table.problems)
        if (p.kind == fc::ReadProblem::Kind::Error) errors.push_back(p);
    std::ostringstream all;
    // Collects warnings too, so that a failed test shows everything the reader said and not just
    // the errors.
    for (const auto& p : table.problems) all << p.line << ": " << p.message << "\n";
    EXPECT_FALSE(table.Valid());
    const bool found = std::any_of(errors.begin(), errors.end(), [&](const fc::ReadProblem& p) {
        return p.line == d.line && p.message.find(d.message) != std::string::npos;
    });
    EXPECT_TRUE(found) << "expected line " << d.line << ": " << d.message << "\ngot:\n" << all.str();
    if (d.alone) {
        EXPECT_EQ(errors.size(), 1u) << all.str();
    }
}

// The numbers in the messages follow from the edited bytes. Offsets have their low byte first, so
// $0C,$01 is 12 + 256 = 268. The maximum width leaves out a glyph's last blank column: "A" is 6
// wide and fits a maximum of 5, but not 4. For the same reason a glyph may be 51 wide in a cell of
// 50, as long as column 50 has no ink; the row with $33 and a last byte of $01 puts ink there.
const Damage kDamages[] = {
    {"DefineNamesAnotherGuard",
     &kColumns,
     {{"$define _FcFixture_9_inc_", "$define _Other_inc_"}},
     2,
     "$define names '_Other_inc_' but $ifndef names '_FcFixture_9_inc_'",
     true},
    {"NoIfndef", &kColumns, {{"$ifndef _FcFixture_9_inc_\r\n", ""}}, 1, "no $ifndef line before $define", true},
    {"FooterClosesAnotherGuard",
     &kColumns,
     {{"$endif  ' _FcFixture_9_inc_", "$endif  ' _Other_inc_"}},
     21,
     "the $endif line closes '_Other_inc_' but the guard is '_FcFixture_9_inc_'",
     true},
    {"NoFooter", &kColumns, {{"$endif  ' _FcFixture_9_inc_\r\n", ""}}, 21, "no $endif closes the guard", true},
    {"HeightZero", &kColumns, {{"$08,$01,_", "$00,$01,_"}}, 4, "the height 0 is outside 1 to 50", false},
    {"HeightOverCell", &kColumns, {{"$08,$01,_", "$33,$07,_"}}, 4, "the height 51 is outside 1 to 50", false},
    {"BytesPerColumnDisagree",
     &kColumns,
     {{"$08,$01,_", "$08,$02,_"}},
     4,
     "the second header byte is 2; a height of 8 needs 1 byte per column",
     true},
    {"MaximumWidthBelowInk",
     &kRows,
     {{"$08,$05,_", "$08,$04,_"}},
     15,
     "glyph $41 is 6 pixels wide, more than the maximum width 4",
     false},
    {"MaximumWidthOverCell", &kRows, {{"$08,$05,_", "$08,$33,_"}}, 5, "the maximum width 51 is outside 1 to 50", true},
    {"IndexEntryMissing", &kColumns, {{"  $0C,$00,_ ' 3\r\n", ""}}, 5, "the index has 2 entries for 3 glyphs", true},
    {"IndexOddBytes",
     &kColumns,
     {{"  $0C,$00,_ ' 3", "  $0C,_ ' 3"}},
     5,
     "the index has an odd number of bytes (5)",
     true},
    {"FirstOffsetNotTwiceTheCount",
     &kColumns,
     {{"$06,$00,_ ' 1", "$07,$00,_ ' 1"}},
     5,
     "index entry 1 (glyph $20) holds the offset 7; the first glyph starts at twice the glyph count, 6",
     true},
    {"OffsetNotTheRunningSum",
     &kColumns,
     {{"$0C,$00,_ ' 3", "$0C,$01,_ ' 3"}},
     7,
     "index entry 3 (glyph $41) holds the offset 268; the glyphs before it end at 12",
     true},
    {"GlyphShortOfElements",
     &kColumns,
     {{"$02,$FF,$00,_", "$02,$FF,_"}, {"$0C,$00,_ ' 3", "$0B,$00,_ ' 3"}},
     15,
     "glyph $21 has 2 elements; width 2 and height 8 need 3",
     true},
    {"RowGlyphWithExtraElement",
     &kRows,
     {{"$88,$88,$88\r\n", "$88,$88,$88,$00\r\n"}},
     15,
     "glyph $41 has 10 elements; width 6 and height 8 need 9",
     true},
    {"GlyphWithoutData",
     &kColumns,
     {{"  $02,$FF,$00,_\r\n", ""}, {"$0C,$00,_ ' 3", "$09,$00,_ ' 3"}},
     13,
     "glyph $21 has no data",
     true},
    {"ElementNotHex",
     &kColumns,
     {{"$02,$FF,$00,_", "$02,$FF,$0G,_"}},
     15,
     "'$0G' is not a one-byte hexadecimal element ($00 to $FF)",
     true},
    {"ElementOverAByte",
     &kColumns,
     {{"$02,$FF,$00,_", "$02,$FF,$100,_"}},
     15,
     "'$100' is not a one-byte hexadecimal element",
     true},
    {"ElementDecimal",
     &kColumns,
     {{"$02,$FF,$00,_", "$02,255,$00,_"}},
     15,
     "'255' is not a one-byte hexadecimal",
     true},
    {"MissingComma", &kColumns, {{"$02,$FF,$00,_", "$02,$FF $00,_"}}, 15, "missing comma before '$00'", true},
    {"EmptyElement", &kColumns, {{"$02,$FF,$00,_", "$02,$FF,,$00,_"}}, 15, "empty element", true},
    {"WidthZero",
     &kColumns,
     {{"$02,$00,$00,_", "$00,_"}, {"$09,$00,_ ' 2", "$07,$00,_ ' 2"}, {"$0C,$00,_ ' 3", "$0A,$00,_ ' 3"}},
     11,
     "glyph $20 has the width 0",
     true},
    {"WiderThanTheCell",
     &kColumns,
     {{"$06,$FC,$12,$12,$12,$FC,$00", "$34" + Zeros(52)}},
     19,
     "glyph $41 is 52 pixels wide; a proportional glyph is at most 51",
     true},
    {"InkOutsideTheCell",
     &kColumns,
     {{"$06,$FC,$12,$12,$12,$FC,$00", "$33" + Zeros(50) + ",$01"}},
     19,
     "glyph $41 has ink in column 50, outside the 50-pixel cell",
     true},
    {"ColumnPaddingBits",
     &kTwoBands,
     {{"$02,$FF,$00,$00,$00,_", "$02,$FF,$04,$00,$00,_"}},
     10,
     "glyph $21: column 0 has bits set below the table's height of 10",
     true},
    {"RowPaddingBits",
     &kRows,
     {{"$06,$00,$70,$88", "$06,$00,$70,$89"}},
     15,
     "glyph $41: row 2 has bits set beyond the glyph's width of 6",
     true},
    {"ContinuationMissing", &kColumns, {{"$02,$00,$00,_", "$02,$00,$00"}}, 15, "table data outside the table", false},
    {"ContinuationAfterLastGlyph",
     &kColumns,
     {{"$FC,$00\r\n", "$FC,$00,_\r\n"}},
     19,
     "the table's last line ends with the continuation '_', but line 21 holds no table data",
     true},
    {"TrailingComma", &kColumns, {{"$FC,$00\r\n", "$FC,$00,\r\n"}}, 19, "the table ends with a comma", true},
    {"NoTable", &kColumns, {{"Dim FcFixture_9 As Code =", "Dimm FcFixture_9 As Code ="}}, 4, "unexpected line", false},
    {"StrayLine", &kColumns, {{"\r\n$endif", "\r\nPrint 1\r\n$endif"}}, 21, "unexpected line: 'Print 1'", true},
    {"CdataWithoutGoto",
     &kRows,
     {{"    Goto Over__FcFixture_9\r\n", ""}},
     4,
     "no 'Goto Over__FcFixture_9' line before the Cdata table",
     true},
    {"GotoNotOverTheGuard",
     &kRows,
     {{"Goto Over__FcFixture_9", "Goto Over_X"}, {"Over__FcFixture_9:", "Over_X:"}},
     4,
     "'Goto Over_X' does not match the guard; expected 'Goto Over__FcFixture_9'",
     true},
    {"LabelNotTheGotoTarget",
     &kRows,
     {{"Over__FcFixture_9:", "Over_X:"}},
     17,
     "label 'Over_X:' is not the Goto's target 'Over__FcFixture_9'",
     true},
    {"CdataWithoutLabel",
     &kRows,
     {{"Over__FcFixture_9:\r\n", ""}},
     17,
     "no label 'Over__FcFixture_9:' after the Cdata table",
     true},
};

INSTANTIATE_TEST_SUITE_P(OneRuleBroken, Damaged, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.label); });

// Checks the three base tables themselves. The damage tests mean something only if these give no
// problem before they are edited.
TEST(Reader, ReadsTheExampleTablesWithoutAProblem)
{
    for (const std::string* text : {&kColumns, &kTwoBands, &kRows}) {
        const fc::DecodedTable t = fc::ReadIncludeFile(*text);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(t.problems.empty()) << t.problems.front().line << ": " << t.problems.front().message;
    }
    const fc::DecodedTable rows = fc::ReadIncludeFile(kRows);
    // The bytes include header and index: 2 for the header, 4 for two index entries and 9 for each
    // glyph, one width byte and eight rows, give 24.
    EXPECT_EQ(fc::Summary(rows), "2 glyphs, codes 33, 65, height 8, row scan, Cdata table, 24 bytes");
    EXPECT_EQ(rows.guard, "_FcFixture_9_inc_");
    EXPECT_EQ(rows.name, "FcFixture_9");
    // "A": $70 is columns 1-3 of row 1, $F8 columns 0-4 of row 4.
    const fc::DecodedGlyph& a = rows.glyphs[1];
    // The width counts the blank column on the right, so column 5 exists and must be without ink
    // in row 4, where columns 0 to 4 are set.
    EXPECT_EQ(a.width, 6);
    EXPECT_FALSE(a.Ink(0, 1));
    EXPECT_TRUE(a.Ink(1, 1) && a.Ink(3, 1));
    EXPECT_FALSE(a.Ink(4, 1));
    for (int x = 0; x < 5; ++x) EXPECT_TRUE(a.Ink(x, 4));
    EXPECT_FALSE(a.Ink(5, 4));
    // "_" of the two-band table: row 9 is bit 1 of each column's second byte.
    const fc::DecodedTable two = fc::ReadIncludeFile(kTwoBands);
    EXPECT_EQ(fc::Summary(two), "2 glyphs, codes 33, 95, height 10, column scan, Code table, 24 bytes");
    for (int x = 0; x < 5; ++x) EXPECT_TRUE(two.glyphs[1].Ink(x, 9));
    // Row 8 is bit 0 of the second byte, which is clear in $02. Together with row 9 this shows
    // that the lowest bit is the topmost row of the band.
    EXPECT_FALSE(two.glyphs[1].Ink(0, 8));
}

// Reads the same table in two layouts and compares the glyphs. The wrapped "!" ends one line with
// $ff and no comma and gives the comma at the start of a later line, and its last element $0 has
// one digit; both must be accepted.
TEST(Reader, AcceptsHandWrappingBlanksLowerCaseAndLfWithAWarning)
{
    // The column table again, as another editor might leave it: LF ends,
    // lower-case hex, the index on one line, data wrapped anywhere (a comma
    // opening a line, comments between continued lines), blanks everywhere.
    const std::string text = "$ifndef _FcFixture_9_inc_\n"
                             "$define   _FcFixture_9_inc_\n"
                             "\n\n"
                             "Dim  FcFixture_9  As  Code =  $08 , $01 ,_ ' Font Height, Amount of bytes per Y\n"
                             "  $06,$00 , $09,$00,$0c,$00,_\n"
                             "'\n' Code for space\n'\n"
                             "  $02,$00,$00,_\n"
                             "'\n' Code for !\n'\n"
                             "\t$02,$ff_\n"
                             "  ' wrapped by hand\n"
                             "  ,$0,_\n"
                             "'\n' Code for A\n'\n"
                             "  $06,$fc,$12,_\n"
                             "  $12,$12,$fc,$00   \n"
                             "\n"
                             "$endif  ' _FcFixture_9_inc_\n";
    const fc::DecodedTable edited = fc::ReadIncludeFile(text);
    const fc::DecodedTable original = fc::ReadIncludeFile(kColumns);
    ASSERT_EQ(edited.problems.size(), 1u) << edited.problems.front().message;
    EXPECT_EQ(edited.problems[0].kind, fc::ReadProblem::Kind::Warning);
    EXPECT_EQ(edited.problems[0].line, 1);
    EXPECT_NE(edited.problems[0].message.find("LF"), std::string::npos);
    EXPECT_TRUE(edited.Valid());
    ASSERT_EQ(edited.glyphs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(edited.glyphs[i].code, original.glyphs[i].code);
        EXPECT_EQ(edited.glyphs[i].pixels, original.glyphs[i].pixels);
    }
    // Codes that follow each other are joined, so 32 and 33 appear as "32-33". The 21 bytes are 2
    // of header, 6 of index and 3 + 3 + 7 of glyph data, the same as before the layout changed.
    EXPECT_EQ(fc::Summary(edited), "3 glyphs, codes 32-33, 65, height 8, column scan, Code table, 21 bytes");
}

// With no comment to mark where a glyph starts, the width byte has to tell. At height 8 a width of
// 2 takes 1 + 2 bytes, so the glyphs start at 6, 9 and 12, as the index says.
TEST(Reader, WithoutGlyphCommentsWalksTheWidthsAndWarns)
{
    std::string text = kColumns;
    // Only the lines with a name go; the bare ' lines around them stay and must not be taken for
    // glyph names.
    for (const char* name : {"' Code for space\r\n", "' Code for !\r\n", "' Code for A\r\n"})
        text.erase(text.find(name), std::string(name).size());
    const fc::DecodedTable t = fc::ReadIncludeFile(text);
    EXPECT_TRUE(t.Valid());
    ASSERT_EQ(t.glyphs.size(), 3u);
    // Stands for an unknown code. The table stays valid, because the pixels can be decoded without
    // it.
    EXPECT_EQ(t.glyphs[2].code, -1);
    EXPECT_EQ(t.glyphs[2].pixels, fc::ReadIncludeFile(kColumns).glyphs[2].pixels);
    EXPECT_EQ(fc::Summary(t), "3 glyphs, codes unknown, height 8, column scan, Code table, 21 bytes");
}

// Cuts the text at every length from nothing to the whole, so the reader meets an end inside each
// kind of line. An exception would fail the test.
TEST(Reader, NeverThrowsOnFragments)
{
    // Every prefix of a valid file: problems, never a crash or an exception.
    for (std::size_t n = 0; n <= kRows.size(); ++n) {
        const fc::DecodedTable t = fc::ReadIncludeFile(std::string_view(kRows).substr(0, n));
        // The $endif line and the empty line after it take 31 characters, so every prefix shorter
        // than size - 30 has no part of the footer and must be invalid. Longer ones hold some of
        // the footer and are only read, without judging the result.
        if (n < kRows.size() - 30) {
            EXPECT_FALSE(t.Valid()) << n;
        }
    }
}

// ---- hostile text ----

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

const std::string kHead =
    "$ifndef _X_inc_\r\n$define _X_inc_\r\n\r\nDim X As Code = $32,$07,_ ' Font Height, Amount of bytes per Y\r\n";
// Its $FF ends the continued lines with an element that has no "_" after it. That element counts:
// 800,000 zero elements and this one make the 800001 glyphs named in a message below.
const std::string kFoot = "  $FF\r\n\r\n$endif  ' _X_inc_\r\n";

// Texts made here (the large ones are never stored), each with the bound it
// must keep: problems kept and counted, glyphs decoded (no more than the data
// a 16-bit index reaches can hold, 65536 of a byte each), and one problem
// that names the cause.
struct Hostile {
    const char* label;
    // A function and not a string, so the text exists only while its test runs.
    std::function<std::string()> text;
    std::size_t kept;  // problems kept
    // Problems beyond the limit are still counted, so kept and more together give the full number
    // found.
    std::size_t more;  // problems only counted
    std::size_t glyphs;  // glyphs decoded
    int line;  // of the problem that names the cause
    std::string message;
};

class HostileText : public ::testing::TestWithParam<Hostile> {};

// Checks exact counts, so that a bound which grows is noticed even if the reader still finishes.
// It then looks for the problem that names the cause among those kept.
TEST_P(HostileText, KeepsItsBound)
{
    const Hostile& c = GetParam();
    const fc::DecodedTable t = fc::ReadIncludeFile(c.text());
    EXPECT_FALSE(t.Valid());
    EXPECT_EQ(t.problems.size(), c.kept);
    EXPECT_EQ(t.moreProblems, c.more);
    EXPECT_EQ(t.glyphs.size(), c.glyphs);
    // The order must hold even when many problems were dropped, since the ones kept are shown by
    // line.
    EXPECT_TRUE(std::is_sorted(t.problems.begin(), t.problems.end(),
                               [](const fc::ReadProblem& a, const fc::ReadProblem& b) { return a.line < b.line; }));
    // Eight pixels a byte of the data a 16-bit index reaches, and one more glyph of the largest.
    std::size_t pixels = 0;
    // Each pixel takes one element, so this sum stands for the memory the decoded glyphs claim.
    for (const auto& g : t.glyphs) pixels += g.pixels.size();
    EXPECT_LE(pixels, 8u * (65535 + 1786));
    std::ostringstream all;
    for (const auto& p : t.problems) all << p.line << ": " << p.message << "\n";
    // The list can hold a hundred problems, so a failure prints no more than its first 3000
    // characters.
    EXPECT_TRUE(std::any_of(
        t.problems.begin(), t.problems.end(),
        [&](const fc::ReadProblem& p) { return p.line == c.line && p.message.find(c.message) != std::string::npos; }))
        << "expected line " << c.line << ": " << c.message << "\ngot:\n"
        << all.str().substr(0, 3000);
}

// Every text but the last is below 4194304 bytes, so it is really read and not refused for its
// size. In the first, width 255 at 7 bytes a column claims 1 + 255 x 7 = 1786 bytes. After 36
// glyphs that is 64296, still within 16 bits, so a 37th is decoded and the sum is 66082. The 38th
// is refused at its data line, 4 + 2 x 38 = 80, and 99962 remain after it.
const Hostile kHostile[] = {
    // 2.3 MB: 100,000 glyphs of one element claim 255 x 50 pixels apiece.
    {"GlyphsClaimingTheWholeCell", [] { return kHead + Repeat("' Code for A\r\n  $FF,_\r\n", 100000) + kFoot; }, 39, 0,
     37, 80,
     "glyph $41 and the 99962 after it are not decoded: the glyphs before it take 66082 bytes, more than a 16-bit "
     "index reaches"},
    // 250,000 names of glyphs without data.
    {"GlyphsWithoutData", [] { return kHead + Repeat("' Code for A\r\n", 250000) + kFoot; }, 100, 65438, 65536, 4,
     "the index has 0 entries for 250000 glyphs"},
    // 800,000 elements, each a glyph of width 0 when no comment names the glyphs.
    {"ElementsOfWidthZero", [] { return kHead + Repeat("$00,$00,$00,$00,$00,$00,$00,$00,_\r\n", 100000) + kFoot; }, 100,
     65439, 65536, 4, "the index has 0 entries for 800001 glyphs"},
    // Four million empty lines.
    {"EmptyLines", [] { return std::string(4'000'000, '\n'); }, 2, 0, 0, 1, "no font table"},
    // One line of 900,000 elements is read to its first 16,384 characters: 4,092 elements.
    {"ALongLine", [] { return "Dim X As Code = $08,$01," + Repeat("$00,", 900'000) + "$00\r\n"; }, 100, 3997, 4090, 1,
     "the line is 3600027 characters long; only its first 16384 are read"},
    {"MoreThanTheLimit", [] { return std::string(fc::kMaxIncludeFileBytes + 1, ' '); }, 1, 0, 0, 1,
     "the text is 4194305 bytes long, more than the 4194304 (4 MB) an include file may hold; it is not read"},
};

INSTANTIATE_TEST_SUITE_P(Texts, HostileText, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.label); });

// The problems kept are the first by line, whenever they were found: the
// height is found wrong only after 200 stray lines below the table.
TEST(Reader, KeepsTheFirstProblemsByLine)
{
    std::string text = Apply(kColumns, {{"$08,$01,_", "$00,$01,_"}});
    for (int i = 0; i < 200; ++i) text += "Print " + std::to_string(i) + "\r\n";  // lines 23 to 222
    const fc::DecodedTable t = fc::ReadIncludeFile(text);
    ASSERT_EQ(t.problems.size(), fc::kMaxReadProblems);
    // The height and 200 stray lines make 201 problems; 100 are kept and 101 only counted.
    EXPECT_EQ(t.moreProblems, 101u);
    EXPECT_FALSE(t.Valid());
    EXPECT_EQ(t.problems[0].line, 4);
    EXPECT_EQ(t.problems[0].message, "the height 0 is outside 1 to 50");
    for (std::size_t i = 1; i < t.problems.size(); ++i) {
        EXPECT_EQ(t.problems[i].line, static_cast<int>(22 + i));
        EXPECT_EQ(t.problems[i].message, "unexpected line: 'Print " + std::to_string(i - 1) + "'");
    }
}

// A line that breaks the table's continued lines leaves everything after
// it outside the table and the index and glyphs cut short: that line comes
// first, saying how many problems follow from it; the problems stay kept by
// line, and problems of their own (the height) are not counted as following.
TEST(Reader, PutsTheFirstCauseFirst)
{
    // A damaged table with the line that should be named as the cause of the rest, if there is
    // one.
    struct Case {
        const char* label;
        std::string text;
        int causeLine;  // 0: no problem causes others
        std::string cause;  // the start of its message
        // Such a problem has a reason of its own and must be left out of the number said to
        // follow.
        bool ownProblem;  // one problem that does not follow from it
    };
    const Case cases[] = {
        {"a stray line in the index", Apply(kColumns, {{"  $09,$00,_ ' 2\r\n", "  hello\r\n  $09,$00,_ ' 2\r\n"}}), 6,
         "unexpected line: 'hello'", false},
        {"a stray line in a glyph", Apply(kColumns, {{"  $02,$FF,$00,_\r\n", "  $02,$FF,_\r\nPrint\r\n  $00,_\r\n"}}),
         16, "unexpected line: 'Print'", false},
        {"and a height of its own",
         Apply(kColumns, {{"$08,$01,_", "$00,$01,_"}, {"  $09,$00,_ ' 2\r\n", "  x\r\n  $09,$00,_ ' 2\r\n"}}), 6,
         "unexpected line: 'x'", true},
        {"the _ of the last glyph before $endif: nothing follows", Apply(kColumns, {{"$FC,$00\r\n", "$FC,$00,_\r\n"}}),
         0, "", false},
        {"a stray line after the table: nothing follows", Apply(kColumns, {{"\r\n$endif", "\r\nPrint 1\r\n$endif"}}), 0,
         "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fc::DecodedTable t = fc::ReadIncludeFile(c.text);
        ASSERT_FALSE(t.Valid());
        // Naming a cause must not reorder the table's own list; only ReadingOrder puts it first.
        EXPECT_TRUE(std::is_sorted(t.problems.begin(), t.problems.end(),
                                   [](const fc::ReadProblem& a, const fc::ReadProblem& b) { return a.line < b.line; }));
        const std::vector<fc::ReadProblem> order = fc::ReadingOrder(t);
        ASSERT_EQ(order.size(), t.problems.size());
        if (c.causeLine == 0) {
            // Without a cause the reading order is simply the order by line, and the checks below,
            // which need a cause, are passed over.
            EXPECT_EQ(t.cause, -1);
            EXPECT_EQ(order, t.problems);
            continue;
        }
        ASSERT_GE(t.cause, 0);
        // Problems that were only counted belong to the total as well, as the message speaks of
        // all that follow and not just of those kept.
        const std::size_t all = t.problems.size() + t.moreProblems;
        const std::size_t followers = all - 1 - (c.ownProblem ? 1 : 0);
        EXPECT_EQ(t.followers, followers);
        EXPECT_EQ(order.front().line, c.causeLine);
        // The number is added to the cause's own message, with the wording for one or for several:
        // "(and 1 problem that follows from it)" against "(and 2 problems that follow from it)".
        EXPECT_EQ(order.front().message, c.cause + " (and " + std::to_string(followers) + " problem" +
                                             (followers == 1 ? "" : "s") +
                                             (followers == 1 ? " that follows" : " that follow") + " from it)");
        // The others after it, by line, none lost.
        std::vector<fc::ReadProblem> rest(order.begin() + 1, order.end());
        EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end(),
                                   [](const fc::ReadProblem& a, const fc::ReadProblem& b) { return a.line < b.line; }));
        // Among the others only the height may be marked as not following. This ties the mark on
        // each problem to the number given in the message.
        EXPECT_EQ(std::count_if(rest.begin(), rest.end(), [](const fc::ReadProblem& p) { return !p.follows; }),
                  c.ownProblem ? 1 : 0);
    }
}

// Text of another kind: a byte order mark is one problem and the rest is
// read; lines ended by CR alone are one problem and nothing else.
TEST(Reader, SaysWhatKindOfTextItIs)
{
    const fc::DecodedTable bom = fc::ReadIncludeFile("\xEF\xBB\xBF" + kColumns);
    ASSERT_EQ(bom.problems.size(), 1u);
    EXPECT_EQ(bom.problems[0].line, 1);
    EXPECT_EQ(bom.problems[0].message, "UTF-8 byte order mark at the start: the file must be 8-bit text");
    // The mark is passed over and the table after it decoded, so a file saved with one still shows
    // its glyphs.
    ASSERT_EQ(bom.glyphs.size(), 3u);
    EXPECT_EQ(bom.glyphs[2].pixels, fc::ReadIncludeFile(kColumns).glyphs[2].pixels);

    std::string crOnly = kColumns;
    // Takes out each LF and leaves the CR, so the reader sees line ends of one kind only.
    crOnly.erase(std::remove(crOnly.begin(), crOnly.end(), '\n'), crOnly.end());
    std::string utf16 = "\xFF\xFE";
    // Adds a zero byte after each character, which is UTF-16 with the low byte first for this
    // ASCII text. The braces matter: they make a string of these two characters, where parentheses
    // would take the first as a length.
    for (char ch : kColumns) utf16 += std::string{ch, '\0'};
    // The pairs hold the messages as const char*, so both have one type although the texts differ
    // in length.
    for (const auto& [text, message] :
         {std::pair{crOnly, "lines end with CR alone: the file's lines must end with CR LF"},
          std::pair{utf16, "UTF-16 byte order mark at the start: the file must be 8-bit text"}}) {
        const fc::DecodedTable t = fc::ReadIncludeFile(text);
        // One problem for the whole text, not one for each line that cannot be understood, and no
        // glyph is guessed from it.
        ASSERT_EQ(t.problems.size(), 1u) << message;
        EXPECT_EQ(t.problems[0].line, 1);
        EXPECT_EQ(t.problems[0].message, message);
        EXPECT_TRUE(t.glyphs.empty());
    }
}

}  // namespace
