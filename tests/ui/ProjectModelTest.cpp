// The window's project without a widget: glyphs edited in the Preview are
// the project's fixes through every edit, undo and redo; a Convert draws
// them in again where the font draws the glyph as before and asks about the
// others, glyph by glyph; a project saved and opened again makes the table
// the run library makes of the same file; and the questions before a
// project or a table goes come only for what would be lost.
#include "ui/model/ProjectModel.h"

#include "session/PreviewModel.h"
#include "writer/Reader.h"

#include "../support/Delivery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;
using fc::ui::BoxTexts;
using fc::ui::MainView;
using ::testing::HasSubstr;

const std::string kFonts = FC_TEST_FONTS;
const std::string kProjectFont = kFonts + "/project.bdf";  // 12 px: 9 pt at 96 dpi
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const BoxTexts kProject9{"Fc Project", "Regular", "9"};

// The main model and the project as the window holds them, the Preview's
// model over the document, and a view that answers as the test says.
struct Desk : MainView, fc::ui::ProjectView {
    Desk() : model(host, clipboard), project(model), preview(model.Document())
    {
        model.SetView(this);
        project.SetView(this);
    }
    ~Desk() override
    {
        project.SetView(nullptr);
        model.SetView(nullptr);
    }

    // ---- the answers ----
    bool ConfirmDiscardTable() override
    {
        ++tableAsked;
        return discardTable;
    }
    QuitAnswer AskSaveBeforeQuit() override
    {
        ++tableAsked;
        return QuitAnswer::Discard;
    }
    std::optional<std::vector<bool>> ResolveConflicts(const std::vector<fc::FixConflict>& c) override
    {
        conflicts.push_back(c);
        return resolve ? resolve(c) : std::nullopt;
    }
    QuitAnswer AskSaveProject() override
    {
        ++projectAsked;
        return projectAnswer;
    }
    std::string ChooseProjectPath() override
    {
        ++pathAsked;
        return savePath;
    }

    // ---- the person's steps ----
    // Convert with these boxes: the settings applied, then the run; false when none ran.
    bool Convert(const BoxTexts& boxes)
    {
        if (model.ApplyAndMeasure(boxes) == fc::ui::MainModel::Applied::Kept || !model.StartRun()) return false;
        while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
        }
        model.Deliver(model.Document().Text());
        return true;
    }
    std::size_t Glyph(int code)
    {
        preview.Catch();
        const int index = preview.Editor().Table().Find(code);
        EXPECT_GE(index, 0) << "code " << code;
        return static_cast<std::size_t>(std::max(index, 0));
    }
    // A click on a pixel in the Preview.
    void Toggle(int code, int x, int y)
    {
        const std::size_t glyph = Glyph(code);
        ASSERT_TRUE(preview.Apply(preview.Editor().Toggle(static_cast<int>(glyph), x, y)));
    }
    void Widen(int code)
    {
        const std::size_t glyph = Glyph(code);
        ASSERT_TRUE(preview.Apply(preview.Editor().ChangeWidth(static_cast<int>(glyph), 1)));
    }
    std::string Text() const { return model.Document().Text(); }
    std::vector<int> FixedCodes() const
    {
        std::vector<int> codes;
        for (const fc::GlyphFix& fix : project.Fixes()) codes.push_back(fix.code);
        return codes;
    }

    fc::test::NoHost host;
    fc::test::KeptClipboard clipboard;
    fc::ui::MainModel model;
    fc::ui::ProjectModel project;
    fc::PreviewModel preview;
    int tableAsked = 0, projectAsked = 0, pathAsked = 0;
    bool discardTable = false;
    QuitAnswer projectAnswer = QuitAnswer::Cancel;
    std::string savePath;
    std::function<std::optional<std::vector<bool>>(const std::vector<fc::FixConflict>&)> resolve;
    std::vector<std::vector<fc::FixConflict>> conflicts;
};

std::vector<std::string> Rows(const fc::GlyphPixels& p)
{
    std::vector<std::string> rows;
    for (int y = 0; y < p.height; ++y) {
        std::string row;
        for (int x = 0; x < p.width; ++x) row += p.Ink(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}
std::vector<std::string> Rows(const std::string& text, int code)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(text);
    const int index = table.Find(code);
    if (index < 0) return {"(no glyph)"};
    return Rows(fc::GlyphPixels::Of(table.glyphs[static_cast<std::size_t>(index)]));
}

fc::ConversionRequest RequestOf(const fc::TypedSettings& typed)
{
    fc::ParsedSettings parsed = fc::ParseSettings(typed);
    if (!parsed.Ok()) throw fc::Error(parsed.FirstError());
    return *parsed.request;
}

// A folder of the test's own, removed afterwards.
struct Folder {
    fs::path path = fs::path(::testing::TempDir()) / ("fc-project-model-" + std::to_string(std::random_device()()));
    Folder() { fs::create_directories(path); }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File(const std::string& name) const { return (path / name).generic_string(); }
};

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "A" of the fixture as drawn, and with a stroke across its middle.
const std::vector<std::string> kDrawnA = {".###..", "#...#.", "#...#.", "#####.", "#...#.", "#...#.", "#...#."};
const std::vector<std::string> kFixedA = {".###..", "#...#.", "#.#.#.", "#####.", "#...#.", "#...#.", "#...#."};

TEST(ProjectModel, FixesFollowThePreviewsEditsAndTheOneUndoHistory)
{
    Desk d;
    d.model.OpenFontFile(kProjectFont);
    d.model.SetRangeText("65 - 66");
    ASSERT_TRUE(d.Convert(kProject9));
    EXPECT_EQ(Rows(d.Text(), 65), kDrawnA);
    EXPECT_TRUE(d.project.Fixes().empty());
    EXPECT_FALSE(d.project.Modified());

    // A pixel of "A" and a column more of "B": two fixes, each against the font's drawing.
    d.Toggle(65, 2, 2);
    d.Widen(66);
    ASSERT_EQ(d.FixedCodes(), (std::vector<int>{65, 66}));
    const fc::GlyphFix& a = d.project.Fixes()[0];
    EXPECT_EQ(Rows(a.from), kDrawnA);
    EXPECT_EQ(Rows(a.to), kFixedA);
    EXPECT_EQ(a.baseline, 7);
    const fc::GlyphFix& b = d.project.Fixes()[1];
    EXPECT_EQ(b.to.width, b.from.width + 1);
    const std::size_t widerB = static_cast<std::size_t>(b.to.width);
    EXPECT_TRUE(d.project.Modified());  // fixes in no file yet
    EXPECT_TRUE(d.model.TableEdited());
    EXPECT_TRUE(d.project.KeepsEdits());

    // Undo and redo, wherever pressed, take the fixes with them.
    ASSERT_TRUE(d.model.Document().Undo());
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65}));
    ASSERT_TRUE(d.model.Document().Undo());
    EXPECT_TRUE(d.project.Fixes().empty());
    EXPECT_FALSE(d.project.Modified());
    ASSERT_TRUE(d.model.Document().Redo());
    ASSERT_TRUE(d.model.Document().Redo());
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65, 66}));

    // Text typed in the data window is no fix: the table is asked for, and kept.
    const int box = 0;
    ASSERT_TRUE(d.model.Document().Edit({{0, 0, {"' mine"}}}, &box, true));
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65, 66}));
    EXPECT_FALSE(d.project.KeepsEdits());
    d.model.SetRangeText("65 - 66, 124");
    EXPECT_EQ(d.model.ApplyAndMeasure(kProject9), fc::ui::MainModel::Applied::Kept);
    EXPECT_EQ(d.tableAsked, 1);
    ASSERT_TRUE(d.model.Document().Undo());
    EXPECT_TRUE(d.project.KeepsEdits());

    // With fixes alone the range changes without a question; the tall "|"
    // moves the top row three rows up, and the fixes stand where they stood.
    ASSERT_TRUE(d.Convert(kProject9));
    EXPECT_EQ(d.tableAsked, 1);
    EXPECT_FALSE(d.model.TableEdited());
    std::vector<std::string> fixedA = {"......", "......", "......"};
    fixedA.insert(fixedA.end(), kFixedA.begin(), kFixedA.end());
    EXPECT_EQ(Rows(d.Text(), 65), fixedA);
    EXPECT_EQ(Rows(d.Text(), 66).front().size(), widerB);
    // The table the command line makes of the same settings and fixes.
    EXPECT_EQ(d.Text(),
              fc::ConvertWithFixes(RequestOf(d.project.Current().settings), d.project.Fixes(), fc::ConflictChoice::Stop)
                  .conversion.text);
    EXPECT_EQ(d.project.RunNote(), "2 fixed glyphs drawn in (codes 65-66)");

    // Edited back to the font's drawing, "A" has no fix any more.
    d.Toggle(65, 2, 5);
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{66}));
}

TEST(ProjectModel, AConvertAsksAboutEachConflictAndKeepsTheAnswers)
{
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
    Desk d;
    d.model.OpenFontFile(kDejaVu);
    const BoxTexts twelve{d.model.FontFileFamily(), "Regular", "12"},
        fourteen{d.model.FontFileFamily(), "Regular", "14"};
    d.model.SetRangeText("65 - 70");
    ASSERT_TRUE(d.Convert(twelve));
    d.Toggle(65, 0, 0);
    d.Toggle(66, 0, 0);
    const std::vector<fc::GlyphFix> made = d.project.Fixes();
    ASSERT_EQ(made.size(), 2u);

    // Another size draws both otherwise: asked, and Cancel runs nothing and keeps the fixes.
    EXPECT_FALSE(d.Convert(fourteen));
    ASSERT_EQ(d.conflicts.size(), 1u);
    ASSERT_EQ(d.conflicts[0].size(), 2u);
    EXPECT_EQ(d.conflicts[0][0].fix.code, 65);
    EXPECT_EQ(d.conflicts[0][1].fix.code, 66);
    EXPECT_GT(d.conflicts[0][0].drawn.height, 0);
    EXPECT_FALSE(d.model.Running());
    EXPECT_EQ(d.model.Status(), "Not converted: 2 fixes conflict with these settings");
    EXPECT_EQ(d.project.Fixes(), made);

    // Keep the fix of "A", take the new drawing of "B": the table --keep-fixes
    // makes with the fix of "B" dropped; "B" leaves the project.
    d.resolve = [](const std::vector<fc::FixConflict>&) { return std::vector<bool>{true, false}; };
    ASSERT_TRUE(d.Convert(fourteen));
    const std::string kept = d.Text();
    fc::TypedSettings at14 = d.project.Current().settings;
    EXPECT_EQ(kept, fc::ConvertWithFixes(RequestOf(at14), {made[0]}, fc::ConflictChoice::KeepFixes).conversion.text);
    EXPECT_EQ(Rows(kept, 66), Rows(fc::Convert(RequestOf(at14)).text, 66));
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65}));
    EXPECT_THAT(d.project.RunNote(), HasSubstr("1 fix dropped for the new drawing"));

    // Kept, the fix is made anew over this size's drawing: no question at
    // 14 any more, the same table, and a conflict back at 12.
    d.conflicts.clear();
    ASSERT_TRUE(d.Convert(fourteen));
    EXPECT_TRUE(d.conflicts.empty());
    EXPECT_EQ(d.Text(), kept);
    EXPECT_TRUE(
        fc::ConvertWithFixes(RequestOf(at14), d.project.Fixes(), fc::ConflictChoice::Stop).outcome.conflicts.empty());
    d.resolve = nullptr;
    EXPECT_FALSE(d.Convert(twelve));
    ASSERT_EQ(d.conflicts.size(), 1u);
    EXPECT_EQ(d.conflicts[0].size(), 1u);
}

TEST(ProjectModel, AFixOutsideTheRangeWaitsForTheRangeThatBringsItBack)
{
    Desk d;
    d.model.OpenFontFile(kProjectFont);
    d.model.SetRangeText("65 - 66");
    ASSERT_TRUE(d.Convert(kProject9));
    d.Toggle(65, 2, 2);
    d.model.SetRangeText("66");
    ASSERT_TRUE(d.Convert(kProject9));
    EXPECT_TRUE(d.conflicts.empty());
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65}));
    EXPECT_EQ(d.project.RunNote(), "1 fix kept for codes outside the range");
    d.model.SetRangeText("65 - 66");
    ASSERT_TRUE(d.Convert(kProject9));
    EXPECT_EQ(Rows(d.Text(), 65), kFixedA);
    EXPECT_EQ(d.project.RunNote(), "1 fixed glyph drawn in (code 65)");
}

// A table made in the window, fixed, saved as a project; its range changed
// and a glyph added; saved again, opened in another window: both windows
// and the run library make the same bytes of it.
TEST(ProjectModel, ASavedProjectOpensToTheTableTheRunLibraryMakes)
{
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "DejaVu Sans is not installed";
    Folder folder;
    fs::copy_file(kDejaVu, folder.path / "DejaVuSans.ttf");
    const std::string path = folder.File("clock.fcproj");
    Desk a;
    a.model.OpenFontFile(folder.File("DejaVuSans.ttf"));
    const BoxTexts boxes{a.model.FontFileFamily(), "Regular", "12"};
    ASSERT_TRUE(a.Convert(boxes));
    a.Toggle('D', 1, 1);
    a.Toggle('o', 0, 0);
    ASSERT_EQ(a.FixedCodes(), (std::vector<int>{'D', 'o'}));
    // Saved, the project is what its file holds; the font beside it is named relative.
    a.savePath = path;
    ASSERT_TRUE(a.project.Save());
    EXPECT_EQ(a.pathAsked, 1);
    EXPECT_EQ(a.project.Path(), path);
    EXPECT_EQ(a.project.Name(), "clock.fcproj");
    EXPECT_FALSE(a.project.Modified());
    const std::string first = ReadAll(path);
    EXPECT_THAT(first, HasSubstr("\nfont-file = DejaVuSans.ttf\nstyle = Regular\nsize = 12\nrange = 32 - 126\n"));
    EXPECT_THAT(first, HasSubstr("\n[fix 68]\n"));
    EXPECT_THAT(first, HasSubstr("\n[fix 111]\n"));

    // Another range and a degree sign: changed until saved, to the same file without a question.
    a.model.SetRangeText("48 - 58, 65 - 90");
    a.model.SetGlyphs({"176=U+00B0"});
    EXPECT_TRUE(a.project.Modified());
    EXPECT_THAT(a.project.ChangesDetail(), HasSubstr("settings of clock.fcproj have changed"));
    ASSERT_TRUE(a.Convert(boxes));
    EXPECT_TRUE(a.conflicts.empty());
    EXPECT_EQ(a.tableAsked, 0);
    ASSERT_TRUE(a.project.Save());
    EXPECT_EQ(a.pathAsked, 1);
    EXPECT_FALSE(a.project.Modified());
    EXPECT_THAT(ReadAll(path), HasSubstr("\nrange = 48 - 58, 65 - 90\n"));
    EXPECT_THAT(ReadAll(path), HasSubstr("\nglyph = 176=U+00B0\n"));
    const std::string window = a.Text();
    EXPECT_NE(fc::ReadIncludeFile(window).Find(176), -1);
    EXPECT_NE(Rows(window, 'D'), Rows(fc::Convert(RequestOf(a.project.Current().settings)).text, 'D'));

    // Opened in another window: the settings and the fixes, unchanged, and the same table.
    Desk b;
    ASSERT_TRUE(b.project.Open(path));
    EXPECT_EQ(b.model.RangeText(), "48 - 58, 65 - 90");
    EXPECT_EQ(b.model.Glyphs(), (std::vector<std::string>{"176=U+00B0"}));
    EXPECT_EQ(b.model.FontFile(), folder.File("DejaVuSans.ttf"));
    EXPECT_EQ(b.project.Fixes(), a.project.Fixes());
    EXPECT_FALSE(b.project.Modified());
    ASSERT_TRUE(b.Convert(b.model.AppliedBoxes()));
    EXPECT_EQ(b.Text(), window);
    const fc::Project loaded = fc::LoadProject(path);
    EXPECT_EQ(window,
              fc::ConvertWithFixes(RequestOf(loaded.settings), loaded.fixes, fc::ConflictChoice::Stop).conversion.text);
}

TEST(ProjectModel, AProjectIsAskedForOnlyWhenItHoldsWhatItsFileDoesNot)
{
    Folder folder;
    Desk d;
    d.model.OpenFontFile(kProjectFont);
    d.model.SetRangeText("65 - 66");
    ASSERT_TRUE(d.Convert(kProject9));
    // Settings alone, without a file: nothing to ask.
    EXPECT_TRUE(d.project.MayClose());
    EXPECT_EQ(d.projectAsked, 0);

    d.Toggle(65, 2, 2);
    EXPECT_THAT(d.project.ChangesDetail(), HasSubstr("(1 code: 65) are in no project file yet"));
    struct Case {
        MainView::QuitAnswer answer;
        std::string path;  // where Save Project As saves; empty: cancelled
        bool closes;
    };
    for (const Case& c : {Case{MainView::QuitAnswer::Cancel, "", false}, Case{MainView::QuitAnswer::Save, "", false},
                          Case{MainView::QuitAnswer::Discard, "", true}}) {
        d.projectAnswer = c.answer;
        d.savePath = c.path;
        EXPECT_EQ(d.project.MayClose(), c.closes);
        EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65}));
    }
    // The table's fixes are the project's: quitting asks of the project alone.
    EXPECT_TRUE(d.model.MayQuit());
    EXPECT_EQ(d.tableAsked, 0);

    // Saved by the question, the project may go.
    d.projectAnswer = MainView::QuitAnswer::Save;
    d.savePath = folder.File("p.fcproj");
    const int asked = d.projectAsked;
    EXPECT_TRUE(d.project.MayClose());
    EXPECT_EQ(d.projectAsked, asked + 1);
    EXPECT_TRUE(fs::exists(d.savePath));
    EXPECT_TRUE(d.project.MayClose());
    EXPECT_EQ(d.projectAsked, asked + 1);

    // A bad file changes nothing: the error names its line.
    const std::string bad = folder.File("bad.fcproj");
    std::ofstream(bad, std::ios::binary) << "font-converter-project 1\nsize = 9\nhue = 3\n";
    try {
        d.project.Open(bad);
        ADD_FAILURE() << "opened";
    } catch (const fc::ProjectError& e) {
        EXPECT_EQ(e.Line(), 3);
        EXPECT_THAT(e.what(), HasSubstr("bad.fcproj: line 3: unknown key 'hue'"));
    }
    EXPECT_EQ(d.project.Path(), folder.File("p.fcproj"));
    EXPECT_EQ(d.model.RangeText(), "65 - 66");
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65}));

    // New Project: no file, no fixes; the table stays, and its edits are the table's now.
    ASSERT_TRUE(d.project.New());
    EXPECT_TRUE(d.project.Path().empty());
    EXPECT_TRUE(d.project.Fixes().empty());
    EXPECT_TRUE(d.model.TableEdited());
    EXPECT_FALSE(d.project.KeepsEdits());
    EXPECT_EQ(d.model.ApplyAndMeasure(kProject9), fc::ui::MainModel::Applied::Kept);
    EXPECT_EQ(d.tableAsked, 1);

    // Opened again, and an edit of it: asked before another project opens; Cancel opens nothing.
    d.discardTable = true;
    ASSERT_TRUE(d.project.Open(folder.File("p.fcproj")));
    EXPECT_EQ(d.FixedCodes(), (std::vector<int>{65}));
    d.model.SetRangeText("65");
    ASSERT_TRUE(d.project.Modified());
    d.projectAnswer = MainView::QuitAnswer::Cancel;
    EXPECT_FALSE(d.project.New());
    EXPECT_EQ(d.project.Path(), folder.File("p.fcproj"));
}

TEST(ProjectModel, AConflictsPicturesStandLevelOnTheBaseline)
{
    fc::FixConflict conflict;
    conflict.fix.baseline = 2;
    conflict.fix.to = fc::GlyphPixels(2, 3);
    conflict.fix.to.Set(0, 0, true);  // two rows above the baseline
    conflict.fix.to.Set(1, 2, true);  // one below it
    conflict.drawn = fc::GlyphPixels(3, 2);
    conflict.drawnBaseline = 1;
    conflict.drawn.Set(2, 0, true);  // the row above the baseline
    const fc::ConflictPictures p = fc::PicturesOf(conflict);
    EXPECT_EQ(p.baseline, 2);
    EXPECT_EQ(Rows(p.fixed), (std::vector<std::string>{"#.", "..", ".#"}));
    EXPECT_EQ(Rows(p.drawn), (std::vector<std::string>{"...", "..#", "..."}));
    // Without a drawing, the fix alone.
    conflict.drawn = {};
    EXPECT_EQ(fc::PicturesOf(conflict).drawn.height, 0);
    EXPECT_EQ(Rows(fc::PicturesOf(conflict).fixed), (std::vector<std::string>{"#.", "..", ".#"}));
}

}  // namespace
