// The table document without a widget: edits, undo and redo as the views
// make them, what the views are told, an opened file saved unchanged, and
// the questions before an edited table goes or the program ends.
#include "ui/model/MainModel.h"
#include "session/PreviewModel.h"
#include "session/TableDocument.h"

#include "run/OutputFile.h"
#include "run/Run.h"
#include "writer/Writer.h"

#include "../support/Delivery.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using fc::LineChange;
using fc::TableDocument;
using Lines = std::vector<std::string>;

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";  // 12 px: 9 pt at 96 dpi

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

// The fixture converted by the model, as Convert does it.
struct Converted {
    struct View : fc::ui::MainView {
        bool discard = false;
        QuitAnswer answer = QuitAnswer::Cancel;
        bool saves = false;
        fc::ui::MainModel* model = nullptr;
        int asked = 0, askedToQuit = 0, saved = 0;
        bool ConfirmDiscardTable() override
        {
            ++asked;
            return discard;
        }
        QuitAnswer AskSaveBeforeQuit() override
        {
            ++askedToQuit;
            return answer;
        }
        bool SaveTable() override
        {
            ++saved;
            if (saves) model->Document().MarkSaved("saved.inc");
            return saves;
        }
    };

    Converted() : model(host, clipboard)
    {
        view.model = &model;
        model.SetView(&view);
        model.OpenFontFile(kFixture);
        model.SetRangeText("65 - 67");
        model.ApplyAndMeasure({"Fc Fixture", "Regular", "9"});
        EXPECT_TRUE(model.StartRun());
        while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
        }
        model.Deliver(model.Document().Text());
    }
    fc::test::NoHost host;
    fc::test::KeptClipboard clipboard;
    fc::ui::MainModel model;
    View view;
};

TEST(TableDocumentTest, ARunWritesTheDocumentAndItsEditsFromEveryViewShareOneHistory)
{
    Converted c;
    TableDocument& d = c.model.Document();
    const std::string run = c.clipboard.text;
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(d.Text(), run);
    EXPECT_EQ(d.Origin().kind, fc::TableOrigin::Kind::Run);
    EXPECT_EQ(d.Origin().name, c.model.TableName());
    EXPECT_FALSE(c.model.TableEdited());
    ASSERT_TRUE(d.Table()->Valid());

    // The Preview toggles a pixel; the data window types a comment.
    fc::PreviewModel preview(d);
    preview.Catch();
    ASSERT_TRUE(preview.Editor().Editable()) << preview.Editor().Refusal();
    const bool ink = d.Table()->glyphs[1].pixels[0] != 0;
    ASSERT_TRUE(preview.Apply(preview.Editor().Toggle(1, 0, 0)));
    EXPECT_TRUE(preview.InStep());
    EXPECT_EQ((d.Table()->glyphs[1].pixels[0] != 0), !ink);
    EXPECT_EQ(*preview.Editor().SharedText(), d.Text());  // the editor's text is the document's
    const int box = 0;
    ASSERT_TRUE(d.Edit({{0, 0, {"' mine"}}}, &box, true));
    EXPECT_FALSE(preview.InStep());
    EXPECT_TRUE(c.model.TableEdited());
    EXPECT_TRUE(preview.Enabled().undo);
    EXPECT_FALSE(preview.Enabled().redo);

    // Undo in the Preview takes back the typing, then the pixel: the run's text.
    ASSERT_TRUE(preview.Undo());
    EXPECT_EQ(d.Lines().front(), fc::SplitLines(run).front());
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Text(), run);
    EXPECT_FALSE(c.model.TableEdited());
    EXPECT_TRUE(preview.Enabled().redo);
    ASSERT_TRUE(preview.Redo());
    preview.Catch();
    EXPECT_EQ((preview.Editor().Table().glyphs[1].pixels[0] != 0), !ink);
    EXPECT_TRUE(c.model.TableEdited());

    // Asked before an apply discards it; kept, nothing changes.
    EXPECT_EQ(c.model.ApplyAndMeasure({"Fc Fixture", "Bold", "9"}), fc::ui::MainModel::Applied::Kept);
    EXPECT_EQ(c.view.asked, 1);
    EXPECT_TRUE(c.model.TableEdited());
    EXPECT_NE(c.model.DiscardDetail().find("since it was converted"), std::string::npos);
}

struct Quitting {
    bool edited;
    fc::ui::MainView::QuitAnswer answer;
    bool saves;  // Save As writes the file (else it is cancelled)
    // What comes of it.
    bool asked;
    bool saved;  // Save As was run
    bool quits;
};

TEST(TableDocumentTest, QuittingWithAnEditedTableAsksToSaveDiscardOrStay)
{
    using A = fc::ui::MainView::QuitAnswer;
    const Quitting cases[] = {
        {false, A::Cancel, false, false, false, true}, {true, A::Cancel, false, true, false, false},
        {true, A::Discard, false, true, false, true},  {true, A::Save, true, true, true, true},
        {true, A::Save, false, true, true, false},
    };
    for (const Quitting& q : cases) {
        SCOPED_TRACE(std::to_string(q.edited) + " " + std::to_string(static_cast<int>(q.answer)) + " " +
                     std::to_string(q.saves));
        Converted c;
        if (q.edited) {
            ASSERT_TRUE(c.model.Document().Edit({{0, 1, {"' edited"}}}));
        }
        const std::string before = c.model.Document().Text();
        c.view.answer = q.answer;
        c.view.saves = q.saves;
        EXPECT_EQ(c.model.MayQuit(), q.quits);
        EXPECT_EQ(c.view.askedToQuit, q.asked ? 1 : 0);
        EXPECT_EQ(c.view.saved, q.saved ? 1 : 0);
        // Staying keeps everything: the text and its history.
        EXPECT_EQ(c.model.Document().Text(), before);
        if (!q.quits) {
            EXPECT_TRUE(c.model.Document().CanUndo());
        }
    }
    // A model without a view cannot ask: it stays.
    Converted c;
    c.model.SetView(nullptr);
    ASSERT_TRUE(c.model.Document().Edit({{0, 1, {"' edited"}}}));
    EXPECT_FALSE(c.model.MayQuit());
}

TEST(TableDocumentTest, AFileOpenedIsTheDocumentAndSavesUnchanged)
{
    const std::string golden = std::string(FC_CLI_GOLDEN) + "/code-rows-proportional.inc";
    std::ifstream in(golden, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());

    Converted c;
    ASSERT_TRUE(c.model.OpenIncludeFile(golden));
    TableDocument& d = c.model.Document();
    EXPECT_EQ(d.Text(), bytes);
    EXPECT_EQ(d.Origin().kind, fc::TableOrigin::Kind::File);
    EXPECT_EQ(d.Origin().path, golden);
    EXPECT_FALSE(c.model.TableEdited());
    EXPECT_TRUE(d.Table()->Valid());
    // Written back as Save As writes it: byte for byte.
    const std::string copy = ::testing::TempDir() + "/opened-copy.inc";
    fc::ReplaceFile(copy, d.Text());
    std::ifstream back(copy, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>()), bytes);
    std::remove(copy.c_str());

    // Edited, the question says where the table came from.
    ASSERT_TRUE(d.Edit({{0, 0, {"' x"}}}));
    EXPECT_NE(c.model.DiscardDetail().find("since it was opened"), std::string::npos);
    // Kept: the file is not opened again over the edits.
    EXPECT_FALSE(c.model.OpenIncludeFile(golden));
    EXPECT_EQ(c.view.asked, 1);
    EXPECT_EQ(d.Lines().front(), "' x");
    d.MarkSaved("/elsewhere/t.inc");
    EXPECT_EQ(d.Origin().path, "/elsewhere/t.inc");
    EXPECT_FALSE(c.model.TableEdited());
}

}  // namespace
