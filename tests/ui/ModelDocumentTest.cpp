// The table document under the window model: a run writes it, an opened file
// is the document and saves unchanged, and the questions before an edited
// table goes or the program ends.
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
#include <string>
#include <vector>

namespace {

using fc::TableDocument;

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";  // 12 px: 9 pt at 96 dpi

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
