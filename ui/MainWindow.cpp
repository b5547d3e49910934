#include "ui/MainWindow.h"

#include "core/Style.h"
#include "core/Text.h"
#include "qxPluginMgr.h"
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
#include "ui/model/DisplayChoices.h"
#include "writer/Reader.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QFontMetrics>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdint>

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The window's icon: a letter on the preview grid, as the program shows one.
QIcon MakeIcon()
{
    static const char* const kGlyph[] = {
        "..@@@..", ".@...@.", "@.....@", "@.....@", "@@@@@@@", "@.....@", "@.....@",
    };
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter canvas(&pixmap);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            canvas.fillRect(2 + c * 4, 2 + r * 4, 3, 3, kGlyph[r][c] == '@' ? Qt::black : Qt::white);
    return QIcon(pixmap);
}

// Puts the focus back where a command found it, once the command (and any
// dialog it opened) is done: typing goes on where the person typed before.
class FocusKeeper {
public:
    explicit FocusKeeper(QWidget* window) : window_(window), widget_(window->focusWidget()) {}
    ~FocusKeeper()
    {
        if (!widget_ || !widget_->isEnabled() || !widget_->isVisible()) return;
        // Back to the window a dialog was over, and to the widget in it.
        if (window_->isVisible() && !window_->isActiveWindow()) window_->activateWindow();
        if (!widget_->hasFocus()) widget_->setFocus(Qt::OtherFocusReason);
    }
    FocusKeeper(const FocusKeeper&) = delete;
    FocusKeeper& operator=(const FocusKeeper&) = delete;

private:
    QWidget* window_;
    QPointer<QWidget> widget_;
};

// Sets a box to a stored text: the entry of that text when there is one, else the text as typed.
void RestoreBox(AutoComboBox* box, const QString& text)
{
    const int index = box->IndexOfNoCase(text);
    if (index >= 0 && box->itemText(index) == text) {
        box->SetItemIndex(index);
        return;
    }
    box->SetItemIndex(-1);
    box->setEditText(text);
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
    setWindowIcon(MakeIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Laid out at 106 dpi with a text height of 14.
    const LayoutScale s(QStringLiteral("Tahoma"), 12, 106, 14, ScreenDpi());
    setFont(s.Font());
    BuildMainLayout(this, *this, s, model_.CodePage());
    Wire();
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
    connect(FixedWidthItem, &QAction::triggered, this, &MainWindow::ToggleFixedWidth);
    connect(TabularDigitsItem, &QAction::triggered, this, &MainWindow::ToggleTabularDigits);
    connect(GlyphSourcesItem, &QAction::triggered, this, &MainWindow::EditGlyphSources);
    connect(BudgetItem, &QAction::triggered, this, &MainWindow::EditBudget);
    connect(SetRangeItem, &QAction::triggered, this, &MainWindow::EditRange);
    connect(PopSetRange, &QAction::triggered, this, &MainWindow::EditRange);
    connect(PreviewItem, &QAction::triggered, this, &MainWindow::ShowPreview);
    connect(TableTextItem, &QAction::triggered, this, &MainWindow::ShowTableText);
    for (QAction* action : CodePageMenu->actions())
        connect(action, &QAction::triggered, this, [this, action] { ChooseCodePage(action->data().toInt()); });

    // All three boxes apply the settings, so the size line always describes
    // the font the box shows.
    connect(ComboFont, &AutoComboBox::Change, this, &MainWindow::ApplyBoxes);
    connect(ComboStyle, &AutoComboBox::Change, this, &MainWindow::ApplyBoxes);
    connect(ComboPoint, &AutoComboBox::Change, this, &MainWindow::ApplyBoxes);
    ComboPoint->WaitsAtPause = [](const QString& text) { return fc::ui::SizeTextUnfinished(text.toStdString()); };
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
    connect(&data_, &DataWindow::Saved, this,
            [this](const QString& message) { model_.ShowStatus(message.toStdString()); });
}

fc::ui::BoxTexts MainWindow::Boxes() const
{
    return {ComboFont->currentText().toStdString(), ComboStyle->currentText().toStdString(),
            ComboPoint->currentText().toStdString()};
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
        ComboFont->clear();
        ComboFont->addItems(names);

        ComboFont->SetItemIndex(ComboFont->IndexOfNoCase(QStringLiteral("Arial")));
        // Where no family of that name is installed, the name is asked for as typed.
        if (ComboFont->ItemIndex() < 0) ComboFont->setEditText(QStringLiteral("Arial"));
        ComboStyle->SetItemIndex(ComboStyle->IndexOfNoCase(QStringLiteral("Regular")));
        ComboPoint->SetItemIndex(ComboPoint->IndexOfNoCase(QStringLiteral("10")));

        const fc::ui::StoredSettings stored = fc::ui::LoadSettings(QtSettingsStore());
        model_.Restore(stored);
        RestoreBoxes(stored);
        ShowChoices();
        if (!model_.TableEdited()) model_.Document().Clear(model_.CodePage());

        // What the last session left is shown as it was; when it no longer
        // applies (a font file gone, a size without a strike) the report says
        // why, and Convert waits for settings that do.
        SetConvertEnabled(false);
        model_.ApplyAndMeasure(Boxes());
        SetConvertEnabled(model_.SizeOk());
        model_.ShowReady();
        ShowServedFamily();
        Grid->setFocus(Qt::OtherFocusReason);
    });
}

void MainWindow::RestoreBoxes(const fc::ui::StoredSettings& stored)
{
    if (!model_.FontFile().empty()) {
        const QString family = FromUtf8(model_.FontFileFamily());
        if (ComboFont->IndexOfNoCase(family) < 0) {
            ComboFont->addItem(family);
            addedFontEntry_ = family;
        }
        QFontDatabase::addApplicationFont(FileNameFromStd(model_.FontFile()));
    }
    if (stored.fontName) RestoreBox(ComboFont, FromUtf8(*stored.fontName));
    ShowSizeChoices(model_.Chosen());
    if (stored.style) RestoreBox(ComboStyle, FromUtf8(*stored.style));
    if (stored.size) RestoreBox(ComboPoint, FromUtf8(*stored.size));
}

void MainWindow::ShowChoices()
{
    AsCdataTableItem->setChecked(model_.Options().form == fc::TableForm::Cdata);
    AsCodeTableItem->setChecked(model_.Options().form == fc::TableForm::Code);
    FixedWidthItem->setChecked(model_.Options().fixedWidth);
    TabularDigitsItem->setChecked(model_.Options().tabularDigits);
    for (QAction* action : CodePageMenu->actions()) action->setChecked(action->data().toInt() == model_.CodePage());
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
    for (AutoComboBox* box : {ComboFont, ComboStyle, ComboPoint}) box->Settle();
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
        // The menus show the options that stand; the boxes keep the typed text to correct.
        ShowChoices();
        throw;
    }
    ShowChoices();
    if (applied == fc::ui::MainModel::Applied::Kept) {
        // Back to what the lines describe.
        const fc::ui::BoxTexts& was = model_.AppliedBoxes();
        RestoreBox(ComboFont, FromUtf8(was.font));
        RestoreBox(ComboStyle, FromUtf8(was.style));
        ShowSizeChoices(model_.Chosen());
        RestoreBox(ComboPoint, FromUtf8(was.size));
        StatusChanged();
        return applied;
    }
    // The family as it spells itself, whatever case it was typed in (the
    // settings took that spelling, and the table's name has it).
    if (const fc::Measurement* measured = model_.Measured(); measured && measured->request.font.file.empty()) {
        const QString family = FromUtf8(measured->request.font.name);
        const QString typed = ComboFont->currentText();
        if (typed != family && typed.trimmed().compare(family, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker quiet(ComboFont);
            RestoreBox(ComboFont, family);
        }
    }
    // The style as the list spells it, whatever case it was typed in.
    const QString style = FromUtf8(fc::StyleName(model_.CanvasStyle()));
    if (ComboStyle->currentText() != style) ComboStyle->SetItemIndex(ComboStyle->IndexOfNoCase(style));
    // A size in pixels as the table's name spells it ("16 PX" typed is "16px").
    if (const fc::Measurement* measured = model_.Measured(); measured && measured->request.pixelHeight > 0) {
        const QString size = FromUtf8(fc::SizeLabel(measured->request));
        if (ComboPoint->currentText() != size) {
            const QSignalBlocker quiet(ComboPoint);
            RestoreBox(ComboPoint, size);
        }
    }
    SetConvertEnabled(model_.SizeOk());
    model_.ShowReady();
    const int index = ComboFont->ItemIndex();
    FontNamePreview->ShowFontPreview(index >= 0 ? ComboFont->itemText(index) : QString());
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
    const std::string file = fc::ui::MainModel::IsFontFileEntry(choices, ComboFont->currentText().toStdString())
                                 ? choices.fontFile
                                 : std::string();
    if (file == sizeChoicesFile_) return;
    sizeChoicesFile_ = file;
    const std::vector<std::string> sizes = fc::ui::MainModel::SizeChoices(file);
    const QString size = FromUtf8(fc::ui::SizeForChoices(sizes, ComboPoint->currentText().toStdString(), model_.Dpi()));
    const QSignalBlocker quiet(ComboPoint);
    ComboPoint->clear();
    for (const std::string& choice : sizes) ComboPoint->addItem(FromUtf8(choice));
    ComboPoint->addItem(QString());
    RestoreBox(ComboPoint, size);
}

void MainWindow::ShowServedFamily()
{
    const QString note = FromUtf8(model_.ServedNote(ComboFont->currentText().toStdString()));
    ComboFont->setToolTip(note);
    FontNamePreview->setToolTip(note);
}

// ---- fc::ui::MainView ----

void MainWindow::StatusChanged()
{
    LabelFont->setText(FromUtf8(model_.FontLine(ComboFont->currentText().toStdString())));
    const QColor colour = model_.SizeLineIsError() ? QColor(Qt::red) : palette().color(QPalette::WindowText);
    if (LabelSize->palette().color(QPalette::WindowText) != colour) {
        QPalette p = LabelSize->palette();
        p.setColor(QPalette::WindowText, colour);
        LabelSize->setPalette(p);
    }
    LabelSize->setText(FromUtf8(model_.SizeLine()));
    // A size too large keeps its line; the largest size that fits is said beside it.
    LabelSize->setToolTip(FromUtf8(model_.SizeMessage()));
    if (FontNamePreview->isVisible()) FontNamePreview->Place();
    StatusPanel->setText(QLatin1Char(' ') + FromUtf8(model_.Status()));
    // The notes in full (with the codes), one a line, while the status bar shows them.
    QString details;
    if (model_.StatusShowsNotes())
        for (const std::string& detail : model_.Details())
            details += (details.isEmpty() ? "" : "\n") + FromUtf8(detail);
    StatusPanel->setToolTip(details);
    MakeRoomForTexts();
    // Before the commands exist (the layout's first texts) there is no title to show.
    if (project_) project_->ShowTitle();
}

void MainWindow::MakeRoomForTexts()
{
    // A line cut where the screen has room to show it whole: the window
    // grows wider (and may be made as wide again by hand).
    int more = 0;
    for (ElidedLabel* line : {StatusPanel, LabelFont, LabelSize})
        if (line->isVisible() && line->Elided())
            more = std::max(more, QFontMetrics(line->font()).horizontalAdvance(line->text()) -
                                      line->contentsRect().width() + 8);
    if (more <= 0 || !isVisible()) return;
    const QScreen* screen = this->screen();
    if (!screen) return;
    const int frame = frameGeometry().width() - width();
    const int wanted = std::min(screen->availableGeometry().width() - frame, width() + more);
    if (wanted <= width()) return;
    Client->setMaximumWidth(std::max(Client->maximumWidth(), wanted));
    setMaximumWidth(std::max(maximumWidth(), wanted));
    resize(wanted, height());
    FitWindowToScreen(this);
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

namespace {

// The window a question goes over: the one the person is in.
QWidget* Over(QWidget* fallback)
{
    QWidget* active = QApplication::activeWindow();
    return active && active->isVisible() ? active : fallback;
}

}  // namespace

bool MainWindow::ConfirmDiscardTable()
{
    return dialogs_.AskDiscard(Over(this), QString::fromLatin1(kDiscardQuestion), FromUtf8(model_.DiscardDetail()));
}

fc::ui::MainView::QuitAnswer MainWindow::AskSaveBeforeQuit()
{
    switch (dialogs_.AskSave(Over(this), QString::fromLatin1(kQuitQuestion), FromUtf8(model_.DiscardDetail()))) {
    case Dialogs::SaveAnswer::Save: return QuitAnswer::Save;
    case Dialogs::SaveAnswer::Discard: return QuitAnswer::Discard;
    case Dialogs::SaveAnswer::Cancel: break;
    }
    return QuitAnswer::Cancel;
}

bool MainWindow::SaveTable()
{
    return data_.SaveAs(Over(this));
}

void MainWindow::TableDiscarded()
{
    // The document was emptied (or holds an opened file now): the data
    // window and the Preview follow it.
}

void MainWindow::PreviewResized()
{
    const fc::ui::PreviewMap& map = model_.Preview();
    Grid->SetCells(map.Cols(), map.Rows(), kCellPixels);
    SizeGridFrames(*this);
}

void MainWindow::PreviewChanged()
{
    Grid->update();
}

// ---- the run ----

void MainWindow::SetConvertEnabled(bool enabled)
{
    ConvertButton->setEnabled(enabled);
    ConvertItem->setEnabled(enabled);
}

void MainWindow::SetBoxesEnabled(bool enabled)
{
    ComboFont->setEnabled(enabled);
    ComboPoint->setEnabled(ComboFont->isEnabled());
    ComboStyle->setEnabled(enabled);
    SetConvertEnabled(enabled);
    // The range, the font file and the options change the settings too, so
    // they wait like the boxes: what a run writes is what it started with.
    PopSetRange->setEnabled(enabled);
    SetRangeItem->setEnabled(enabled);
    for (QAction* project : {NewProjectItem, OpenProjectItem}) project->setEnabled(enabled);
    OpenFontFileItem->setEnabled(enabled);
    OpenIncludeFileItem->setEnabled(enabled);
    for (QAction* option : {AsCdataTableItem, AsCodeTableItem, FixedWidthItem, CodePageMenu->menuAction()})
        option->setEnabled(enabled);
    for (QAction* option : {TabularDigitsItem, GlyphSourcesItem, BudgetItem}) option->setEnabled(enabled);
}

void MainWindow::RunEnded()
{
    // Ready for the next Convert; where Convert waits for other settings, the size box.
    if (ConvertButton->isEnabled())
        ConvertButton->setFocus(Qt::OtherFocusReason);
    else
        ComboPoint->setFocus(Qt::OtherFocusReason);
}

void MainWindow::EndRun()
{
    ConvertTimer->stop();
    model_.EndRun();
    SetBoxesEnabled(true);
    SetConvertEnabled(model_.SizeOk());
    RunEnded();
}

void MainWindow::StartConversion()
{
    if (model_.Running() || !ConvertButton->isEnabled()) return;
    ApplyHandler([&] {
        model_.ShowStatus("Converting...");
        // The boxes' typed text is applied right below, with everything else.
        for (AutoComboBox* box : {ComboFont, ComboStyle, ComboPoint}) box->Settle();
        // The person keeps their edited table: no run.
        if (ApplyAndMeasure() == fc::ui::MainModel::Applied::Kept) return;
        if (!model_.StartRun()) return;
        Grid->setFocus(Qt::OtherFocusReason);
        ConvertTimer->start();
        SetBoxesEnabled(false);
    });
}

void MainWindow::ConvertNextGlyph()
{
    if (!model_.Running()) {
        ConvertTimer->stop();
        return;
    }
    try {
        switch (model_.ConvertNextGlyph()) {
        case fc::ui::MainModel::Tick::Converted: return;
        case fc::ui::MainModel::Tick::Aborted:
            // The cell does not fit: back to idle, and Convert waits for
            // settings that do.
            ConvertTimer->stop();
            SetBoxesEnabled(true);
            SetConvertEnabled(false);
            RunEnded();
            return;
        case fc::ui::MainModel::Tick::Completed: break;
        }
        SetBoxesEnabled(true);
        ConvertTimer->stop();
        RunEnded();
        model_.Deliver(model_.Document().Text());
        project_->ShowRunNote();
    } catch (const std::exception& e) {
        // Stop first: the report is modal and the timer would tick on under it.
        if (model_.Running() || ConvertTimer->isActive()) EndRun();
        ShowErrorReport(dialogs_, e.what(), this);
    }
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
    const FontFileEntry entry =
        SelectFontFileEntry(FromUtf8(choices.fontFileFamily), FileNameFromStd(choices.fontFile));
    fc::ui::MainModel::Applied applied;
    try {
        applied = ApplyAndMeasure(choices);
    } catch (...) {
        // The file stays chosen, as a box keeps its text.
        KeepFontFileEntry(entry);
        throw;
    }
    if (applied == fc::ui::MainModel::Applied::Kept) {
        // The boxes are back at the settings last applied; the entry goes.
        DropFontFileEntry(entry);
        return false;
    }
    KeepFontFileEntry(entry);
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
    case fc::ui::Mark::Ink: canvas.fillRect(rect, Qt::black); break;
    case fc::ui::Mark::Unscanned: canvas.fillRect(rect, palette().color(QPalette::Button)); break;
    case fc::ui::Mark::Empty: canvas.fillRect(rect, Qt::white); break;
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
    const FontFileEntry entry = SelectFontFileEntry(FromUtf8(choices.fontFileFamily), path);

    // Kept: the person keeps their edited table, and nothing changes. A
    // failure is reported and leaves the file chosen, as a box keeps its
    // text, for the size or style that suits it.
    bool kept = applying_;
    if (!applying_) ApplyHandler([&] { kept = ApplyAndMeasure(choices) == fc::ui::MainModel::Applied::Kept; });
    if (kept) {
        DropFontFileEntry(entry);
        if (entry.beforeIndex >= 0)
            ComboFont->SetItemIndex(ComboFont->IndexOfNoCase(entry.before));
        else
            RestoreBox(ComboFont, entry.before);
        const QString size = ComboPoint->currentText();
        ShowSizeChoices(model_.Chosen());
        RestoreBox(ComboPoint, size);
        return false;
    }
    KeepFontFileEntry(entry);
    return model_.FontFile() == choices.fontFile && model_.Measured() &&
           model_.Measured()->request.font.file == choices.fontFile;
}

MainWindow::FontFileEntry MainWindow::SelectFontFileEntry(const QString& family, const QString& path)
{
    FontFileEntry entry;
    entry.family = family;
    entry.previous = addedFontEntry_;
    int index = ComboFont->findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    entry.added = index < 0;
    if (entry.added) {
        index = 0;
        while (index < ComboFont->count() && ComboFont->itemText(index).compare(family, Qt::CaseInsensitive) < 0)
            ++index;
        const QSignalBlocker quiet(ComboFont);
        ComboFont->insertItem(index, family);
    }
    entry.before = ComboFont->currentText();
    entry.beforeIndex = ComboFont->ItemIndex();
    ComboFont->SetItemIndex(index);
    QFontDatabase::addApplicationFont(path);
    return entry;
}

void MainWindow::KeepFontFileEntry(const FontFileEntry& entry)
{
    if (!entry.previous.isEmpty() && entry.previous != entry.family) RemoveFontEntry(entry.previous);
    if (entry.added)
        addedFontEntry_ = entry.family;
    else if (entry.previous != entry.family)
        addedFontEntry_.clear();
}

void MainWindow::DropFontFileEntry(const FontFileEntry& entry)
{
    if (entry.added) RemoveFontEntry(entry.family);
}

void MainWindow::RemoveFontEntry(const QString& entry)
{
    const int at = ComboFont->findText(entry, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at < 0) return;
    const QSignalBlocker quiet(ComboFont);
    const QString current = ComboFont->currentText();
    ComboFont->removeItem(at);
    ComboFont->setEditText(current);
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

void MainWindow::ToggleFixedWidth()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    // The cell changes: the settings are applied again.
    fc::ui::Choices choices = model_.Chosen();
    choices.options.fixedWidth = !choices.options.fixedWidth;
    ApplyHandler([&] { ApplyAndMeasure(choices); });
    ShowChoices();
}

void MainWindow::ToggleTabularDigits()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    // The digits' widths change: the settings are applied again.
    fc::ui::Choices choices = model_.Chosen();
    choices.options.tabularDigits = !choices.options.tabularDigits;
    ApplyHandler([&] { ApplyAndMeasure(choices); });
    ShowChoices();
}

void MainWindow::EditGlyphSources()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    ApplyHandler([&] {
        GlyphSourcesDialog dialog(this);
        dialog.Glyphs = model_.Glyphs();
        const fc::ui::BoxTexts boxes = Boxes();
        fc::ui::Choices choices = model_.Chosen();
        // Opening the sources' fonts tells what the parser cannot: the
        // dialog stays open on a file that is no font or a character it lacks.
        dialog.Check = [&](const std::vector<std::string>& glyphs) {
            fc::ui::Choices tried = choices;
            tried.glyphs = glyphs;
            SetBusy(true);
            std::string problem;
            try {
                problem = model_.GlyphsProblem(boxes, tried);
            } catch (const std::exception& e) {
                problem = e.what();
            }
            SetBusy(false);
            return problem;
        };
        // Ok on the list as it was changes nothing: the table stays.
        if (dialog.ShowModal(dialogs_) != QDialog::Accepted || dialog.Glyphs == choices.glyphs) return;
        choices.glyphs = dialog.Glyphs;
        ApplyAndMeasure(choices);
    });
}

void MainWindow::EditBudget()
{
    if (model_.Running()) return;
    const FocusKeeper focus(this);
    ApplyHandler([&] {
        BudgetDialog dialog(this);
        dialog.Budget = model_.Budget();
        if (const auto bytes = model_.RunBytes())
            dialog.LastTable = "The last table took " + fc::GroupedNumber(*bytes) + " bytes.";
        if (dialog.ShowModal(dialogs_) != QDialog::Accepted || dialog.Budget == model_.Budget()) return;
        // Taken with the other settings, as a run reads it from them.
        fc::ui::Choices choices = model_.Chosen();
        choices.budget = dialog.Budget;
        ApplyAndMeasure(choices);
    });
}
