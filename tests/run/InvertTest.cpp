// Inverted tables: every pixel of each glyph's encoded cell flipped, in both
// scans and both table forms, with fixes and glyphs from elsewhere flipped
// too; the widths, the height and the index as in the table not inverted.
#include "run/Project.h"

#include "tests/support/Conversions.h"
#include "writer/Reader.h"
#include "writer/TableEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

using fc::test::FileSettings;
using fc::test::RequestOf;

const std::string kFonts = FC_TEST_FONTS;
const std::string kProjectFont = kFonts + "/project.bdf";

fc::DecodedTable Decoded(const std::string& text)
{
    fc::DecodedTable table = fc::ReadIncludeFile(text);
    EXPECT_TRUE(table.Valid()) << (table.problems.empty() ? "" : table.problems.front().message);
    return table;
}

// The text's lines from `first` to `last` (1-based).
std::string Lines(const std::string& text, int first, int last)
{
    std::istringstream in(text);
    std::string line, out;
    for (int n = 1; std::getline(in, line); ++n)
        if (n >= first && n <= last) out += line + "\n";
    return out;
}

// Each glyph of `inverted` is the exact complement of the same glyph of
// `plain`, over its width by the table's height; widths, codes, header and
// index the same.
void ExpectComplement(const std::string& plainText, const std::string& invertedText)
{
    const fc::DecodedTable plain = Decoded(plainText);
    const fc::DecodedTable inverted = Decoded(invertedText);
    ASSERT_EQ(inverted.glyphs.size(), plain.glyphs.size());
    EXPECT_EQ(inverted.height, plain.height);
    // A row-scan header's maximum width then counts the blank columns, which hold ink.
    int widest = 0;
    for (const fc::DecodedGlyph& glyph : plain.glyphs) widest = std::max(widest, glyph.width);
    EXPECT_EQ(inverted.second, plain.rowScan ? std::max(plain.second, widest) : plain.second);
    EXPECT_EQ(inverted.dataBytes, plain.dataBytes);
    EXPECT_EQ(Lines(invertedText, inverted.indexFirstLine, inverted.indexLastLine),
              Lines(plainText, plain.indexFirstLine, plain.indexLastLine));
    for (std::size_t i = 0; i < plain.glyphs.size(); ++i) {
        const fc::DecodedGlyph& a = plain.glyphs[i];
        const fc::DecodedGlyph& b = inverted.glyphs[i];
        EXPECT_EQ(b.code, a.code);
        ASSERT_EQ(b.width, a.width) << "code " << a.code;
        ASSERT_EQ(b.height, plain.height);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                EXPECT_NE(b.Ink(x, y), a.Ink(x, y)) << "code " << a.code << " at " << x << ", " << y;
    }
}

fc::TypedSettings Inverted(fc::TypedSettings typed)
{
    typed.options.invert = true;
    return typed;
}

struct InvertCase {
    const char* label;
    fc::Options options;
};

class InvertedTable : public ::testing::TestWithParam<InvertCase> {};

// Proportional and fixed-width, both forms, both scans; a glyph drawn from
// another character (128) and a blank one (32) among the font's own.
TEST_P(InvertedTable, IsTheExactComplementOfEveryGlyphsCell)
{
    fc::TypedSettings typed = FileSettings(kProjectFont, "9", "32, 65 - 66, 103, 124", "Regular", GetParam().options);
    typed.glyphs = {"128=U+0042"};
    const std::string plain = fc::test::ConvertText(typed);
    const std::string inverted = fc::test::ConvertText(Inverted(typed));
    EXPECT_NE(inverted, plain);
    ExpectComplement(plain, inverted);
    // The glyph from elsewhere flipped as the font's own.
    const fc::DecodedTable table = Decoded(inverted);
    const auto& b = table.glyphs[static_cast<std::size_t>(table.Find(66))];
    const auto& from = table.glyphs[static_cast<std::size_t>(table.Find(128))];
    EXPECT_EQ(fc::GlyphPixels::Of(from), fc::GlyphPixels::Of(b));
}

INSTANTIATE_TEST_SUITE_P(
    FormsAndScans, InvertedTable,
    ::testing::Values(InvertCase{"CodeColumns", fc::test::With(fc::TableForm::Code, fc::Scan::Columns, false)},
                      InvertCase{"CdataColumns", fc::test::With(fc::TableForm::Cdata, fc::Scan::Columns, false)},
                      InvertCase{"CodeRows", fc::test::With(fc::TableForm::Code, fc::Scan::Rows, false)},
                      InvertCase{"CdataRowsFixed", fc::test::With(fc::TableForm::Cdata, fc::Scan::Rows, true)},
                      InvertCase{"CodeColumnsFixed", fc::test::With(fc::TableForm::Code, fc::Scan::Columns, true)}),
    [](const auto& info) { return std::string(info.param.label); });

// A fix is made of the glyph as the font draws it: applied to an inverted
// table it is flipped with the rest, and an edit of an inverted table is
// recorded as the glyph it shows flipped back, so the project converts the
// same whether inverted or not.
TEST(InvertedTable, FixesAreInvertedWithTheRestAndEditsRecordedUninverted)
{
    const fc::TypedSettings typed = Inverted(FileSettings(kProjectFont, "9", "65 - 66"));
    fc::Measurement measured = fc::Measure(RequestOf(typed));
    const std::string converted = fc::ConvertMeasured(measured).text;
    const fc::DecodedTable table = Decoded(converted);
    const std::size_t index = static_cast<std::size_t>(table.Find(65));
    // Turn one pixel of the inverted A over: (2, 2) is white in the plain A,
    // so ink in the inverted one, and the edit makes it white.
    fc::GlyphPixels shown = fc::GlyphPixels::Of(table.glyphs[index]);
    ASSERT_TRUE(shown.Ink(2, 2));
    shown.Set(2, 2, false);
    const std::string edited = fc::RewriteGlyph(converted, table, index, shown);
    const std::vector<fc::GlyphFix> fixes = fc::FixesFromEdits(measured, {}, table, Decoded(edited));
    ASSERT_EQ(fixes.size(), 1u);
    // The fix holds the plain glyph with its stroke inked.
    const fc::GlyphFix& fix = fixes.front();
    const int top = table.height - fix.from.height;  // no row below the baseline in A and B
    EXPECT_FALSE(fix.from.Ink(2, 2 - top));
    EXPECT_TRUE(fix.to.Ink(2, 2 - top));

    // Converted inverted, the fix gives the edited table back; not inverted,
    // the complement of it.
    const fc::FixedConversion again = fc::ConvertWithFixes(RequestOf(typed), fixes, fc::ConflictChoice::Stop);
    EXPECT_EQ(again.conversion.text, edited);
    fc::TypedSettings plain = typed;
    plain.options.invert = false;
    const fc::FixedConversion upright = fc::ConvertWithFixes(RequestOf(plain), fixes, fc::ConflictChoice::Stop);
    ASSERT_TRUE(upright.outcome.conflicts.empty());
    ExpectComplement(upright.conversion.text, again.conversion.text);
}

}  // namespace
