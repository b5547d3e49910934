// The table document alone: edits, undo and redo as the views make them,
// and what the views are told.
#include "session/TableDocument.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using fc::LineChange;
using fc::TableDocument;
using Lines = std::vector<std::string>;

// A view that keeps its own copy of the lines from what it is told, as the
// data window's text box does: it must always equal the document's.
struct Mirror {
    explicit Mirror(TableDocument& document) : document(document)
    {
        id = document.Listen([this](const TableDocument::Event& event) { Follow(event); });
    }
    ~Mirror() { document.Unlisten(id); }
    void Follow(const TableDocument::Event& event)
    {
        ++heard;
        if (event.change == TableDocument::Change::Reset) lines = document.Lines();
        if (event.change != TableDocument::Change::Edit) return;
        // Counted in the lines before all of them: made from the last up.
        for (auto c = event.changes.rbegin(); c != event.changes.rend(); ++c) {
            ASSERT_LE(c->first + c->removed, static_cast<int>(lines.size()));
            lines.erase(lines.begin() + c->first, lines.begin() + c->first + c->removed);
            lines.insert(lines.begin() + c->first, c->lines.begin(), c->lines.end());
        }
    }
    TableDocument& document;
    int id = 0;
    int heard = 0;
    Lines lines;
};

TEST(TableDocumentTest, EditsUndoAndRedoKeepTrackOfTheCleanState)
{
    TableDocument d;
    EXPECT_FALSE(d.Edited());
    d.Reset({"a", "b", "c"}, 1251, {fc::TableOrigin::Kind::Run, "T_9", ""});
    EXPECT_EQ(d.CodePage(), 1251);
    EXPECT_FALSE(d.Edited());
    EXPECT_FALSE(d.CanUndo());

    // Two changes of one step, each counted in the lines before it.
    ASSERT_TRUE(d.Edit({{2, 1, {"C1", "C2"}}, {0, 1, {}}}));
    EXPECT_EQ(d.Lines(), (Lines{"b", "C1", "C2"}));
    EXPECT_TRUE(d.Edited());
    // A change that changes nothing is no step.
    EXPECT_FALSE(d.Edit({{0, 1, {"b"}}}));
    ASSERT_TRUE(d.Edit({{3, 0, {"d"}}}));
    EXPECT_EQ(d.Text(), "b\r\nC1\r\nC2\r\nd");

    ASSERT_TRUE(d.Undo());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Lines(), (Lines{"a", "b", "c"}));
    EXPECT_FALSE(d.Edited());  // undone to the end: no edit
    EXPECT_FALSE(d.Undo());
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.Lines(), (Lines{"b", "C1", "C2"}));
    EXPECT_TRUE(d.Edited());

    // Saved: the clean state is here now, and undo leaves it.
    d.MarkSaved("/tmp/x.inc");
    EXPECT_FALSE(d.Edited());
    EXPECT_EQ(d.Origin().kind, fc::TableOrigin::Kind::Run);  // a run's table stays a run's
    ASSERT_TRUE(d.Undo());
    EXPECT_TRUE(d.Edited());
    // A new edit after the undo: the saved state can no longer be reached.
    ASSERT_TRUE(d.Edit({{0, 0, {"new"}}}));
    EXPECT_FALSE(d.CanRedo());
    ASSERT_TRUE(d.Undo());
    EXPECT_TRUE(d.Edited());

    // A program's write forgets the history.
    const unsigned long long generation = d.Generation();
    d.Clear(1252);
    EXPECT_TRUE(d.Lines().empty());
    EXPECT_FALSE(d.Edited());
    EXPECT_FALSE(d.CanUndo());
    EXPECT_GT(d.Generation(), generation);
}

TEST(TableDocumentTest, TypingOnOneLineIsOneStep)
{
    TableDocument d;
    d.Reset({"x"}, 1252, {});
    const int box = 0;  // the text box, as the source
    ASSERT_TRUE(d.Edit({{0, 1, {"xa"}}}, &box, true));
    ASSERT_TRUE(d.Edit({{0, 1, {"xab"}}}, &box, true));
    // Another line, or an edit that is not typing, starts a step of its own.
    ASSERT_TRUE(d.Edit({{1, 0, {"y"}}}, &box, true));
    ASSERT_TRUE(d.Edit({{0, 1, {"xabc"}}}, &box, true));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Lines(), (Lines{"xab", "y"}));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Lines(), (Lines{"xab"}));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Lines(), (Lines{"x"}));
    EXPECT_FALSE(d.Edited());
}

TEST(TableDocumentTest, ViewsFollowEveryEditUndoAndRedoFromWhatTheyAreTold)
{
    TableDocument d;
    Mirror mirror(d);
    d.Reset({"0", "1", "2", "3", "4", "5"}, 1252, {});
    std::mt19937 random(7);
    const auto pick = [&](int n) { return n <= 0 ? 0 : static_cast<int>(random() % static_cast<unsigned>(n + 1)); };
    for (int step = 0; step < 400; ++step) {
        const int what = pick(5);
        if (what == 0) {
            d.Undo();
        } else if (what == 1) {
            d.Redo();
        } else {
            // One to three changes that do not overlap, in text order.
            std::vector<LineChange> changes;
            int at = 0;
            const int count = static_cast<int>(d.LineCount());
            for (int k = 0; k < 1 + pick(2) && at <= count; ++k) {
                LineChange c;
                c.first = at + pick(std::min(2, count - at));
                c.removed = pick(std::min(2, count - c.first));
                for (int i = pick(2); i > 0; --i)
                    c.lines.push_back("s" + std::to_string(step) + "." + std::to_string(i));
                at = c.first + c.removed + 1;
                changes.push_back(std::move(c));
            }
            d.Edit(changes, nullptr, what == 2);
        }
        ASSERT_EQ(mirror.lines, d.Lines()) << "step " << step;
    }
    // Undone to the start, the text is the one written.
    while (d.Undo()) {
    }
    EXPECT_EQ(d.Lines(), (Lines{"0", "1", "2", "3", "4", "5"}));
    EXPECT_EQ(mirror.lines, d.Lines());
    EXPECT_FALSE(d.Edited());
}

}  // namespace
