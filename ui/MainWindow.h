// The main window: the widgets of the layout wired to the model, which
// holds the state and makes the decisions. Each event handler hands its
// event to the model and shows what the model says.
#pragma once

#include "ui/FontBoxEntries.h"
#include "ui/MainLayout.h"
#include "ui/model/MainModel.h"
#include "ui/ProjectCommands.h"
#include "ui/RunControls.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Dialogs;
class QPainter;
class DataWindow;
class RangeDialog;

class MainWindow : public QMainWindow, public MainWidgets, public fc::ui::MainView {
    Q_OBJECT
public:
    // The range dialog and the data window exist before the main window:
    // showing it may use the one, a run writes into the other.
    // The dialogs ask the person (tests answer them).
    MainWindow(fc::ui::MainModel& model, RangeDialog& range, DataWindow& data, Dialogs& dialogs,
               QWidget* parent = nullptr);
    MainWindow(fc::ui::MainModel& model, RangeDialog& range, DataWindow& data, QWidget* parent = nullptr);
    ~MainWindow() override;

    fc::ui::MainModel& Model() { return model_; }
    // The boxes' texts as they stand.
    fc::ui::BoxTexts Boxes() const;
    // Makes a font file's family an entry of the font box, selects it and
    // applies the settings. False when the file cannot be read as a font
    // (after the report; nothing changes), when the settings fail with it
    // (after the report; the file stays chosen) and when the person keeps
    // their edited table (nothing changes).
    bool OpenFontFile(const QString& path);
    // File > Open Include File: the file's text (8-bit in the chosen code
    // page, LF or CR LF) takes the data window's place as if a run had just
    // written it, and the Preview window opens on it, problems and all.
    // False when it cannot be read or is too large (after the report), and
    // when the person keeps their edited table; nothing changes then.
    bool OpenIncludeFile(const QString& path);
    // Stores the settings the next start begins with (done when the window closes).
    void SaveSettings() const;
    static inline const char* const kDiscardQuestion = fc::ui::MainModel::kDiscardQuestion;
    static inline const char* const kQuitQuestion = "Save your changes to the table before you quit?";

    // ---- fc::ui::MainView ----
    void StatusChanged() override;
    void PreviewResized() override;
    void PreviewChanged() override;
    void PaintNow() override;
    void SetBusy(bool busy) override;
    bool ConfirmDiscardTable() override;
    void TableDiscarded() override;
    QuitAnswer AskSaveBeforeQuit() override;
    bool SaveTable() override;

    // ---- the project (ProjectCommands) ----
    // The settings of the window and the glyphs fixed in the Preview, kept
    // in a project file; the title names it, with "*" for changes not saved.
    fc::ui::ProjectModel& Project() { return project_->Model(); }
    // File > New Project: no file, no fixes; the settings stay.
    void NewProject() { project_->NewProject(); }
    // File > Open Project...: the file chosen, then OpenProject.
    void ChooseProject() { project_->ChooseProject(); }
    // Sets the boxes, the menus and the choices as the project says and
    // applies them; its fixes are drawn in by the next Convert. False when
    // it cannot be read (after the report, naming the line; nothing
    // changes) and when the person stays with their project or their table.
    bool OpenProject(const QString& path) { return project_->OpenProject(path); }
    // File > Save Project (Save Project As... without a file) and Save Project As....
    bool SaveProject() { return project_->SaveProject(); }
    bool SaveProjectAs() { return project_->SaveProjectAs(); }
    static inline const char* const kProjectQuestion = fc::ui::ProjectModel::kSaveQuestion;

    // ---- commands ----
    // Shows the font list and the settings the last session left, on the first show.
    void ShowStartingSettings();
    // A box was finished, picked or left: the settings are applied.
    void ApplyBoxes();
    // Convert (the button, F5): applies the settings and starts a run.
    void StartConversion();
    // The run's timer: one glyph more.
    void ConvertNextGlyph();
    void DrawGridCell(QPainter& canvas, int col, int row, const QRect& rect);
    // File > Exit and the Close button: the window closes, asked first when
    // the table was edited (closeEvent).
    void Exit();
    void ScanRows();
    void ScanColumns();
    void MakeCdataTable();
    void MakeCodeTable();
    // An on/off item of the Options menu: its setting turned over.
    void ToggleOption(const fc::SettingEntry& entry);
    // Options > Glyph Sources... and Options > Flash Budget...: their
    // dialogs, then the settings applied with what they hold.
    void EditGlyphSources();
    void EditBudget();
    // Options > Code Page: codes 128 to 255 draw, and the text is written, in this code page.
    void ChooseCodePage(int codePage);
    void EditRange();
    void ShowPreview();
    void ShowTableText();
    void ChooseFontFile();
    void ChooseIncludeFile();
    void SaveTableAs();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Wire();
    // Applying the boxes with these choices and measuring; throws where the
    // steps fail. Whatever the outcome, the boxes and the menus show the
    // settings that stand: when the person keeps their edited table, the
    // boxes go back to the texts last applied. The focus stays where it is.
    fc::ui::MainModel::Applied ApplyAndMeasure(const fc::ui::Choices& choices);
    fc::ui::MainModel::Applied ApplyAndMeasure() { return ApplyAndMeasure(model_.Chosen()); }
    // Runs a handler that applies the settings: a failure is reported and
    // leaves the status bar at " Ready", since nothing is at work any more.
    template <class Body>
    void ApplyHandler(Body&& body);
    // The boxes as the last session left them.
    void RestoreBoxes(const fc::ui::StoredSettings& stored);
    // The options' check marks as the model holds them.
    void ShowChoices();
    // Widens the window, where the screen has room, for a line it cuts, and
    // narrows it again, down to its laid-out width, once the lines are shorter.
    void MakeRoomForTexts();
    // The family that really draws the font box's name, on the box and the preview.
    void ShowServedFamily();
    // The size box's list for the font the boxes and `choices` stand for: a
    // bitmap font file's own sizes ("14px"), else the points; the box's text
    // becomes one of a bitmap font's sizes when it converts at none.
    void ShowSizeChoices(const fc::ui::Choices& choices);
    // A project's settings in the boxes and the menus, applied (ProjectCommands::ApplySettings).
    bool ApplyProjectSettings(const fc::ui::ProjectModel::WindowSettings& settings);

    fc::ui::MainModel& model_;
    RangeDialog& range_;
    DataWindow& data_;
    Dialogs& dialogs_;
    std::unique_ptr<RunControls> run_;
    std::unique_ptr<ProjectCommands> project_;  // over model_, which outlives it
    bool applying_ = false;
    bool fitted_ = false;  // fitted at the first show, the frame guessed
    bool fittedFramed_ = false;  // fitted again once the window manager's frame was known
    int laidOutWidth_ = 0;  // the layout's own width, which MakeRoomForTexts widens
    int laidOutClientWidth_ = 0;
    int busy_ = 0;
    std::unique_ptr<FontBoxEntries> fontEntries_;  // the font box's entries of opened font files
    std::string sizeChoicesFile_;  // the font file the size box lists the sizes of ("": the points)
};
