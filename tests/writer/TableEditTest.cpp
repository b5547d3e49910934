// Editing glyphs in a table's own text: random edits keep the text a sound
// table holding exactly the pixels edited, an edit undone gives the text
// back byte for byte, the golden files open and save unchanged, and the
// summary counts the bytes the compiler stores.
#include "writer/TableEdit.h"

#include "../support/Conversions.h"
#include "writer/Reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string kFonts = FC_TEST_FONTS;
const std::string kGolden = FC_CLI_GOLDEN;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fc::GlyphPixels> PixelsOf(const fc::DecodedTable& table)
{
    std::vector<fc::GlyphPixels> all;
    for (const fc::DecodedGlyph& g : table.glyphs) all.push_back(fc::GlyphPixels::Of(g));
    return all;
}

std::vector<fc::test::TableCase> Tables()
{
    using fc::Scan;
    using fc::TableForm;
    using fc::test::With;
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return {
        {"fixture columns", fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32 - 126")},
        {"fixture rows cdata", fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32 - 126", "Bold",
                                                      With(TableForm::Cdata, Scan::Rows, false))},
        {"DejaVu 8 columns", fc::test::FileSettings(dejavu, "8", "48 - 57, 65 - 70")},
        {"DejaVu 14 rows",
         fc::test::FileSettings(dejavu, "14", "65 - 75", "Italic", With(TableForm::Code, Scan::Rows, false))},
        {"DejaVu 10 fixed",
         fc::test::FileSettings(dejavu, "10", "48 - 57", "Regular", With(TableForm::Code, Scan::Columns, true))},
    };
}

// One random edit of a glyph's pixels, as the editor offers them.
fc::GlyphPixels RandomEdit(std::mt19937& random, const fc::DecodedTable& table, const std::vector<fc::GlyphPixels>& all,
                           std::size_t index)
{
    const fc::GlyphPixels& g = all[index];
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(1, n))); };
    fc::GlyphPixels out = g;
    switch (pick(7)) {
    case 0: {  // a click toggles
        const int x = pick(g.width), y = pick(g.height);
        out.Set(x, y, !g.Ink(x, y));
        break;
    }
    case 1: {  // a drag paints with the first pixel's new state
        const bool ink = !g.Ink(0, 0);
        for (int k = 0, n = 1 + pick(6); k < n; ++k) out.Set(pick(g.width), pick(g.height), ink);
        break;
    }
    case 2: {  // a column more or less
        const int width = g.width + (pick(2) ? 1 : -1);
        if (width >= fc::MinGlyphWidth(table) && width <= fc::MaxGlyphWidth(table)) out = fc::WithWidth(g, width);
        break;
    }
    case 3: {
        static constexpr int kMoves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const auto& move = kMoves[pick(4)];
        out = fc::Shifted(g, move[0], move[1]);
        break;
    }
    case 4: out = fc::Cleared(g); break;
    default: {  // another glyph pasted onto this one
        const fc::GlyphPixels& source = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
        out = fc::Pasted(source, g, !table.fixedWidth);
        if (out.width > fc::MaxGlyphWidth(table)) out = fc::WithWidth(out, fc::MaxGlyphWidth(table));
        break;
    }
    }
    return out;
}

TEST(TableEdit, RandomEditsKeepASoundTableAndUndoGivesTheTextBack)
{
    for (const fc::test::TableCase& c : Tables()) {
        SCOPED_TRACE(c.label);
        const std::string original = fc::test::ConvertText(c.typed);
        std::mt19937 random(1234);
        std::vector<std::string> texts{original};
        fc::DecodedTable table = fc::ReadIncludeFile(original);
        ASSERT_EQ(fc::EditRefusal(table), "");
        std::vector<fc::GlyphPixels> expected = PixelsOf(table);
        struct Step {
            std::size_t index;
            fc::GlyphPixels before;
        };
        std::vector<Step> steps;
        for (int step = 0; step < 60; ++step) {
            const std::size_t index = random() % expected.size();
            const fc::GlyphPixels edited = RandomEdit(random, table, expected, index);
            const std::string text = fc::RewriteGlyph(texts.back(), table, index, edited);
            steps.push_back({index, expected[index]});
            expected[index] = edited;
            table = fc::ReadIncludeFile(text);
            ASSERT_TRUE(table.Valid()) << "step " << step << ": "
                                       << (table.problems.empty() ? "" : table.problems.front().message);
            ASSERT_EQ(PixelsOf(table), expected) << "step " << step;
            texts.push_back(text);
        }
        // Each step undone (the glyph's old pixels written back) gives the
        // text before it, byte for byte, down to the converted text.
        for (std::size_t k = steps.size(); k-- > 0;) {
            const fc::DecodedTable now = fc::ReadIncludeFile(texts[k + 1]);
            ASSERT_EQ(fc::RewriteGlyph(texts[k + 1], now, steps[k].index, steps[k].before), texts[k]) << "undo " << k;
        }
    }
}

TEST(TableEdit, GoldenFilesOpenAndSaveUnchanged)
{
    for (const char* name : {"code-columns-proportional.inc", "code-columns-fixed.inc", "code-rows-proportional.inc",
                             "cdata-columns-proportional.inc", "cdata-rows-fixed.inc"}) {
        SCOPED_TRACE(name);
        const std::string text = ReadFile(kGolden + "/" + name);
        const fc::DecodedTable table = fc::ReadIncludeFile(text);
        ASSERT_EQ(fc::EditRefusal(table), "");
        // Every glyph written again as it is leaves the text as it was.
        for (std::size_t i = 0; i < table.glyphs.size(); ++i)
            ASSERT_EQ(fc::RewriteGlyph(text, table, i, fc::GlyphPixels::Of(table.glyphs[i])), text) << "glyph " << i;
        // A file with LF line ends is saved with CR LF.
        std::string lf;
        for (const char ch : text)
            if (ch != '\r') lf += ch;
        const fc::DecodedTable fromLf = fc::ReadIncludeFile(lf);
        EXPECT_EQ(fc::RewriteGlyph(lf, fromLf, 0, fc::GlyphPixels::Of(fromLf.glyphs[0])), text);
    }
}

TEST(TableEdit, TablesItCannotEditSayWhyAndRefuseTheEdit)
{
    const std::string good = ReadFile(kGolden + "/code-columns-proportional.inc");
    struct Case {
        const char* label;
        std::string text;
        const char* why;  // a part of the refusal
    };
    std::string damaged = good;
    damaged.replace(damaged.find("$BE,$00"), 7, "$BF,$00");  // the first index entry off by one
    std::string noComments;
    std::istringstream lines(good);
    for (std::string line; std::getline(lines, line);)
        if (line.find("' Code for") == std::string::npos) noComments += line + "\n";
    // The first index entry moved onto the header's line, before its comment.
    std::string sharedLine = good;
    sharedLine.erase(sharedLine.find("  $BE,$00,_ ' 1\r\n"), 17);
    sharedLine.insert(sharedLine.find(",_ ' Font Height"), ",$BE,$00");
    const Case cases[] = {
        {"damaged", damaged, "problems"},
        {"no glyph comments", noComments, "Code for"},
        {"index on the header's line", sharedLine, "lines of their own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fc::DecodedTable table = fc::ReadIncludeFile(c.text);
        const std::string why = fc::EditRefusal(table);
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (!table.glyphs.empty()) {
            EXPECT_THROW(fc::RewriteGlyph(c.text, table, 0, fc::GlyphPixels::Of(table.glyphs[0])), fc::Error);
        }
    }
    // Widths the table does not take, and another height.
    const fc::DecodedTable table = fc::ReadIncludeFile(good);
    const fc::GlyphPixels glyph = fc::GlyphPixels::Of(table.glyphs[0]);
    EXPECT_THROW(fc::RewriteGlyph(good, table, 0, fc::WithWidth(glyph, 0)), fc::Error);
    EXPECT_THROW(fc::RewriteGlyph(good, table, 0, fc::WithWidth(glyph, fc::kMaxCell + 2)), fc::Error);
    EXPECT_THROW(fc::RewriteGlyph(good, table, 0, fc::GlyphPixels(glyph.width, glyph.height + 1)), fc::Error);
    const fc::DecodedTable fixed = fc::ReadIncludeFile(ReadFile(kGolden + "/code-columns-fixed.inc"));
    EXPECT_EQ(fc::MinGlyphWidth(fixed), fc::MaxGlyphWidth(fixed));
}

TEST(TableEdit, AWiderGlyphMovesEveryLaterIndexEntry)
{
    const std::string text = fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65"));
    const fc::DecodedTable table = fc::ReadIncludeFile(text);
    // '!' (glyph 2) one column wider: one more byte a column band, so 'A' starts a byte later.
    const std::string wider = fc::RewriteGlyph(text, table, 1, fc::WithWidth(fc::GlyphPixels::Of(table.glyphs[1]), 3));
    EXPECT_NE(wider.find("  $06,$00,_ ' 1\r\n  $09,$00,_ ' 2\r\n  $0D,$00,_ ' 3\r\n"), std::string::npos) << wider;
    EXPECT_NE(wider.find("' Code for !\r\n'\r\n  $03,$FF,$00,$00,_\r\n"), std::string::npos) << wider;
}

// An index joined on one line and a comment line among its entries: a
// width change writes the index one entry a line and says so, the index's
// lines apart from the glyph's, each counted in the text before.
TEST(TableEdit, AWidthChangeSaysWhereTheIndexAndTheGlyphChanged)
{
    const std::string text = fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65"));
    struct Case {
        const char* label;
        std::string from, to;  // the index's lines as written, and as reshaped
        int indexLines;  // lines the reshaped index takes
    };
    const std::string written = "  $06,$00,_ ' 1\r\n  $09,$00,_ ' 2\r\n  $0C,$00,_ ' 3\r\n";
    const Case cases[] = {
        {"as written", written, written, 3},
        {"joined", written, "  $06,$00,$09,$00,$0C,$00,_\r\n", 1},
        {"a comment line among them", written, "  $06,$00,_ ' 1\r\n  $09,$00,_ ' 2\r\n'\r\n  $0C,$00,_ ' 3\r\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string reshaped = text;
        const std::size_t at = reshaped.find(c.from);
        ASSERT_NE(at, std::string::npos) << text;
        reshaped.replace(at, c.from.size(), c.to);
        const fc::DecodedTable table = fc::ReadIncludeFile(reshaped);
        ASSERT_TRUE(table.Valid());
        ASSERT_EQ(table.indexLastLine - table.indexFirstLine + 1, c.indexLines);
        const fc::GlyphRewrite out =
            fc::RewriteGlyphLines(reshaped, table, 1, fc::WithWidth(fc::GlyphPixels::Of(table.glyphs[1]), 3));
        ASSERT_TRUE(out.index.has_value());
        EXPECT_EQ(*out.index, (fc::LineChange{table.indexFirstLine - 1,
                                              c.indexLines,
                                              {"  $06,$00,_ ' 1", "  $09,$00,_ ' 2", "  $0D,$00,_ ' 3"}}));
        EXPECT_EQ(out.data, (fc::LineChange{table.glyphs[1].line - 1, 1, {"  $03,$FF,$00,$00,_"}}));
        const fc::DecodedTable read = fc::ReadIncludeFile(out.text);
        EXPECT_TRUE(read.Valid());
        EXPECT_EQ(read.glyphs[1].line, table.glyphs[1].line + 3 - c.indexLines);
        // A table read from another text: lines outside this one are refused, not written.
        EXPECT_THROW(fc::RewriteGlyph(reshaped.substr(0, reshaped.find("' Code for A")), table, 2,
                                      fc::GlyphPixels::Of(table.glyphs[2])),
                     fc::Error);
    }
}

TEST(TableEdit, TheSummaryCountsTheBytesTheCompilerStores)
{
    // Three glyphs of the fixture, 8 rows: header 2, index 3 x 2, then
    // 1 + 2 (space), 1 + 2 ('!'), 1 + 6 ('A') in columns; in rows 1 + 8 each.
    struct Case {
        fc::Options options;
        std::size_t bytes;
    };
    const Case cases[] = {
        {fc::Options{fc::TableForm::Code, fc::Scan::Columns, false}, 2 + 6 + 3 + 3 + 7},
        {fc::Options{fc::TableForm::Cdata, fc::Scan::Rows, false}, 2 + 6 + 9 + 9 + 9},
    };
    for (const Case& c : cases) {
        const fc::DecodedTable table = fc::ReadIncludeFile(fc::test::ConvertText(
            fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65", "Regular", c.options)));
        EXPECT_EQ(table.dataBytes, c.bytes);
        const std::string summary = fc::Summary(table);
        EXPECT_TRUE(summary.ends_with(", " + std::to_string(c.bytes) + " bytes")) << summary;
    }
    EXPECT_EQ(fc::GroupedNumber(1718), "1,718");
    EXPECT_EQ(fc::GroupedNumber(65535), "65,535");
    EXPECT_EQ(fc::GroupedNumber(999), "999");
    EXPECT_EQ(fc::GroupedNumber(1000000), "1,000,000");
}

}  // namespace
