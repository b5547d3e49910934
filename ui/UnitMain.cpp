#include "ui/UnitMain.h"

#include "core/Style.h"
#include "core/Text.h"
#include "qxPluginMgr.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/FontNamePreview.h"
#include "ui/QtAdapters.h"
#include "ui/UnitData.h"
#include "ui/UnitSetRange.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>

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

TMainForm::OpenFileHook& OpenHook()
{
    static TMainForm::OpenFileHook hook;
    return hook;
}

// Sets a box to a stored text: the entry of that text when there is one, else the text as typed.
void RestoreBox(TAutoComboBox* box, const QString& text)
{
    const int index = box->IndexOfNoCase(text);
    if (index >= 0 && box->itemText(index) == text) {
        box->SetItemIndex(index);
        return;
    }
    box->SetItemIndex(-1);
    box->setEditText(text);
}

} // namespace

TMainForm::TMainForm(fc::ui::MainModel& model, TFormSetRange& range, TFormData& data, QWidget* parent)
    : QMainWindow(parent), model_(model), range_(range), data_(data)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quibex Font Converter"));
    setWindowIcon(MakeIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Laid out at 106 dpi with a text height of 14.
    const LayoutScale s(QStringLiteral("Tahoma"), 12, 106, 14, ScreenDpi());
    setFont(s.Font());
    BuildMainLayout(this, *this, s, model_.CodePage());
    Wire();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), sizeHint());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Where the window was last time, if that is still on a screen. The
    // client area's corner is kept: before the first show the frame is not
    // known, and window managers place an unmapped window by its client area.
    if (const auto corner = TSettingsStore().WindowCorner(); corner && QGuiApplication::screenAt(*corner + QPoint(8, 8)))
        setGeometry(QRect(*corner, geometry().size()));

    model_.SetDpi(ScreenDpi());
    model_.SetView(this);

    // Announce the program to the host library with our top-level window.
    // Done last: changing window flags afterwards would replace the handle.
    ::Connect(static_cast<std::uintptr_t>(winId()));
}

TMainForm::~TMainForm()
{
    ConvertTimer->stop();
    model_.EndRun();
    model_.SetView(nullptr);
}

void TMainForm::Wire()
{
    connect(OpenFontFileItem, &QAction::triggered, this, &TMainForm::OpenFontFileClick);
    connect(SaveAsItem, &QAction::triggered, this, &TMainForm::SaveAsClick);
    connect(ExitItem, &QAction::triggered, this, &TMainForm::FileExitClick);
    connect(ScanAlongXItem, &QAction::triggered, this, &TMainForm::ScanAlongXClick);
    connect(ScanAlongYItem, &QAction::triggered, this, &TMainForm::ScanAlongYClick);
    connect(AsCdataTableItem, &QAction::triggered, this, &TMainForm::AsCdataTableClick);
    connect(AsCodeTableItem, &QAction::triggered, this, &TMainForm::AsCodeTableClick);
    connect(FixedWidthItem, &QAction::triggered, this, &TMainForm::FixedWidthClick);
    connect(SetRangeItem, &QAction::triggered, this, &TMainForm::PopSetRangeClick);
    connect(PopSetRange, &QAction::triggered, this, &TMainForm::PopSetRangeClick);
    connect(PreviewItem, &QAction::triggered, this, &TMainForm::PreviewClick);
    for (QAction* action : CodePageMenu->actions())
        connect(action, &QAction::triggered, this, [this, action] { CodePageClick(action->data().toInt()); });

    // All three boxes apply the settings, so the size line always describes
    // the font the box shows.
    connect(ComboFont, &TAutoComboBox::Change, this, &TMainForm::ComboFontChange);
    connect(ComboStyle, &TAutoComboBox::Change, this, &TMainForm::ComboFontChange);
    connect(ComboPoint, &TAutoComboBox::Change, this, &TMainForm::ComboFontChange);
    connect(ConvertButton, &QPushButton::clicked, this, &TMainForm::ButtonConvertClick);
    connect(CloseButton, &QPushButton::clicked, this, &TMainForm::CloseButtonClick);
    connect(ConvertTimer, &QTimer::timeout, this, &TMainForm::ConvertTimerTimer);
    Grid->DrawCell = [this](QPainter& canvas, int col, int row, const QRect& rect) {
        GridDrawCell(canvas, col, row, rect);
    };
    connect(Grid, &TPreviewGrid::Click, this, &TMainForm::GridClick);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { GridMenu->popup(Grid->mapToGlobal(at)); });
}

fc::ui::BoxTexts TMainForm::Boxes() const
{
    return {ComboFont->currentText().toStdString(), ComboStyle->currentText().toStdString(),
            ComboPoint->currentText().toStdString()};
}

// ---- window events ----

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring from the task bar is not a show of the form.
    if (!event->spontaneous()) FormShow();
}

void TMainForm::FormShow()
{
    RunHandler(this, [&] {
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

        const fc::ui::StoredSettings stored = fc::ui::LoadSettings(TSettingsStore());
        model_.Restore(stored);
        RestoreBoxes(stored);
        AsCdataTableItem->setChecked(model_.Opt().form == fc::TableForm::Cdata);
        AsCodeTableItem->setChecked(model_.Opt().form == fc::TableForm::Code);
        FixedWidthItem->setChecked(model_.Opt().fixedWidth);
        for (QAction* action : CodePageMenu->actions()) action->setChecked(action->data().toInt() == model_.CodePage());
        data_.Memo->SetCodePage(model_.CodePage());

        // What the last session left is shown as it was; when it no longer
        // applies (a font file gone, a size without a strike) the report says
        // why, and Convert waits for settings that do.
        ConvertButton->setEnabled(false);
        model_.ApplyAndMeasure(Boxes());
        ConvertButton->setEnabled(model_.SizeOk());
        model_.ShowStatus("Ready");
        ShowServedFamily();
        Grid->setFocus(Qt::OtherFocusReason);
    });
}

void TMainForm::RestoreBoxes(const fc::ui::StoredSettings& stored)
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
    if (stored.style) RestoreBox(ComboStyle, FromUtf8(*stored.style));
    if (stored.size) RestoreBox(ComboPoint, FromUtf8(*stored.size));
}

void TMainForm::SaveSettings() const
{
    TSettingsStore store;
    fc::ui::SaveSettings(store, model_.ToStore(Boxes()));
    store.SetWindowCorner(geometry().topLeft());
    store.Sync();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    QMainWindow::closeEvent(event);
}

// ---- applying the settings ----

void TMainForm::ApplyAndMeasure(bool keepFocus)
{
    // Typed text in any box is part of these settings already.
    for (TAutoComboBox* box : {ComboFont, ComboStyle, ComboPoint}) box->Settle();
    const bool wasApplying = applying_;
    applying_ = true;
    struct Done {
        bool& flag;
        bool was;
        ~Done() { flag = was; }
    } done{applying_, wasApplying};

    data_.Memo->Clear();
    if (!keepFocus) Grid->setFocus(Qt::OtherFocusReason);
    model_.ApplyAndMeasure(Boxes());
    // The style as the list spells it, whatever case it was typed in.
    const QString style = FromUtf8(fc::StyleName(model_.CanvasStyle()));
    if (ComboStyle->currentText() != style) ComboStyle->SetItemIndex(ComboStyle->IndexOfNoCase(style));
    ConvertButton->setEnabled(model_.SizeOk());
    model_.ShowStatus("Ready");
    if (!keepFocus) ComboFont->setFocus(Qt::OtherFocusReason);
    const int index = ComboFont->ItemIndex();
    FontNamePreview->ShowFontPreview(index >= 0 ? ComboFont->itemText(index) : QString());
    ShowServedFamily();
}

template <class Body>
void TMainForm::ApplyHandler(Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        StatusPanel->setText(QStringLiteral(" Ready"));
        ShowErrorReport(e.what(), this);
    }
}

void TMainForm::ComboFontChange()
{
    // The boxes are disabled during a run; a box left while being disabled
    // must not empty the text the run is writing. Nor may a box that loses the
    // focus to an apply start another one inside it.
    if (model_.Running() || applying_) return;
    // A box applies when the user finished typing, picked an entry or left
    // it: the focus stays where the user put it (in the box, or wherever
    // Tab or a click took it).
    ApplyHandler([&] { ApplyAndMeasure(true); });
}

void TMainForm::ShowServedFamily()
{
    const QString note = FromUtf8(model_.ServedNote(ComboFont->currentText().toStdString()));
    ComboFont->setToolTip(note);
    FontNamePreview->setToolTip(note);
}

// ---- fc::ui::MainView ----

void TMainForm::StatusChanged()
{
    LabelFont->setText(FromUtf8(model_.FontLine(ComboFont->currentText().toStdString())));
    const QColor colour = model_.SizeLineIsError() ? QColor(Qt::red) : palette().color(QPalette::WindowText);
    if (LabelSize->palette().color(QPalette::WindowText) != colour) {
        QPalette p = LabelSize->palette();
        p.setColor(QPalette::WindowText, colour);
        LabelSize->setPalette(p);
    }
    LabelSize->setText(FromUtf8(model_.SizeLine()));
    if (FontNamePreview->isVisible()) FontNamePreview->Place();
    StatusPanel->setText(QLatin1Char(' ') + FromUtf8(model_.Status()));
}

void TMainForm::PaintNow()
{
    // What the user must see before a long step: the status texts and the grid.
    if (!isVisible()) return;
    for (QWidget* w : {static_cast<QWidget*>(StatusPanel), static_cast<QWidget*>(LabelFont),
                       static_cast<QWidget*>(LabelSize), static_cast<QWidget*>(Grid)})
        w->repaint();
}

void TMainForm::SetBusy(bool busy)
{
    if (busy) {
        if (busy_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busy_ > 0 && --busy_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

void TMainForm::PreviewResized()
{
    const fc::ui::PreviewMap& map = model_.Preview();
    const int pitch = kCellPixels + Grid->GridLineWidth();
    Grid->SetCells(map.Cols(), map.Rows(), kCellPixels);
    LargestCellFrame->resize(fc::kMaxCell * pitch + 1, fc::kMaxCell * pitch + 1);
    CellFrame->resize(Grid->width() + 2, Grid->height() + 2);
}

void TMainForm::PreviewChanged()
{
    Grid->update();
}

// ---- the run ----

void TMainForm::SetBoxesEnabled(bool enabled)
{
    ComboFont->setEnabled(enabled);
    ComboPoint->setEnabled(ComboFont->isEnabled());
    ComboStyle->setEnabled(enabled);
    ConvertButton->setEnabled(enabled);
    // The range, the font file and the options change the settings too, so
    // they wait like the boxes: what a run writes is what it started with.
    PopSetRange->setEnabled(enabled);
    SetRangeItem->setEnabled(enabled);
    OpenFontFileItem->setEnabled(enabled);
    for (QAction* option : {AsCdataTableItem, AsCodeTableItem, FixedWidthItem, CodePageMenu->menuAction()})
        option->setEnabled(enabled);
}

void TMainForm::RunEnded()
{
    // Ready for the next Convert; where Convert waits for other settings, the size box.
    if (ConvertButton->isEnabled()) ConvertButton->setFocus(Qt::OtherFocusReason);
    else ComboPoint->setFocus(Qt::OtherFocusReason);
}

void TMainForm::EndRun()
{
    ConvertTimer->stop();
    model_.EndRun();
    SetBoxesEnabled(true);
    ConvertButton->setEnabled(model_.SizeOk());
    RunEnded();
}

void TMainForm::ButtonConvertClick()
{
    if (model_.Running()) return;
    ApplyHandler([&] {
        model_.ShowStatus("Converting...");
        // The boxes' typed text is applied right below, with everything else.
        for (TAutoComboBox* box : {ComboFont, ComboStyle, ComboPoint}) box->Settle();
        Grid->setFocus(Qt::OtherFocusReason);
        ApplyAndMeasure();
        data_.Memo->SetCodePage(model_.CodePage());  // the run writes 8-bit text in this code page
        model_.StartRun();
        ConvertTimer->start();
        SetBoxesEnabled(false);
        data_.Memo->Clear();
    });
}

void TMainForm::ConvertTimerTimer()
{
    if (!model_.Running()) {
        ConvertTimer->stop();
        return;
    }
    try {
        switch (model_.ConvertNextGlyph()) {
        case fc::ui::MainModel::Tick::Converted:
            return;
        case fc::ui::MainModel::Tick::Aborted:
            // The cell does not fit: back to idle, and Convert waits for
            // settings that do.
            ConvertTimer->stop();
            SetBoxesEnabled(true);
            ConvertButton->setEnabled(false);
            RunEnded();
            return;
        case fc::ui::MainModel::Tick::Completed:
            break;
        }
        data_.Memo->Append(model_.RunText());
        SetBoxesEnabled(true);
        ConvertTimer->stop();
        RunEnded();
        model_.Deliver(data_.Memo->Text());
    } catch (const std::exception& e) {
        // Stop first: the report is modal and the timer would tick on under it.
        if (model_.Running() || ConvertTimer->isActive()) EndRun();
        ShowErrorReport(e.what(), this);
    }
}

// ---- the grid ----

void TMainForm::GridClick()
{
    data_.show();
    data_.raise();
    data_.activateWindow();
}

void TMainForm::GridDrawCell(QPainter& canvas, int col, int row, const QRect& rect)
{
    switch (model_.Preview().At(col, row)) {
    case fc::ui::Mark::Ink: canvas.fillRect(rect, Qt::black); break;
    case fc::ui::Mark::Unscanned: canvas.fillRect(rect, palette().color(QPalette::Button)); break;
    case fc::ui::Mark::Empty: canvas.fillRect(rect, Qt::white); break;
    }
}

void TMainForm::PopSetRangeClick()
{
    if (model_.Running()) return;
    ApplyHandler([&] {
        range_.RangeText = model_.RangeText();
        if (range_.ShowModal() != QDialog::Accepted) return;
        model_.SetRangeText(range_.RangeText);
        ApplyAndMeasure();
    });
}

void TMainForm::PreviewClick()
{
    // The preview reads the data window's text, so it lives with that window.
    data_.PreviewButtonClick();
}

void TMainForm::SetOpenFileHook(OpenFileHook hook)
{
    OpenHook() = std::move(hook);
}

void TMainForm::OpenFontFileClick()
{
    if (model_.Running()) return;
    const QString folder =
        model_.FontFile().empty() ? QString()
                                  : QFileInfo(FileNameFromStd(model_.FontFile())).path();
    const QString path =
        OpenHook() ? OpenHook()()
                   : QFileDialog::getOpenFileName(
                         this, QStringLiteral("Open Font File"), folder,
                         QStringLiteral("Font files (*.ttf *.otf *.ttc *.otc *.bdf *.pcf *.pcf.gz);;All files (*)"));
    if (!path.isEmpty()) OpenFontFile(path);
}

bool TMainForm::OpenFontFile(const QString& path)
{
    QString family;
    try {
        family = FromUtf8(model_.OpenFontFile(FileNameToStd(path)));
    } catch (const std::exception& e) {
        ShowErrorReport(e.what(), this);
        return false;
    }
    // One opened file at a time: the entry the last one added goes.
    if (!addedFontEntry_.isEmpty() && addedFontEntry_ != family) {
        const int old = ComboFont->findText(addedFontEntry_, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (old >= 0) {
            const QSignalBlocker quiet(ComboFont);
            ComboFont->removeItem(old);
        }
        addedFontEntry_.clear();
    }
    int index = ComboFont->findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        // In its place in the list, sorted without regard to case.
        index = 0;
        while (index < ComboFont->count() && ComboFont->itemText(index).compare(family, Qt::CaseInsensitive) < 0)
            ++index;
        ComboFont->insertItem(index, family);
        addedFontEntry_ = family;
    }
    ComboFont->SetItemIndex(index);
    // The preview label shows the name in the file's own face.
    QFontDatabase::addApplicationFont(path);
    ComboFontChange();
    return true;
}

void TMainForm::SaveAsClick()
{
    data_.SaveAs();
}

// ---- menu ----

void TMainForm::FileExitClick()
{
    close();
}

void TMainForm::CloseButtonClick()
{
    close();
}

void TMainForm::ScanAlongXClick()
{
    model_.SetScan(fc::Scan::Rows);
}

void TMainForm::ScanAlongYClick()
{
    model_.SetScan(fc::Scan::Columns);
}

void TMainForm::AsCdataTableClick()
{
    model_.SetTableForm(fc::TableForm::Cdata);
}

void TMainForm::AsCodeTableClick()
{
    model_.SetTableForm(fc::TableForm::Code);
}

void TMainForm::CodePageClick(int codePage)
{
    if (!fc::IsCodePage(codePage)) return;
    model_.SetCodePage(codePage);
    for (QAction* action : CodePageMenu->actions()) action->setChecked(action->data().toInt() == codePage);
    // Takes effect at the next measurement, like the other options; the data
    // window reads its 8-bit text in the new code page from now on.
    data_.Memo->SetCodePage(codePage);
}

void TMainForm::FixedWidthClick()
{
    // Takes effect at the next measurement.
    model_.SetFixedWidth(!model_.Opt().fixedWidth);
}
