// The main window's model without a widget: what the boxes' texts, the
// range and the options do to the measurement, a run tick by tick up to
// the delivery, and the settings a session stores.
#include "ui/model/MainModel.h"

#include "../support/Collection.h"
#include "../support/SizeMessages.h"

#include "core/Range.h"
#include "core/Style.h"
#include "run/Run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";  // 12 px: 9 pt at 96 dpi
const std::string kTall = std::string(FC_TEST_FONTS) + "/tall.bdf";  // 48 px: 36 pt at 96 dpi

struct FakeHost : fc::HostLink {
    bool connected = false;
    std::vector<std::string> pages, texts;
    bool IsConnected() override { return connected; }
    void SetPageNew(const std::string& name) override { pages.push_back(name); }
    void SetPageText(const std::string& text) override { texts.push_back(text); }
};

struct FakeClipboard : fc::Clipboard {
    std::string text;
    int codePage = 0;
    void SetText(const std::string& t, int page) override
    {
        text = t;
        codePage = page;
    }
};

struct RecordingView : fc::ui::MainView {
    fc::ui::MainModel* model = nullptr;
    std::vector<std::string> statuses;
    std::vector<bool> busy;
    bool discard = false;  // the person's answer to the question
    int asked = 0;
    int discarded = 0;
    void StatusChanged() override { statuses.push_back(model->Status()); }
    void SetBusy(bool on) override { busy.push_back(on); }
    bool ConfirmDiscardTable() override
    {
        ++asked;
        return discard;
    }
    void TableDiscarded() override { ++discarded; }
};

// A model with fakes for the host and the clipboard, the fixture font opened.
struct Session {
    Session() : model(host, clipboard)
    {
        view.model = &model;
        model.SetView(&view);
        model.OpenFontFile(kFixture);
    }
    // The fixture's entry in the font box, at its one size.
    static fc::ui::BoxTexts Boxes(std::string style = "Regular", std::string size = "9")
    {
        return {"Fc Fixture", std::move(style), std::move(size)};
    }

    FakeHost host;
    FakeClipboard clipboard;
    fc::ui::MainModel model;
    RecordingView view;
};

class MainModelTest : public ::testing::Test, public Session {};

struct Typed {
    const char* style;
    const char* size;
    const char* range;
    // What comes of it: the error, or the style applied and the glyphs measured.
    const char* error;
    fc::FontStyle style_applied;
    std::size_t glyphs;
    fc::MeasureOutcome outcome;
};

TEST_F(MainModelTest, TypedTextsAreReadByTheOneParser)
{
    const Typed cases[] = {
        {"bold", "9", "32 - 126", nullptr, fc::FontStyle::Bold, 95, fc::MeasureOutcome::Fits},
        {" Bold  Italic ", " 9 ", "32 - 126", nullptr, fc::FontStyle::BoldItalic, 95, fc::MeasureOutcome::Fits},
        {"Regular", "$09", "65 - 90", nullptr, fc::FontStyle::Regular, 26, fc::MeasureOutcome::Fits},
        {"Regular", "9", "32-126", nullptr, fc::FontStyle::Regular, 0, fc::MeasureOutcome::NoCharacters},
        {"Bolt", "9", "32 - 126", "Style 'Bolt' is not one of Regular, Bold, Italic, Bold Italic", {}, 0, {}},
        {"Regular", "abc", "32 - 126", "Size: 'abc' is not a valid integer value", {}, 0, {}},
        {"Regular", "10", "32 - 126", "has no 13-pixel size", {}, 0, {}},
    };
    for (const Typed& c : cases) {
        SCOPED_TRACE(std::string(c.style) + " / " + c.size + " / " + c.range);
        Session fresh;
        fc::ui::MainModel& m = fresh.model;
        m.SetRangeText(c.range);
        if (c.error) {
            try {
                m.ApplyAndMeasure(fresh.Boxes(c.style, c.size));
                FAIL() << "applied";
            } catch (const fc::Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
            // Nothing of refused settings is taken.
            EXPECT_EQ(m.Measured(), nullptr);
            EXPECT_FALSE(m.SizeOk());
            continue;
        }
        m.ApplyAndMeasure(fresh.Boxes(c.style, c.size));
        EXPECT_EQ(m.CanvasStyle(), c.style_applied);
        EXPECT_EQ(m.CanvasPoints(), 9);
        ASSERT_NE(m.GlyphSetMeasured(), nullptr);
        EXPECT_EQ(m.GlyphSetMeasured()->Items.size(), c.glyphs);
        EXPECT_EQ(m.GlyphSetMeasured()->Outcome, c.outcome);
        EXPECT_EQ(m.SizeOk(), c.outcome == fc::MeasureOutcome::Fits);
        EXPECT_EQ(m.SizeLineIsError(), c.outcome != fc::MeasureOutcome::Fits);
        // The same request as the command line's: a measurement of the same cell.
        const fc::Measurement reference =
            fc::Measure(*fc::ParseSettings(m.Typed(fresh.Boxes(c.style, c.size))).request);
        EXPECT_EQ(m.GlyphSetMeasured()->CellWidth, reference.set.CellWidth);
        EXPECT_EQ(m.GlyphSetMeasured()->CellHeight, reference.set.CellHeight);
    }
}

TEST_F(MainModelTest, TheLinesSayWhatWasMeasured)
{
    model.ApplyAndMeasure(Boxes("bold"));
    EXPECT_EQ(model.FontLine("Fc Fixture"), "Fc Fixture (Bold)");
    EXPECT_EQ(model.SizeLine(), "9 point, maximum size will be " + std::to_string(model.GlyphSetMeasured()->CellWidth) +
                                    " x " + std::to_string(model.GlyphSetMeasured()->CellHeight) + " pixels");
    EXPECT_EQ(model.ServedNote("Fc Fixture"), "Fc Fixture - from " + kFixture);
    // "Working..." shows under a busy cursor while the set is measured, then the window says "Ready".
    ASSERT_FALSE(view.statuses.empty());
    EXPECT_EQ(view.statuses.back(), "Working...");
    EXPECT_EQ(view.busy, (std::vector<bool>{true, false}));

    // A range that selects nothing: the size line says so, and why the range does not.
    model.SetRangeText("32-126");
    model.ApplyAndMeasure(Boxes());
    EXPECT_EQ(model.SizeLine(), " The character range selects no character");
    ASSERT_EQ(model.Warnings().size(), 1u);
    EXPECT_EQ(model.Warnings()[0].field, fc::SettingField::Range);
    EXPECT_NE(model.Warnings()[0].text.find("write '32 - 126'"), std::string::npos) << model.Warnings()[0].text;
}

TEST_F(MainModelTest, ARunConvertsOneGlyphATickAndDeliversTheCommandLinesBytes)
{
    model.SetRangeText("32, 33, 65");
    model.SetTableForm(fc::TableForm::Cdata);
    model.ApplyAndMeasure(Boxes("Italic"));
    model.StartRun();
    view.statuses.clear();
    std::vector<fc::ui::MainModel::Tick> ticks;
    while (model.Running() && ticks.size() < 10) {
        ticks.push_back(model.ConvertNextGlyph());
        if (ticks.back() == fc::ui::MainModel::Tick::Completed) break;
    }
    using Tick = fc::ui::MainModel::Tick;
    EXPECT_EQ(ticks, (std::vector<Tick>{Tick::Converted, Tick::Converted, Tick::Completed}));
    EXPECT_EQ(view.statuses,
              (std::vector<std::string>{"Converting - character $20 (1 of 3)", "Converting - character $21 (2 of 3)",
                                        "Converting - character $41 (3 of 3)"}));
    // The grid shows the last glyph as encoded: 'A' has ink.
    bool ink = false;
    for (int r = 0; r < model.GlyphSetMeasured()->CellHeight; ++r)
        for (int c = 0; c < model.GlyphSetMeasured()->CellWidth; ++c)
            ink = ink || model.Preview().At(c, r) == fc::Mark::Ink;
    EXPECT_TRUE(ink);

    const std::string expected = fc::Convert(*fc::ParseSettings(model.Typed(Boxes("Italic"))).request).text;
    EXPECT_EQ(model.RunText(), expected);
    model.Deliver(model.RunText());
    EXPECT_FALSE(model.Running());
    EXPECT_EQ(clipboard.text, expected);
    EXPECT_EQ(model.Status(), "Font data copied to clipboard");
    // The run's last step: the canvas style back at regular, the grid unscanned.
    EXPECT_EQ(model.CanvasStyle(), fc::FontStyle::Regular);
    EXPECT_EQ(model.Preview().At(0, 0), fc::Mark::Unscanned);
    // The font line still says the style the table was made in.
    EXPECT_EQ(model.FontLine("Fc Fixture"), "Fc Fixture (Italic)");

    // With a host connected, a new page named after the font takes the text instead.
    host.connected = true;
    model.ApplyAndMeasure(Boxes());
    model.StartRun();
    while (model.ConvertNextGlyph() != Tick::Completed) {
    }
    model.Deliver("edited");
    EXPECT_EQ(host.pages, std::vector<std::string>{"FcFixtureFont.inc"});
    EXPECT_EQ(host.texts, std::vector<std::string>{"edited"});
    EXPECT_EQ(clipboard.text, expected);
}

TEST_F(MainModelTest, ACellThatDoesNotFitAbortsAtTheFirstTick)
{
    model.OpenFontFile(kTall);
    model.SetRangeText("73");  // 51 rows
    model.ApplyAndMeasure({"Fc Tall", "Regular", "36"});
    ASSERT_FALSE(model.SizeOk());
    EXPECT_EQ(model.SizeLine(), " Font size is too large, maximum pixels is 50 x 50");
    model.StartRun();
    EXPECT_EQ(model.ConvertNextGlyph(), fc::ui::MainModel::Tick::Aborted);
    EXPECT_FALSE(model.Running());
    EXPECT_EQ(model.Status(), "Conversion aborted");
    EXPECT_TRUE(clipboard.text.empty());
}

// The size line keeps its words; the message beside it is the command
// line's, with the largest size that fits.
TEST_F(MainModelTest, ASizeTooLargeIsSaidWithTheLargestSizeThatFits)
{
    for (const fc::test::SizeMessageCase& c : fc::test::SizeMessageCases()) {
        SCOPED_TRACE(c.name);
        if (!std::filesystem::exists(c.fontFile)) continue;
        const std::string family = model.OpenFontFile(c.fontFile);
        model.SetRangeText(c.range.empty() ? fc::kDefaultRangeText : c.range);
        model.SetDpi(c.dpi);
        model.ApplyAndMeasure({family, "Regular", c.size});
        ASSERT_FALSE(model.SizeOk());
        EXPECT_EQ(model.SizeLine(), " Font size is too large, maximum pixels is 50 x 50");
        EXPECT_EQ(model.SizeMessage(), c.message);
    }
    // A size that fits has nothing to say.
    model.OpenFontFile(kTall);
    model.SetRangeText("65");
    model.SetDpi(96);
    model.ApplyAndMeasure({"Fc Tall", "Regular", "36"});
    ASSERT_TRUE(model.SizeOk());
    EXPECT_EQ(model.SizeMessage(), "");
}

TEST_F(MainModelTest, ARunThatFailsSaysSoAndDeliversNothing)
{
    // Every glyph of the tall fixture in fixed width takes 351 bytes: the
    // 187th would start past what the 16-bit index reaches.
    model.OpenFontFile(kTall);
    model.SetRangeText("32 - 72, 74 - 76, 78 - 255");
    model.SetFixedWidth(true);
    model.ApplyAndMeasure({"Fc Tall", "Regular", "36"});
    ASSERT_TRUE(model.SizeOk());
    ASSERT_TRUE(model.StartRun());
    std::string failure;
    try {
        while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
        }
    } catch (const fc::Error& e) {
        failure = e.what();
    }
    EXPECT_TRUE(failure.starts_with("The font table is too large for its 16-bit index")) << failure;
    EXPECT_EQ(model.Status(), "Conversion failed: " + failure);
    model.EndRun();
    EXPECT_FALSE(model.Running());
    EXPECT_TRUE(clipboard.text.empty());
}

// What becomes of the data window's table when a step would discard it:
// the person is asked only when they edited it, and their answer stands.
struct Discarding {
    const char* step;  // "apply", "run", "failing apply"
    bool edited;
    bool discard;  // the answer, when asked
    // What comes of it.
    bool asked;
    bool goesOn;  // the settings taken, or the run started
};

TEST_F(MainModelTest, AnEditedTableIsAskedForBeforeAnApplyOrARunDiscardsIt)
{
    const Discarding cases[] = {
        {"apply", false, false, false, true},
        {"apply", true, true, true, true},
        {"apply", true, false, true, false},
        {"run", false, false, false, true},
        {"run", true, true, true, true},
        {"run", true, false, true, false},
        {"failing apply", true, true, false, false},
    };
    for (const Discarding& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.edited ? ", edited" : "") + (c.discard ? ", discard" : ", keep"));
        Session fresh;
        fc::ui::MainModel& m = fresh.model;
        m.ApplyAndMeasure(fresh.Boxes());
        const std::size_t glyphs = m.GlyphSetMeasured()->Items.size();
        // The person's edit: a line typed into the table.
        if (c.edited) {
            ASSERT_TRUE(m.Document().Edit({{0, 0, {"' mine"}}}));
        }
        fresh.view.discard = c.discard;
        fresh.view.discarded = 0;
        fc::ui::Choices next = m.Chosen();
        next.range = "65";
        const std::string step = c.step;
        bool wentOn = false;
        if (step == "apply") {
            wentOn = m.ApplyAndMeasure(fresh.Boxes("Bold"), next) == fc::ui::MainModel::Applied::Done;
        } else if (step == "run") {
            wentOn = m.StartRun();
            EXPECT_EQ(m.Running(), wentOn);
        } else {
            EXPECT_THROW(m.ApplyAndMeasure(fresh.Boxes("Bold", "abc"), next), fc::Error);
            // The choices stand for the person to put the size right; nothing was measured.
            EXPECT_EQ(m.RangeText(), "65");
        }
        EXPECT_EQ(fresh.view.asked, c.asked ? 1 : 0);
        EXPECT_EQ(fresh.view.discarded, wentOn ? 1 : 0);
        EXPECT_EQ(m.TableEdited(), c.edited && !wentOn);
        if (step == "apply") {
            // Taken together, or nothing at all.
            EXPECT_EQ(m.RangeText(), wentOn ? "65" : fc::kDefaultRangeText);
            EXPECT_EQ(m.GlyphSetMeasured()->Items.size(), wentOn ? 1u : glyphs);
            EXPECT_EQ(m.CanvasStyle(), wentOn ? fc::FontStyle::Bold : fc::FontStyle::Regular);
            EXPECT_EQ(m.AppliedBoxes(), wentOn ? fresh.Boxes("Bold") : fresh.Boxes());
            if (!wentOn) {
                EXPECT_EQ(m.Status(), "Settings not applied: your changes to the table are kept");
            }
        }
        if (step == "failing apply") {
            EXPECT_EQ(m.GlyphSetMeasured()->Items.size(), glyphs);
        }
    }
}

TEST_F(MainModelTest, NotesSayWhatTheTableWillCarry)
{
    // The fixture has 7 of the codes 32 to 126; the range is written without blanks in part.
    model.SetRangeText("32 - 126, 200-210");
    model.ApplyAndMeasure(Boxes("bold italic"));
    const fc::Measurement reference = fc::Measure(*fc::ParseSettings(model.Typed(Boxes("bold italic"))).request);
    ASSERT_EQ(reference.missing.size(), 88u);
    const std::vector<std::string> measured = fc::MeasureWarnings(reference);
    ASSERT_EQ(measured.size(), 1u);
    ASSERT_EQ(model.Notes().size(), 2u);
    // The range's word first, then the codes without a glyph: short in the status bar, in full beside it.
    EXPECT_EQ(model.Notes()[0], fc::RangeWarnings("32 - 126, 200-210").front());
    EXPECT_EQ(model.Notes()[1], "88 codes of the range have no glyph in this font");
    EXPECT_EQ(model.Details()[1], measured.front());
    model.ShowReady();
    EXPECT_EQ(model.Status(), model.Notes()[0] + "; " + model.Notes()[1]);
    EXPECT_TRUE(model.StatusShowsNotes());
    // The style as the list spells it.
    EXPECT_EQ(model.FontLine("Fc Fixture"), "Fc Fixture (Bold Italic)");
    // The delivery says them again: the table carries them.
    ASSERT_TRUE(model.StartRun());
    while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
    }
    model.Deliver(model.RunText());
    EXPECT_EQ(model.Status(), "Font data copied to clipboard; " + model.Notes()[0] + "; " + model.Notes()[1]);
    EXPECT_EQ(model.TableName(), "FcFixtureBoldItalic_9");

    // Settings that say what they seem: "Ready".
    model.SetRangeText("65, 87");
    model.ApplyAndMeasure(Boxes());
    EXPECT_TRUE(model.Notes().empty());
    model.ShowReady();
    EXPECT_EQ(model.Status(), "Ready");
    EXPECT_FALSE(model.StatusShowsNotes());
    EXPECT_EQ(model.FontLine("Fc Fixture"), "Fc Fixture");
    EXPECT_EQ(model.TableName(), "FcFixture_9");
}

TEST_F(MainModelTest, AFamilyDrawnByASubstituteIsSaidOnTheFontLine)
{
    if (!fc::HasFontList()) GTEST_SKIP() << "no font list in this build";
    const std::string name = "Zz No Such Font";
    const fc::ServedFont served = fc::ServedFamily(name, fc::FontStyle::Regular);
    ASSERT_EQ(served.kind, fc::ServedFont::Kind::Substitute);
    model.ApplyAndMeasure({name, "Regular", "10"});
    EXPECT_EQ(model.FontLine(name), name + " - drawn with " + served.family);
    ASSERT_FALSE(model.Notes().empty());
    EXPECT_EQ(model.Notes().front(), "'" + name + "' is not installed; drawn with " + served.family);
    // Another text in the box than the one applied: the line does not claim a substitute for it.
    EXPECT_EQ(model.FontLine("Other"), "Other");
}

struct MapStore : fc::ui::SettingsStore {
    std::map<std::string, std::string> values;
    std::optional<std::string> Get(const char* key) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void Set(const char* key, const std::string& value) override { values[key] = value; }
    void Remove(const char* key) override { values.erase(key); }
};

TEST_F(MainModelTest, StoredSettingsComeBackAsTheyWereLeft)
{
    model.SetRangeText("65 - 90");
    model.SetTableForm(fc::TableForm::Cdata);
    model.SetFixedWidth(true);
    model.SetCodePage(1251);
    MapStore store;
    fc::ui::SaveSettings(store, model.ToStore(Boxes("Bold", "9")));
    EXPECT_EQ(store.values.at(fc::ui::keys::kFontFile), kFixture);

    FakeHost otherHost;
    FakeClipboard otherClipboard;
    fc::ui::MainModel next(otherHost, otherClipboard);
    const fc::ui::StoredSettings stored = fc::ui::LoadSettings(store);
    next.Restore(stored);
    EXPECT_EQ(next.RangeText(), "65 - 90");
    EXPECT_EQ(next.Options(), (fc::Options{fc::TableForm::Cdata, fc::Scan::Columns, true}));
    EXPECT_EQ(next.CodePage(), 1251);
    EXPECT_EQ(next.FontFile(), kFixture);
    EXPECT_EQ(next.FontFileFamily(), "Fc Fixture");
    EXPECT_EQ(stored.fontName, std::optional<std::string>("Fc Fixture"));
    EXPECT_EQ(stored.style, std::optional<std::string>("Bold"));

    // Another entry of the list: the file is not stored, and a stored one is removed.
    fc::ui::SaveSettings(store, next.ToStore({"DejaVu Sans", "Regular", "10"}));
    EXPECT_EQ(store.values.count(fc::ui::keys::kFontFile), 0u);
    // A file gone since is forgotten quietly; a code page that is none is ignored.
    store.values[fc::ui::keys::kFontFile] = "/no/such/font.ttf";
    store.values[fc::ui::keys::kCodePage] = "1234";
    fc::ui::MainModel third(otherHost, otherClipboard);
    third.Restore(fc::ui::LoadSettings(store));
    EXPECT_TRUE(third.FontFile().empty());
    EXPECT_EQ(third.CodePage(), fc::kDefaultCodePage);
}

TEST_F(MainModelTest, ACollectionsFaceIsConvertedStoredAndRestored)
{
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string ttc =
        (std::filesystem::temp_directory_path() / ("fc-model-faces-" + std::to_string(::getpid()) + ".ttc")).string();
    fc::test::WriteCollection(ttc, {dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSerif.ttf"});
    EXPECT_EQ(model.OpenFontFile(ttc, "1"), "DejaVu Serif");
    const fc::ui::BoxTexts boxes{"DejaVu Serif", "Regular", "12"};
    ASSERT_EQ(model.ApplyAndMeasure(boxes), fc::ui::MainModel::Applied::Done);
    ASSERT_NE(model.Measured(), nullptr);
    EXPECT_EQ(model.Measured()->fontName, "DejaVu Serif");  // the table is named after the face
    MapStore store;
    fc::ui::SaveSettings(store, model.ToStore(boxes));
    EXPECT_EQ(store.values.at("font/face"), "1");

    FakeHost otherHost;
    FakeClipboard otherClipboard;
    fc::ui::MainModel next(otherHost, otherClipboard);
    next.Restore(fc::ui::LoadSettings(store));
    EXPECT_EQ(next.FontFileFamily(), "DejaVu Serif");
    // A face the file no longer holds: the file's first face stands.
    store.values["font/face"] = "7";
    fc::ui::MainModel third(otherHost, otherClipboard);
    third.Restore(fc::ui::LoadSettings(store));
    EXPECT_EQ(third.FontFile(), ttc);
    EXPECT_EQ(third.FontFileFamily(), "DejaVu Sans");
    // Opening a file again starts at its first face.
    EXPECT_EQ(model.OpenFontFile(ttc), "DejaVu Sans");
    std::filesystem::remove(ttc);
}

TEST_F(MainModelTest, TheDisplaysSettingsReachTheParserAndComeBackStored)
{
    const std::string display = std::string(FC_TEST_FONTS) + "/display.bdf";
    const std::string icons = std::string(FC_TEST_FONTS) + "/display-icons.bdf";
    model.OpenFontFile(display);
    // A bitmap font's size list is its own pixel sizes; an outline font's the points.
    EXPECT_EQ(fc::ui::MainModel::SizeChoices(display), std::vector<std::string>{"12px"});
    EXPECT_EQ(fc::ui::MainModel::SizeChoices("").front(), "8");
    EXPECT_EQ(fc::ui::MainModel::SizeChoices("").back(), "36");

    model.SetRangeText("48, 49, 55, 106");
    model.SetTabularDigits(true);
    model.SetGlyphs({"128=" + icons + ":U+E000"});
    model.SetBudget("60");
    const fc::ui::BoxTexts boxes{"Fc Display", "Regular", "12 px"};
    model.ApplyAndMeasure(boxes);
    EXPECT_EQ(model.SizeLine(), "12px, maximum size will be 5 x 9 pixels");
    // Over the budget the run's last tick refuses the table.
    model.StartRun();
    EXPECT_THROW(
        {
            while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
            }
        },
        fc::Error);
    model.EndRun();

    model.SetBudget("70");
    model.ApplyAndMeasure(boxes);
    model.StartRun();
    while (model.ConvertNextGlyph() != fc::ui::MainModel::Tick::Completed) {
    }
    // The command line's bytes for the same settings.
    const std::string expected = fc::Convert(*fc::ParseSettings(model.Typed(boxes)).request).text;
    EXPECT_EQ(model.RunText(), expected);
    EXPECT_NE(expected.find("' from U+E000 of display-icons.bdf"), std::string::npos);
    model.Deliver(model.RunText());
    // 2 + 10 index bytes, three digits 6 wide of 13 bytes, the box of 11 and j of 7.
    EXPECT_EQ(model.SizeLine(), "12px, maximum size will be 5 x 9 pixels, 69 of 70 bytes");

    MapStore store;
    fc::ui::SaveSettings(store, model.ToStore(boxes));
    fc::ui::MainModel next(host, clipboard);
    next.Restore(fc::ui::LoadSettings(store));
    EXPECT_TRUE(next.Options().tabularDigits);
    EXPECT_EQ(next.Glyphs(), model.Glyphs());
    EXPECT_EQ(next.Budget(), "70");
}

TEST(MainModelRange, FromAProgramAddsItsCharactersAsRangeText)
{
    const std::string path = ::testing::TempDir() + "/from-a-program.bas";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Print \"Temp 23\xC2\xB0\" ' \"x\"\nREM \"y\"\n", f);
    std::fclose(f);
    const fc::ui::ProgramRange added = fc::ui::MainModel::RangeFromProgram(path, 1252, "65 - 66");
    EXPECT_EQ(added.rangeText, "65 - 66, 32, 50 - 51, 84, 101, 109, 112, 176");
    EXPECT_TRUE(added.warnings.empty());
    EXPECT_EQ(fc::ui::MainModel::RangeFromProgram(path, 1252, " ").rangeText, "32, 50 - 51, 84, 101, 109, 112, 176");
    std::remove(path.c_str());
    EXPECT_THROW(fc::ui::MainModel::RangeFromProgram(path, 1252, ""), fc::Error);
}

// The program's codes join the range text the person typed without
// changing what that text selects: a range that ends in a dash or opens a
// quote would swallow codes written after it, so then the range comes back
// as the codes both select.
TEST(MainModelRange, FromAProgramKeepsWhatTheRangeSelected)
{
    const std::string path = ::testing::TempDir() + "/from-a-program-joined.bas";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("Print \"j\"\n", f);
    std::fclose(f);
    for (const char* range : {"65 -", "\"65", "65, \"66", "- 65", "48 - 57", "$41"}) {
        SCOPED_TRACE(range);
        const std::string text = fc::ui::MainModel::RangeFromProgram(path, 1252, range).rangeText;
        fc::CodeSet expected = fc::RangeCodes(range);
        expected['j'] = true;
        const fc::CodeSet got = fc::RangeCodes(text);
        for (int code = 32; code <= 255; ++code)
            EXPECT_EQ(got[static_cast<std::size_t>(code)], expected[static_cast<std::size_t>(code)])
                << "code " << code << " in " << text;
    }
    EXPECT_EQ(fc::ui::MainModel::RangeFromProgram(path, 1252, "48 - 57").rangeText, "48 - 57, 106");
    std::remove(path.c_str());
}

}  // namespace
