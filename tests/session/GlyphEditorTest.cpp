// The glyph editor without a widget: random sequences of its edits keep the
// text a sound table holding exactly the pixels edited, each edit is the few
// lines it changes and the table the new text reads as; the cursor walks the
// sheet; what cannot be edited is refused.
#include "session/GlyphEditor.h"

#include "../support/Conversions.h"
#include "../support/Reshape.h"
#include "writer/Reader.h"
#include "writer/Writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

const std::string kFonts = FC_TEST_FONTS;
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using fc::GlyphEditor;
using fc::LineChange;

std::vector<fc::GlyphPixels> PixelsOf(const fc::DecodedTable& table)
{
    std::vector<fc::GlyphPixels> all;
    for (const fc::DecodedGlyph& g : table.glyphs) all.push_back(fc::GlyphPixels::Of(g));
    return all;
}

// Every field the reader fills, glyph by glyph.
void ExpectSameTable(const fc::DecodedTable& made, const fc::DecodedTable& read)
{
    EXPECT_EQ(made.cdata, read.cdata);
    EXPECT_EQ(made.rowScan, read.rowScan);
    EXPECT_EQ(made.name, read.name);
    EXPECT_EQ(made.guard, read.guard);
    EXPECT_EQ(made.height, read.height);
    EXPECT_EQ(made.second, read.second);
    EXPECT_EQ(made.tableLine, read.tableLine);
    EXPECT_EQ(made.indexFirstLine, read.indexFirstLine);
    EXPECT_EQ(made.indexLastLine, read.indexLastLine);
    EXPECT_EQ(made.dataBytes, read.dataBytes);
    EXPECT_EQ(made.ownLayout, read.ownLayout);
    EXPECT_EQ(made.fixedWidth, read.fixedWidth);
    EXPECT_EQ(made.problems.size(), read.problems.size());
    EXPECT_EQ(made.moreProblems, read.moreProblems);
    ASSERT_EQ(made.glyphs.size(), read.glyphs.size());
    for (std::size_t k = 0; k < made.glyphs.size(); ++k) {
        SCOPED_TRACE("glyph " + std::to_string(k));
        const fc::DecodedGlyph& a = made.glyphs[k];
        const fc::DecodedGlyph& b = read.glyphs[k];
        EXPECT_EQ(a.code, b.code);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.line, b.line);
        EXPECT_EQ(a.lastLine, b.lastLine);
        EXPECT_EQ(a.elements, b.elements);
        EXPECT_EQ(a.pixels, b.pixels);
    }
}

std::vector<fc::test::TableCase> Tables()
{
    using fc::Scan;
    using fc::TableForm;
    using fc::test::With;
    return {
        {"fixture columns", fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32 - 126")},
        {"fixture rows cdata", fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32 - 126", "Bold",
                                                      With(TableForm::Cdata, Scan::Rows, false))},
        {"DejaVu 8 columns", fc::test::FileSettings(kDejaVu, "8", "48 - 57, 65 - 70")},
        {"DejaVu 20 rows",
         fc::test::FileSettings(kDejaVu, "20", "65 - 75", "Italic", With(TableForm::Code, Scan::Rows, false))},
        {"DejaVu 10 fixed",
         fc::test::FileSettings(kDejaVu, "10", "48 - 57", "Regular", With(TableForm::Code, Scan::Columns, true))},
        {"tall columns", fc::test::FileSettings(kFonts + "/tall.bdf", "36", "65 - 70")},
    };
}

GlyphEditor EditorOf(const std::string& text)
{
    GlyphEditor editor;
    editor.SetDocument(std::make_shared<const std::string>(text),
                       std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(text)));
    return editor;
}

TEST(GlyphEditor, RandomEditsKeepASoundTableWithTheExpectedPixels)
{
    for (const fc::test::TableCase& c : Tables()) {
        SCOPED_TRACE(c.label);
        const std::string original = fc::test::ConvertText(c.typed);
        GlyphEditor editor = EditorOf(original);
        ASSERT_TRUE(editor.Editable()) << editor.Refusal();
        std::vector<fc::GlyphPixels> expected = PixelsOf(editor.Table());
        std::mt19937 random(4321);
        const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(1, n))); };
        int edits = 0;
        for (int step = 0; step < 150; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const std::string before = editor.Text();
            // Decided from the table as read, not from the editor.
            const fc::DecodedTable now = fc::ReadIncludeFile(before);
            const bool widths = !now.fixedWidth;
            // Ink stays inside the cell, in a row-scan table inside its maximum width.
            const int inkColumns = now.rowScan ? now.second : 50;
            const int k = pick(editor.GlyphCount());
            fc::GlyphPixels want = expected[static_cast<std::size_t>(k)];
            std::optional<fc::GlyphEdit> edit;
            switch (pick(6)) {
            case 0: {
                const int x = pick(want.width), y = pick(want.height);
                want.Set(x, y, !want.Ink(x, y));
                edit = editor.Toggle(k, x, y);
                break;
            }
            case 1: {  // a drag: the first pixel's new state painted over the rest
                const int x = pick(want.width), y = pick(want.height);
                const bool ink = !want.Ink(x, y);
                if (x >= inkColumns) {  // the blank column after the cell holds no ink
                    EXPECT_FALSE(editor.BeginStroke(k, x, y));
                    break;
                }
                want.Set(x, y, ink);
                ASSERT_TRUE(editor.BeginStroke(k, x, y));
                for (int n = pick(8); n > 0; --n) {
                    const int px = pick(want.width + 2) - 1, py = pick(want.height + 2) - 1;
                    if (px < inkColumns) want.Set(px, py, ink);
                    editor.StrokeTo(px, py);
                }
                EXPECT_EQ(editor.StrokePixels(), want);
                edit = editor.EndStroke();
                break;
            }
            case 2: {
                const int delta = pick(2) ? 1 : -1;
                const int width = want.width + delta;
                if (widths && width >= fc::MinGlyphWidth(editor.Table()) && width <= fc::MaxGlyphWidth(editor.Table()))
                    want = fc::WithWidth(want, width);
                edit = editor.ChangeWidth(k, delta);
                break;
            }
            case 3: {
                static constexpr int kMoves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                const auto& move = kMoves[pick(4)];
                want = fc::Shifted(want, move[0], move[1]);
                edit = editor.Shift(k, move[0], move[1]);
                break;
            }
            case 4:
                want = fc::Cleared(want);
                edit = editor.Clear(k);
                break;
            default: {
                const int from = pick(editor.GlyphCount());
                editor.Copy(from);
                want = fc::Pasted(expected[static_cast<std::size_t>(from)], want, widths);
                if (want.width > fc::MaxGlyphWidth(editor.Table()))
                    want = fc::WithWidth(want, fc::MaxGlyphWidth(editor.Table()));
                edit = editor.Paste(k);
                break;
            }
            }
            for (int y = 0; y < want.height; ++y)
                for (int x = inkColumns; x < want.width; ++x) want.Set(x, y, false);
            const bool changed = want != expected[static_cast<std::size_t>(k)];
            ASSERT_EQ(edit.has_value(), changed);
            if (!edit) {
                EXPECT_EQ(editor.Text(), before);
                continue;
            }
            ++edits;
            expected[static_cast<std::size_t>(k)] = want;
            EXPECT_EQ(edit->glyph, static_cast<std::size_t>(k));
            EXPECT_EQ(editor.Text(), *edit->text);
            // The line changes make exactly the new text of the old one: at
            // most the index and the glyph's own lines.
            ASSERT_LE(edit->changes.size(), 2u);
            EXPECT_EQ(fc::JoinCrLf(fc::Changed(fc::TextLines(before), edit->changes)), *edit->text);
            const fc::DecodedTable read = fc::ReadIncludeFile(*edit->text);
            ASSERT_TRUE(read.Valid()) << (read.problems.empty() ? "" : read.problems.front().message);
            ASSERT_EQ(PixelsOf(read), expected);
            ExpectSameTable(*edit->table, read);
            if (HasFatalFailure() || HasNonfatalFailure()) return;
        }
        EXPECT_GT(edits, 80);
    }
}

// One edit checked against a fresh reading of the text it leaves: that text
// is a sound table, the edit's line changes make it of the text before, the
// table the edit gives is the one the reader reads, and only the edited
// glyph's pixels changed.
void ExpectSoundEdit(const std::string& before, const std::optional<fc::GlyphEdit>& edit, const GlyphEditor& editor)
{
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(editor.Text(), *edit->text);
    EXPECT_EQ(fc::JoinCrLf(fc::Changed(fc::TextLines(before), edit->changes)), *edit->text);
    const fc::DecodedTable read = fc::ReadIncludeFile(*edit->text);
    ASSERT_TRUE(read.Valid()) << (read.problems.empty() ? "" : read.problems.front().message) << "\n" << *edit->text;
    ExpectSameTable(*edit->table, read);
    const fc::DecodedTable old = fc::ReadIncludeFile(before);
    ASSERT_EQ(old.glyphs.size(), read.glyphs.size());
    for (std::size_t k = 0; k < read.glyphs.size(); ++k)
        if (k != edit->glyph) {
            EXPECT_EQ(fc::GlyphPixels::Of(old.glyphs[k]), fc::GlyphPixels::Of(read.glyphs[k])) << k;
        }
}

// A table the reader accepts in another layout than this program writes
// (the index joined on one line, comment or blank lines between continued
// lines, lower case, LF ends) stays sound through every edit: a width
// change rewrites the index one entry a line, and the edits after it must
// know where the index and each glyph now stand.
TEST(GlyphEditor, EditsKeepTablesOfAnyLayoutSound)
{
    using fc::test::Reshape;
    const std::vector<fc::test::TableCase> tables = {
        {"DejaVu 6", fc::test::FileSettings(kDejaVu, "6", "65 - 67")},
        {"DejaVu 14 rows cdata", fc::test::FileSettings(kDejaVu, "14", "32 - 40, 87", "Bold",
                                                        fc::test::With(fc::TableForm::Cdata, fc::Scan::Rows, false))},
        {"DejaVu 20 columns", fc::test::FileSettings(kDejaVu, "20", "65 - 70")},
    };
    const std::vector<std::vector<Reshape>> layouts = {
        {Reshape::JoinedIndex},
        {Reshape::CommentInIndex},
        {Reshape::BlankLines},
        {Reshape::LowerCase},
        {Reshape::LfEnds},
        {Reshape::CommentInIndex, Reshape::BlankLines, Reshape::LfEnds},
        {Reshape::JoinedIndex, Reshape::LowerCase, Reshape::LfEnds},
    };
    for (const fc::test::TableCase& c : tables) {
        const std::string original = fc::test::ConvertText(c.typed);
        for (const std::vector<Reshape>& layout : layouts) {
            std::string text = original;
            std::string label = c.label;
            for (Reshape r : layout) {
                text = fc::test::Reshaped(text, r, 1);
                label += std::string(", ") + fc::test::NameOf(r);
            }
            SCOPED_TRACE(label);
            ASSERT_NE(text, original);
            const fc::DecodedTable reshaped = fc::ReadIncludeFile(text);
            ASSERT_TRUE(reshaped.Valid()) << reshaped.problems.front().message << "\n" << text;
            GlyphEditor editor = EditorOf(text);
            ASSERT_TRUE(editor.Editable()) << editor.Refusal();
            // As a person met it: + on the first glyph with ink, then Delete on it.
            const auto& glyphs = editor.Table().glyphs;
            const int inked =
                static_cast<int>(std::find_if(glyphs.begin(), glyphs.end(),
                                              [](const fc::DecodedGlyph& g) {
                                                  return std::count(g.pixels.begin(), g.pixels.end(), 1) > 0;
                                              }) -
                                 glyphs.begin());
            ASSERT_LT(inked, editor.GlyphCount());
            std::string before = editor.Text();
            std::optional<fc::GlyphEdit> wider = editor.ChangeWidth(inked, 1);
            ExpectSoundEdit(before, wider ? wider : editor.ChangeWidth(inked, -1), editor);
            before = editor.Text();
            ExpectSoundEdit(before, editor.Clear(inked), editor);
            // Then widths, pastes and pixels anywhere.
            std::mt19937 random(99);
            const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(1, n))); };
            for (int step = 0; step < 40 && !HasFatalFailure(); ++step) {
                SCOPED_TRACE("step " + std::to_string(step));
                before = editor.Text();
                const int k = pick(editor.GlyphCount());
                const fc::DecodedGlyph& g = editor.Table().glyphs[static_cast<std::size_t>(k)];
                std::optional<fc::GlyphEdit> edit;
                switch (pick(4)) {
                case 0: edit = editor.ChangeWidth(k, pick(2) ? 1 : -1); break;
                case 1: edit = editor.Toggle(k, pick(std::min(g.width, 20)), pick(g.height)); break;
                case 2:
                    editor.Copy(pick(editor.GlyphCount()));
                    edit = editor.Paste(k);
                    break;
                default: edit = editor.Shift(k, 0, pick(2) ? 1 : -1); break;
                }
                if (edit)
                    ExpectSoundEdit(before, edit, editor);
                else
                    EXPECT_EQ(editor.Text(), before);
            }
        }
    }
}

// Line changes: the lines that differ, the equal ones around them left out;
// with a split, two regions apart.
TEST(GlyphEditor, LineChangesAreTheLinesThatDiffer)
{
    struct Case {
        const char* label;
        std::vector<std::string_view> before, after;
        int split;
        std::vector<LineChange> changes;
    };
    const std::vector<Case> cases = {
        {"nothing", {"a", "b"}, {"a", "b"}, -1, {}},
        {"one line", {"a", "b", "c"}, {"a", "B", "c"}, -1, {{1, 1, {"B"}}}},
        {"a line more", {"a", "b", "c"}, {"a", "b", "x", "c"}, -1, {{2, 0, {"x"}}}},
        {"a line less", {"a", "b", "c", "d"}, {"a", "d"}, -1, {{1, 2, {}}}},
        {"two regions",
         {"h", "i1", "i2", "g1", "g2", "t"},
         {"h", "I1", "i2", "g1", "G2", "G3", "t"},
         2,
         {{1, 1, {"I1"}}, {4, 1, {"G2", "G3"}}}},
        {"split with one region", {"h", "i1", "g1", "t"}, {"h", "i1", "G1", "t"}, 1, {{2, 1, {"G1"}}}},
        {"all of it", {"a"}, {"b", "c"}, -1, {{0, 1, {"b", "c"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<LineChange> changes = fc::LineChanges(c.before, c.after, c.split);
        EXPECT_EQ(changes, c.changes);
        const std::vector<std::string> made = fc::Changed(c.before, changes);
        EXPECT_EQ(made, std::vector<std::string>(c.after.begin(), c.after.end()));
    }
}

// The cursor walks pixel by pixel, into the next glyph past an edge, and
// stops at the sheet's edges. The fixture's "!" is 2 wide, "A" 6, in a
// sheet of 2 columns: "space !" over "A".
TEST(GlyphEditor, TheCursorWalksTheSheet)
{
    GlyphEditor editor =
        EditorOf(fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65")));
    ASSERT_EQ(editor.GlyphCount(), 3);
    const int h = editor.Table().height;
    const int space = editor.Table().glyphs[0].width;
    const int bang = editor.Table().glyphs[1].width;
    struct Case {
        const char* label;
        GlyphEditor::Cursor from;
        int dx, dy;
        GlyphEditor::Cursor to;
    };
    const std::vector<Case> cases = {
        {"right inside", {0, 0, 0}, 1, 0, {0, 1, 0}},
        {"right into the next glyph", {0, space - 1, 3}, 1, 0, {1, 0, 3}},
        {"left into the glyph before", {1, 0, 2}, -1, 0, {0, space - 1, 2}},
        {"left at the first glyph", {0, 0, 2}, -1, 0, {0, 0, 2}},
        {"right at the last glyph", {2, 5, 1}, 1, 0, {2, 5, 1}},
        {"down into the glyph below", {0, 1, h - 1}, 0, 1, {2, 1, 0}},
        {"down past the last row", {1, 1, h - 1}, 0, 1, {1, 1, h - 1}},
        {"up into the glyph above, narrower", {2, 5, 0}, 0, -1, {0, std::min(5, space - 1), h - 1}},
        {"up at the top", {1, 0, 0}, 0, -1, {1, 0, 0}},
        {"right past the last column of a row", {1, bang - 1, 0}, 1, 0, {2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        editor.Place(c.from.glyph, c.from.x, c.from.y);
        ASSERT_EQ(editor.At(), c.from);
        editor.Move(c.dx, c.dy, 2);
        EXPECT_EQ(editor.At(), c.to);
    }
    // Placed outside: kept inside the table and the glyph.
    editor.Place(7, 40, -3);
    EXPECT_EQ(editor.At(), (GlyphEditor::Cursor{2, 5, 0}));
}

// Only a table that reads back without errors, as this program lays it out,
// is edited; widths stay within what the table takes.
TEST(GlyphEditor, WhatCannotBeEditedIsRefused)
{
    const std::string text = fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65"));
    {
        SCOPED_TRACE("a damaged index");
        std::string damaged = text;
        const std::size_t at = damaged.find("$0C,$00");
        ASSERT_NE(at, std::string::npos);
        damaged.replace(at, 7, "$0D,$00");
        GlyphEditor editor = EditorOf(damaged);
        EXPECT_FALSE(editor.Editable());
        EXPECT_EQ(editor.Refusal(), fc::EditRefusal(editor.Table()));
        EXPECT_FALSE(editor.Toggle(1, 0, 0));
        EXPECT_FALSE(editor.BeginStroke(1, 0, 0));
        EXPECT_FALSE(editor.Clear(1));
        EXPECT_EQ(editor.Text(), damaged);
    }
    {
        SCOPED_TRACE("no table at all");
        GlyphEditor editor = EditorOf("' nothing here\r\n");
        EXPECT_FALSE(editor.Editable());
        EXPECT_FALSE(editor.Toggle(0, 0, 0));
    }
    {
        SCOPED_TRACE("widths");
        GlyphEditor editor = EditorOf(text);
        ASSERT_TRUE(editor.WidthsChange());
        const int max = fc::MaxGlyphWidth(editor.Table());
        // "!" down to one column, then no narrower.
        while (editor.Table().glyphs[1].width > 1) ASSERT_TRUE(editor.ChangeWidth(1, -1));
        EXPECT_FALSE(editor.ChangeWidth(1, -1));
        // "A" up to the widest a glyph may be, then no wider.
        while (editor.Table().glyphs[2].width < max) ASSERT_TRUE(editor.ChangeWidth(2, 1));
        EXPECT_FALSE(editor.ChangeWidth(2, 1));
        EXPECT_TRUE(fc::ReadIncludeFile(editor.Text()).Valid());
        // A clear of a blank glyph and a shift of nothing change nothing.
        EXPECT_FALSE(editor.Clear(0));
        EXPECT_FALSE(editor.Shift(0, 1, 0));
        EXPECT_FALSE(editor.Paste(0));  // nothing copied yet
    }
    {
        // The text cannot say it is proportional once every width is equal:
        // the editor keeps it so while it edits it, a new reading does not.
        SCOPED_TRACE("a proportional table edited to one width");
        GlyphEditor editor = EditorOf(text);
        const int width = editor.Table().glyphs[2].width;
        for (int k : {0, 1})
            while (editor.Table().glyphs[static_cast<std::size_t>(k)].width != width)
                ASSERT_TRUE(
                    editor.ChangeWidth(k, editor.Table().glyphs[static_cast<std::size_t>(k)].width < width ? 1 : -1));
        ASSERT_TRUE(fc::ReadIncludeFile(editor.Text()).fixedWidth);
        EXPECT_TRUE(editor.WidthsChange());
        ASSERT_TRUE(editor.ChangeWidth(1, -1));
        EXPECT_EQ(editor.Table().glyphs[1].width, width - 1);
        ASSERT_TRUE(editor.ChangeWidth(1, 1));
        // The same text read again, as undo gives it back, stays editable.
        const auto same = std::make_shared<const std::string>(editor.Text());
        editor.SetDocument(same, std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(*same)), true);
        EXPECT_TRUE(editor.WidthsChange());
        // Opened as a new document, it is a fixed-width table.
        editor.SetDocument(same, std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(*same)));
        EXPECT_FALSE(editor.WidthsChange());
    }
    {
        SCOPED_TRACE("a fixed-width table");
        GlyphEditor editor = EditorOf(fc::test::ConvertText(fc::test::FileSettings(
            kDejaVu, "10", "48 - 57", "Regular", fc::test::With(fc::TableForm::Code, fc::Scan::Columns, true))));
        ASSERT_TRUE(editor.Editable());
        EXPECT_FALSE(editor.WidthsChange());
        EXPECT_FALSE(editor.ChangeWidth(3, 1));
        EXPECT_FALSE(editor.ChangeWidth(3, -1));
        // A glyph pasted keeps the table's width.
        editor.Copy(1);
        ASSERT_TRUE(editor.Paste(8));
        EXPECT_EQ(editor.Table().glyphs[8].pixels, editor.Table().glyphs[1].pixels);
    }
}

}  // namespace
