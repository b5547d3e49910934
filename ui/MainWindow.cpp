#include "ui/MainWindow.h"

#include "qxPluginMgr.h"
#include "run/Settings.h"
#include "ui/BudgetDialog.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/FontNameLabel.h"
#include "ui/GlyphSourcesDialog.h"
#include "ui/QtAdapters.h"
#include "ui/DataWindow.h"
#include "ui/PreviewWindow.h"
#include "ui/RangeDialog.h"
#include "ui/WindowParts.h"
#include "ui/model/DisplayChoices.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

MainWindow::MainWindow(fc::ui::MainModel& model, RangeDialog& range, DataWindow& data, QWidget* parent)
    : MainWindow(model, range, data, SystemDialogs(), parent)
{}

MainWindow::MainWindow(fc::ui::MainModel& model, RangeDialog& range, DataWindow& data, Dialogs& dialogs,
                       QWidget* parent)
    : QMainWindow(parent), model_(model), range_(range), data_(data), dialogs_(dialogs)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QString::fromLatin1(kApplicationTitle));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Laid out at 106 dpi with a text height of 14.
    const LayoutScale s(QStringLiteral("Tahoma"), 12, 106, 14, ScreenDpi());
    setFont(s.Font());
    BuildMainLayout(this, *this, s, model_.CodePage());
    fontEntries_ = std::make_unique<FontBoxEntries>(*FontBox);
    Wire();
    run_ = std::make_unique<RunControls>(
        model_, *this, dialogs_, *this,
        RunControls::Hooks{[this](const std::function<void()>& body) { ApplyHandler(body); },
                           [this] { return ApplyAndMeasure() == fc::ui::MainModel::Applied::Done; },
                           [this] { project_->ShowRunNote(); }});
    project_ = std::make_unique<ProjectCommands>(
        model_, *this, *this, dialogs_,
        [this](const fc::ui::ProjectModel::WindowSettings& settings) { return ApplyProjectSettings(settings); });
    // The window is as large as the layout, or as the screen allows: it may
    // be made shorter (the grid's area scrolls), never larger.
    ensurePolished();
    MainMenu->ensurePolished();
    const int menu = MainMenu->heightForWidth(Client->maximumWidth());
    setMinimumSize(Client->minimumSize() + QSize(0, menu));
    setMaximumSize(Client->maximumSize() + QSize(0, menu));
    resize(maximumSize());
    laidOutWidth_ = maximumWidth();
    laidOutClientWidth_ = Client->maximumWidth();
    // As large as the screen's room allows, in its middle.
    FitWindowToScreen(this, ScreenFit::Fill);
    // Where the window was last time, if that is still on a screen. The
    // client area's corner is kept: before the first show the frame is not
    // known, and window managers place an unmapped window by its client area.
    if (const auto corner = QtSettingsStore().WindowCorner();
        corner && QGuiApplication::screenAt(*corner + QPoint(8, 8)))
        setGeometry(QRect(*corner, geometry().size()));

    model_.SetDpi(ScreenDpi());
    model_.SetView(this);

    // Announce the program to the host library with our top-level window.
    // Done last: changing window flags afterwards would replace the handle.
    ::Connect(static_cast<std::uintptr_t>(winId()));
}

MainWindow::~MainWindow()
{
    data_.ProjectFile = nullptr;
    ConvertTimer->stop();
    model_.EndRun();
    model_.SetView(nullptr);
}

void MainWindow::Wire()
{
    connect(OpenFontFileItem, &QAction::triggered, this, &MainWindow::ChooseFontFile);
    connect(OpenIncludeFileItem, &QAction::triggered, this, &MainWindow::ChooseIncludeFile);
    connect(ConvertItem, &QAction::triggered, this, &MainWindow::StartConversion);
    connect(SaveAsItem, &QAction::triggered, this, &MainWindow::SaveTableAs);
    connect(ExitItem, &QAction::triggered, this, &MainWindow::Exit);
    connect(ScanAlongXItem, &QAction::triggered, this, &MainWindow::ScanRows);
    connect(ScanAlongYItem, &QAction::triggered, this, &MainWindow::ScanColumns);
    connect(AsCdataTableItem, &QAction::triggered, this, &MainWindow::MakeCdataTable);
    connect(AsCodeTableItem, &QAction::triggered, this, &MainWindow::MakeCodeTable);
    for (const auto& [entry, option] : OptionItems)
        connect(option, &QAction::triggered, this, [this, entry = entry] { ToggleOption(*entry); });
    connect(GlyphSourcesItem, &QAction::triggered, this, &MainWindow::EditGlyphSources);
    connect(BudgetItem, &QAction::triggered, this, &MainWindow::EditBudget);
    connect(SetRangeItem, &QAction::triggered, this, &MainWindow::EditRange);
    connect(GridSetRangeItem, &QAction::triggered, this, &MainWindow::EditRange);
    connect(PreviewItem, &QAction::triggered, this, &MainWindow::ShowPreview);
    connect(TableTextItem, &QAction::triggered, this, &MainWindow::ShowTableText);
    for (QAction* action : CodePageMenu->actions())
        connect(action, &QAction::triggered, this, [this, action] { ChooseCodePage(action->data().toInt()); });

    // All three boxes apply the settings, so the size line always describes
    // the font the box shows.
    connect(FontBox, &AutoComboBox::Change, this, &MainWindow::ApplyBoxes);
    connect(StyleBox, &AutoComboBox::Change, this, &MainWindow::ApplyBoxes);
    connect(SizeBox, &AutoComboBox::Change, this, &MainWindow::ApplyBoxes);
    SizeBox->WaitsAtPause = [](const QString& text) { return fc::ui::SizeTextUnfinished(text.toStdString()); };
    SizeBox->EnterTakesTyped = true;
    connect(ConvertButton, &QPushButton::clicked, this, &MainWindow::StartConversion);
    connect(CloseButton, &QPushButton::clicked, this, &MainWindow::Exit);
    connect(ConvertTimer, &QTimer::timeout, this, &MainWindow::ConvertNextGlyph);
    Grid->DrawCell = [this](QPainter& canvas, int col, int row, const QRect& rect) {
        DrawGridCell(canvas, col, row, rect);
    };
    connect(Grid, &PreviewGrid::Click, this, &MainWindow::ShowTableText);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { GridMenu->popup(Grid->mapToGlobal(at)); });
    // The grid's focus mark: its frame in the highlight colour, twice as wide.
    connect(Grid, &PreviewGrid::FocusChanged, this, [this](bool focused) {
        CellFrame->SetEdge(focused ? palette().color(QPalette::Highlight) : QColor(0x80, 0x80, 0x80), focused ? 2 : 1);
    });

    // File > Exit in the data window and the Preview ends the program as here.
    connect(&data_, &DataWindow::ExitAsked, this, &MainWindow::Exit);
    // The project opened is an input no file saved from the data window replaces.
    data_.ProjectFile = [this] { return project_->Model().Path(); };
    connect(&data_, &DataWindow::SaveProjectAsked, this, &MainWindow::SaveProject);
    connect(&data_, &DataWindow::Saved, this,
            [this](const QString& message) { model_.ShowStatus(message.toStdString()); });
}

fc::ui::BoxTexts MainWindow::Boxes() const
{
    return {FontBox->currentText().toStdString(), StyleBox->currentText().toStdString(),
            SizeBox->currentText().toStdString()};
}

// ---- window events ----

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring from the task bar is not a show of the form.
    if (event->spontaneous()) return;
    if (!fitted_) {
        fitted_ = true;
        FitWindowToScreen(this, ScreenFit::Fill);
    }
    ShowStartingSettings();
}

void MainWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // The window manager has framed the window: the frame's size is known now.
    if (fitted_ && !fittedFramed_ && frameGeometry().size() != size()) {
        fittedFramed_ = true;
        FitWindowToScreen(this, ScreenFit::Fill);
    }
}

void MainWindow::ShowStartingSettings()
{
    RunHandler(dialogs_, this, [&] {
        QStringList names;
        if (fc::HasFontList())
            for (const std::string& name : fc::FontList()) names.push_back(FromUtf8(name));
        FontBox->clear();
        FontBox->addItems(names);

        FontBox->SetItemIndex(FontBox->IndexOfNoCase(QStringLiteral("Arial")));
        // Where no family of that name is installed, the name is asked for as typed.
        if (FontBox->ItemIndex() < 0) FontBox->setEditText(QStringLiteral("Arial"));
        StyleBox->SetItemIndex(StyleBox->IndexOfNoCase(QStringLiteral("Regular")));
        SizeBox->SetItemIndex(SizeBox->IndexOfNoCase(QStringLiteral("10")));

        const fc::ui::StoredSettings stored = fc::ui::LoadSettings(QtSettingsStore());
        model_.Restore(stored);
        RestoreBoxes(stored);
        ShowChoices();
        if (!model_.TableEdited()) model_.Document().Clear(model_.CodePage());

        // What the last session left is shown as it was; when it no longer
        // applies (a font file gone, a size without a strike) the report says
        // why, and Convert waits for settings that do.
        run_->SetConvertEnabled(false);
        model_.ApplyAndMeasure(Boxes());
        run_->SetConvertEnabled(model_.SizeOk());
        model_.ShowReady();
        ShowServedFamily();
        Grid->setFocus(Qt::OtherFocusReason);
    });
}

void MainWindow::RestoreBoxes(const fc::ui::StoredSettings& stored)
{
    if (!model_.FontFile().empty()) {
        fontEntries_->AddStored(FromUtf8(model_.FontFileFamily()));
    }
    if (stored.fontName) RestoreBox(FontBox, FromUtf8(*stored.fontName));
    ShowSizeChoices(model_.Chosen());
    if (stored.style) RestoreBox(StyleBox, FromUtf8(*stored.style));
    if (stored.size) RestoreBox(SizeBox, FromUtf8(*stored.size));
}

void MainWindow::ShowChoices()
{
    ShowOptionMarks(*this, model_);
}

void MainWindow::SaveSettings() const
{
    QtSettingsStore store;
    fc::ui::SaveSettings(store, model_.ToStore(Boxes()));
    store.SetWindowCorner(geometry().topLeft());
    store.Sync();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // An edited table is not lost without a word, however the program ends;
    // nor is a project.
    if (!model_.MayQuit() || !project_->MayClose()) {
        event->ignore();
        return;
    }
    SaveSettings();
    QMainWindow::closeEvent(event);
}

// ---- applying the settings ----

fc::ui::MainModel::Applied MainWindow::ApplyAndMeasure(const fc::ui::Choices& choices)
{
    // Typed text in any box is part of these settings already.
    for (AutoComboBox* box : {FontBox, StyleBox, SizeBox}) box->Settle();
    // The size list follows the font first: a bitmap font's sizes, and the
    // box on one of them, before the settings are read.
    ShowSizeChoices(choices);
    const bool wasApplying = applying_;
    applying_ = true;
    struct Done {
        bool& flag;
        bool was;
        ~Done() { flag = was; }
    } done{applying_, wasApplying};

    fc::ui::MainModel::Applied applied;
    try {
        applied = model_.ApplyAndMeasure(Boxes(), choices);
    } catch (...) {
        // The menus show the options that stand; the boxes keep the typed
        // text to correct, but for a size the settings refuse: the size box
        // shows the size in effect again, selected to type over (the report
        // names what was typed).
        ShowChoices();
        const fc::ParsedSettings parsed = fc::ParseSettings(model_.Typed(Boxes(), choices));
        if (std::any_of(parsed.errors.begin(), parsed.errors.end(),
                        [](const fc::SettingMessage& m) { return m.field == fc::SettingField::Size; })) {
            const QSignalBlocker quiet(SizeBox);
            RestoreBox(SizeBox, FromUtf8(model_.AppliedBoxes().size));
            SizeBox->lineEdit()->selectAll();
        }
        throw;
    }
    ShowChoices();
    if (applied == fc::ui::MainModel::Applied::Kept) {
        // Back to what the lines describe.
        const fc::ui::BoxTexts& was = model_.AppliedBoxes();
        RestoreBox(FontBox, FromUtf8(was.font));
        RestoreBox(StyleBox, FromUtf8(was.style));
        ShowSizeChoices(model_.Chosen());
        RestoreBox(SizeBox, FromUtf8(was.size));
        StatusChanged();
        return applied;
    }
    SpellAsApplied(*this, model_);
    run_->SetConvertEnabled(model_.SizeOk());
    model_.ShowReady();
    const int index = FontBox->ItemIndex();
    const QString shown = index >= 0 ? FontBox->itemText(index) : QString();
    // A font file's family is drawn from the file by the converter itself.
    const bool fromFile = !model_.FontFile().empty() && shown == FromUtf8(model_.FontFileFamily());
    FontNamePreview->ShowFontPreview(shown, fromFile ? FileNameFromStd(model_.FontFile()) : QString());
    ShowServedFamily();
    return applied;
}

template <class Body>
void MainWindow::ApplyHandler(Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        StatusPanel->setText(QStringLiteral(" Ready"));
        StatusPanel->setToolTip(QString());
        ShowErrorReport(dialogs_, e.what(), this);
    }
}

void MainWindow::ApplyBoxes()
{
    // The boxes are disabled during a run; a box left while being disabled
    // must not empty the text the run is writing. Nor may a box that loses the
    // focus to an apply start another one inside it.
    if (model_.Running() || applying_) return;
    // A box applies when the user finished typing, picked an entry or left
    // it: the focus stays where the user put it (in the box, or wherever
    // Tab or a click took it).
    ApplyHandler([&] { ApplyAndMeasure(); });
}

void MainWindow::ShowSizeChoices(const fc::ui::Choices& choices)
{
    const std::string file = fc::ui::MainModel::IsFontFileEntry(choices, FontBox->currentText().toStdString())
                                 ? choices.fontFile
                                 : std::string();
    if (file == sizeChoicesFile_) return;
    sizeChoicesFile_ = file;
    const std::vector<std::string> sizes = fc::ui::MainModel::SizeChoices(file);
    const QString size = FromUtf8(fc::ui::SizeForChoices(sizes, SizeBox->currentText().toStdString(), model_.Dpi()));
    const QSignalBlocker quiet(SizeBox);
    SizeBox->clear();
    for (const std::string& choice : sizes) SizeBox->addItem(FromUtf8(choice));
    SizeBox->addItem(QString());
    RestoreBox(SizeBox, size);
}

void MainWindow::ShowServedFamily()
{
    const QString note = FromUtf8(model_.ServedNote(FontBox->currentText().toStdString()));
    FontBox->setToolTip(note);
    FontNamePreview->setToolTip(note);
}

// ---- fc::ui::MainView ----

void MainWindow::StatusChanged()
{
    ShowStatusTexts(*this, model_, FontBox->currentText().toStdString());
    MakeRoomForTexts();
    // Before the commands exist (the layout's first texts) there is no title to show.
    if (project_) project_->ShowTitle();
}

void MainWindow::MakeRoomForTexts()
{
    MakeRoomForLines(this, *this, laidOutWidth_, laidOutClientWidth_);
}

void MainWindow::PaintNow()
{
    // What the user must see before a long step: the status texts and the grid.
    if (!isVisible()) return;
    for (QWidget* w : {static_cast<QWidget*>(StatusPanel), static_cast<QWidget*>(LabelFont),
                       static_cast<QWidget*>(LabelSize), static_cast<QWidget*>(Grid)})
        w->repaint();
}

void MainWindow::SetBusy(bool busy)
{
    if (busy) {
        if (busy_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_ > 0 && --busy_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

bool MainWindow::ConfirmDiscardTable()
{
    return dialogs_.AskDiscard(QuestionParent(this), QString::fromLatin1(kDiscardQuestion),
                               FromUtf8(model_.DiscardDetail()));
}

fc::ui::MainView::QuitAnswer MainWindow::AskSaveBeforeQuit()
{
    switch (
        dialogs_.AskSave(QuestionParent(this), QString::fromLatin1(kQuitQuestion), FromUtf8(model_.DiscardDetail()))) {
    case Dialogs::SaveAnswer::Save: return QuitAnswer::Save;
    case Dialogs::SaveAnswer::Discard: return QuitAnswer::Discard;
    case Dialogs::SaveAnswer::Cancel: break;
    }
    return QuitAnswer::Cancel;
}

bool MainWindow::SaveTable()
{
    return data_.SaveAs(QuestionParent(this));
}

void MainWindow::TableDiscarded()
{
    // The document was emptied (or holds an opened file now): the data
    // window and the Preview follow it.
}

void MainWindow::PreviewResized()
{
    const fc::PreviewMap& map = model_.Preview();
    Grid->SetCells(map.Cols(), map.Rows(), kCellPixels);
    SizeGridFrames(*this);
}

void MainWindow::PreviewChanged()
{
    Grid->update();
}

// ---- the run ----

void MainWindow::StartConversion()
{
    run_->Start();
}

void MainWindow::ConvertNextGlyph()
{
    run_->Tick();
}

// ---- the project ----

bool MainWindow::ApplyProjectSettings(const fc::ui::ProjectModel::WindowSettings& settings)
{
    const fc::ui::Choices& choices = settings.choices;
    fc::ui::StoredSettings boxes;
    boxes.style = settings.boxes.style;
    boxes.size = settings.boxes.size;
    if (choices.fontFile.empty()) {
        boxes.fontName = settings.boxes.font;
        RestoreBoxes(boxes);
        return ApplyAndMeasure(choices) == fc::ui::MainModel::Applied::Done;
    }
    RestoreBoxes(boxes);
    // A font file: its family an entry of the font box, as Open Font File makes it.
    const FontBoxEntries::Entry entry = fontEntries_->Select(FromUtf8(choices.fontFileFamily));
    fc::ui::MainModel::Applied applied;
    try {
        applied = ApplyAndMeasure(choices);
    } catch (...) {
        // The file stays chosen, as a box keeps its text.
        fontEntries_->Keep(entry);
        throw;
    }
    if (applied == fc::ui::MainModel::Applied::Kept) {
        // The boxes are back at the settings last applied; the entry goes.
        fontEntries_->Drop(entry);
        return false;
    }
    fontEntries_->Keep(entry);
    return true;
}

// ---- the grid ----

void MainWindow::ShowTableText()
{
    data_.show();
    data_.raise();
    data_.activateWindow();
}

void MainWindow::DrawGridCell(QPainter& canvas, int col, int row, const QRect& rect)
{
    switch (model_.Preview().At(col, row)) {
    case fc::Mark::Ink: canvas.fillRect(rect, Qt::black); break;
    case fc::Mark::Unscanned: canvas.fillRect(rect, palette().color(QPalette::Button)); break;
    case fc::Mark::Empty: canvas.fillRect(rect, Qt::white); break;
    }
}

void MainWindow::EditRange()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    ApplyHandler([&] {
        range_.RangeText = model_.RangeText();
        range_.CodePage = model_.CodePage();
        if (range_.ShowModal(dialogs_) != QDialog::Accepted) return;
        fc::ui::Choices choices = model_.Chosen();
        choices.range = range_.RangeText;
        ApplyAndMeasure(choices);
    });
}

void MainWindow::ShowPreview()
{
    // The preview reads the data window's text, so it lives with that window.
    data_.ShowPreview();
}

void MainWindow::ChooseIncludeFile()
{
    if (model_.Running()) return;
    const QString opened = data_.OpenedFile();
    const QString path = dialogs_.OpenFileName(this, QStringLiteral("Open Include File"),
                                               opened.isEmpty() ? QString() : QFileInfo(opened).path(),
                                               QStringLiteral("Include files (*.inc);;All files (*)"));
    if (!path.isEmpty()) OpenIncludeFile(path);
}

bool MainWindow::OpenIncludeFile(const QString& path)
{
    if (model_.Running()) return false;
    try {
        if (!model_.OpenIncludeFile(FileNameToStd(path))) return false;
    } catch (const std::exception& e) {
        ShowErrorReport(dialogs_, e.what(), this);
        return false;
    }
    data_.ShowPreview();
    data_.Preview->Sheet->setFocus(Qt::OtherFocusReason);
    return true;
}

void MainWindow::ChooseFontFile()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    const QString folder = model_.FontFile().empty() ? QString() : QFileInfo(FileNameFromStd(model_.FontFile())).path();
    const QString path = dialogs_.OpenFileName(
        this, QStringLiteral("Open Font File"), folder,
        QStringLiteral("Font files (*.ttf *.otf *.ttc *.otc *.bdf *.pcf *.pcf.gz);;All files (*)"));
    if (!path.isEmpty()) OpenFontFile(path);
}

bool MainWindow::OpenFontFile(const QString& path)
{
    if (model_.Running()) return false;
    fc::ui::Choices choices = model_.Chosen();
    try {
        fc::ui::MainModel::ChooseFontFile(choices, FileNameToStd(path));
    } catch (const std::exception& e) {
        ShowErrorReport(dialogs_, e.what(), this);
        return false;
    }
    const FontBoxEntries::Entry entry = fontEntries_->Select(FromUtf8(choices.fontFileFamily));

    // Kept: the person keeps their edited table, and nothing changes. A
    // failure is reported and leaves the file chosen, as a box keeps its
    // text, for the size or style that suits it.
    bool kept = applying_;
    if (!applying_) ApplyHandler([&] { kept = ApplyAndMeasure(choices) == fc::ui::MainModel::Applied::Kept; });
    if (kept) {
        fontEntries_->Drop(entry);
        if (entry.beforeIndex >= 0)
            FontBox->SetItemIndex(FontBox->IndexOfNoCase(entry.before));
        else
            RestoreBox(FontBox, entry.before);
        const QString size = SizeBox->currentText();
        ShowSizeChoices(model_.Chosen());
        RestoreBox(SizeBox, size);
        return false;
    }
    fontEntries_->Keep(entry);
    return model_.FontFile() == choices.fontFile && model_.Measured() &&
           model_.Measured()->request.font.file == choices.fontFile;
}

void MainWindow::SaveTableAs()
{
    const FocusKeeper focus(this);
    data_.SaveAs(this);
}

// ---- menu ----

void MainWindow::Exit()
{
    close();
}

void MainWindow::ScanRows()
{
    model_.SetScan(fc::Scan::Rows);
}

void MainWindow::ScanColumns()
{
    model_.SetScan(fc::Scan::Columns);
}

void MainWindow::MakeCdataTable()
{
    model_.SetTableForm(fc::TableForm::Cdata);
}

void MainWindow::MakeCodeTable()
{
    model_.SetTableForm(fc::TableForm::Code);
}

void MainWindow::ChooseCodePage(int codePage)
{
    if (model_.Running() || !fc::IsCodePage(codePage)) return;
    const FocusKeeper focus(this);
    // Codes 128 to 255 draw in the new code page: the settings are applied
    // again, and the table of the old one goes (asked first when edited).
    // The data window's text keeps its own code page until then.
    fc::ui::Choices choices = model_.Chosen();
    choices.codePage = codePage;
    ApplyHandler([&] { ApplyAndMeasure(choices); });
    ShowChoices();
}

void MainWindow::ToggleOption(const fc::SettingEntry& entry)
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    // The cell or the glyphs change: the settings are applied again. Every
    // flag with a menu item is one of the options.
    fc::ui::Choices choices = model_.Chosen();
    fc::TypedSettings typed;
    typed.options = choices.options;
    entry.setFlag(typed, !entry.flag(typed));
    choices.options = typed.options;
    ApplyHandler([&] { ApplyAndMeasure(choices); });
    ShowChoices();
}

void MainWindow::EditGlyphSources()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    ApplyHandler([&] {
        const fc::ui::BoxTexts boxes = Boxes();
        fc::ui::Choices choices = model_.Chosen();
        // Opening the sources' fonts tells what the parser cannot: the
        // dialog stays open on a file that is no font or a character it lacks.
        const auto glyphs = GlyphSourcesDialog::Ask(this, dialogs_, choices.glyphs, [&](const auto& tried) {
            fc::ui::Choices with = choices;
            with.glyphs = tried;
            SetBusy(true);
            std::string problem;
            try {
                problem = model_.GlyphsProblem(boxes, with);
            } catch (const std::exception& e) {
                problem = e.what();
            }
            SetBusy(false);
            return problem;
        });
        if (!glyphs) return;
        choices.glyphs = *glyphs;
        ApplyAndMeasure(choices);
    });
}

void MainWindow::EditBudget()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    ApplyHandler([&] {
        const auto budget = BudgetDialog::Ask(this, dialogs_, model_.Budget(), model_.RunBytes());
        if (!budget) return;
        // Taken with the other settings, as a run reads it from them.
        fc::ui::Choices choices = model_.Chosen();
        choices.budget = *budget;
        ApplyAndMeasure(choices);
    });
}
