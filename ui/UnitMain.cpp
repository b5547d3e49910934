#include "ui/UnitMain.h"

#include "core/Text.h"
#include "qxPluginMgr.h"
#include "ui/ErrorReport.h"
#include "ui/UnitData.h"
#include "ui/UnitSetRange.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

#include <cstdint>

TMainForm* MainForm = nullptr;

namespace {

constexpr int kCellPixels = 8;  // a preview cell after a measurement
constexpr int kLayoutCellPixels = 10;

QString FromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The window's icon: a letter on the preview grid, as the program shows one.
QIcon MakeIcon()
{
    static const char* const kGlyph[] = {
        "..@@@..",
        ".@...@.",
        "@.....@",
        "@.....@",
        "@@@@@@@",
        "@.....@",
        "@.....@",
    };
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter canvas(&pixmap);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            canvas.fillRect(2 + c * 4, 2 + r * 4, 3, 3, kGlyph[r][c] == '@' ? Qt::black : Qt::white);
    return QIcon(pixmap);
}

QFrame* MakePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

} // namespace

void TClipboard::SetText(const std::string& cp1252Text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw fc::Error("Cannot open clipboard");
    clipboard->setText(QString::fromStdString(fc::Cp1252ToUtf8(cp1252Text)));
}

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), conv_(this), host_(&fc::LibraryHostLink())
{
    MainForm = this;
    FormCreate();
}

TMainForm::~TMainForm()
{
    FormDestroy();
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate()
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quibex Font Converter"));
    setWindowIcon(MakeIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Laid out at 106 dpi with a text height of 14.
    const LayoutScale s(QStringLiteral("Tahoma"), 12, 106, 14, ScreenDpi());
    setFont(s.Font());
    CreateMenu();
    CreateControls(s);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), sizeHint());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    conv_.Font.dpi = ScreenDpi();
    conv_.SizeOk = true;
    conv_.ResetBitmap();

    // Announce the program to the host library with our top-level window.
    // Done last: changing window flags afterwards would replace the handle.
    ::Connect(static_cast<std::uintptr_t>(winId()));
}

void TMainForm::CreateMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    File1 = MainMenu1->addMenu(QStringLiteral("File"));
    Exit1 = File1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
    connect(Exit1, &QAction::triggered, this, &TMainForm::FileExitClick);

    Options1 = MainMenu1->addMenu(QStringLiteral("Options"));
    auto item = [this](const char* name, const char* caption, bool checked, void (TMainForm::*handler)()) {
        QAction* action = Options1->addAction(QLatin1String(caption));
        action->setObjectName(QLatin1String(name));
        action->setCheckable(true);  // auto-check: the mark toggles before the handler runs
        action->setChecked(checked);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Radio items whose checked member may be clicked off again, leaving
    // none checked, while its handler still applies its meaning.
    auto radioGroup = [this](QAction* a, QAction* b) {
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(a);
        group->addAction(b);
    };
    ScanAlongX1 = item("ScanAlongX1", "Scan Along X", false, &TMainForm::ScanAlongX1Click);
    ScanAlongY1 = item("ScanAlongY1", "Scan Along Y", true, &TMainForm::ScanAlongY1Click);
    radioGroup(ScanAlongX1, ScanAlongY1);
    // The row scan is kept but not offered.
    for (QAction* scan : {ScanAlongX1, ScanAlongY1}) {
        scan->setVisible(false);
        scan->setEnabled(false);
    }
    AsCdataTable1 = item("AsCdataTable1", "As Cdata Table", false, &TMainForm::AsCdataTable1Click);
    AsCodeTable1 = item("AsCodeTable1", "As Code Table", true, &TMainForm::AsCodeTable1Click);
    radioGroup(AsCdataTable1, AsCodeTable1);
    FixedWidth1 = item("FixedWidth1", "Fixed Width Font", false, &TMainForm::FixedWidth1Click);

    View1 = MainMenu1->addMenu(QStringLiteral("View"));
    Preview1 = View1->addAction(QStringLiteral("Preview"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    connect(Preview1, &QAction::triggered, this, &TMainForm::Preview1Click);
}

void TMainForm::Preview1Click()
{
    // The preview reads the data window's text, so it lives with that window.
    if (FormData) FormData->PreviewButtonClick();
}

void TMainForm::CreateControls(const LayoutScale& s)
{
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    Client->setFixedSize(s(509), s(672));
    Client->setAutoFillBackground(true);
    QPalette face = Client->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    Client->setPalette(face);
    setCentralWidget(Client);
    const int width = Client->width();
    const int height = Client->height();

    // ---- top: the three boxes ----
    Panel1 = MakePanel(Client, "Panel1");
    Panel1->setGeometry(0, 0, width, s(40));
    auto combo = [&](const char* name, int x, int w, int rows) {
        auto* box = new TAutoComboBox(Panel1);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(s(x), s(9), s(w), s(22));
        box->setMaxVisibleItems(rows);
        return box;
    };
    ComboFont = combo("ComboFont", 26, 143, 30);
    ComboStyle = combo("ComboStyle", 215, 135, 4);
    ComboStyle->addItems({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                          QStringLiteral("Bold Italic")});
    ComboStyle->SetItemIndex(0);
    ComboPoint = combo("ComboPoint", 396, 57, 30);
    for (int points = 8; points <= 36; ++points) ComboPoint->addItem(QString::number(points));
    ComboPoint->addItem(QString());
    ComboPoint->SetItemIndex(-1);
    // The font box applies nothing by itself: a new font takes effect with
    // the next size or style change, or with Convert.
    connect(ComboStyle, &TAutoComboBox::Change, this, &TMainForm::ComboFontChange);
    connect(ComboPoint, &TAutoComboBox::Change, this, &TMainForm::ComboFontChange);

    // ---- bottom: status bar, buttons, the labels' white background ----
    const int statusHeight = s(19);
    const int panel2Height = s(45);
    const int shape1Height = s(44);
    StatusBar = new QStatusBar(Client);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusBar->setGeometry(0, height - statusHeight, width, statusHeight);
    StatusPanel = new QLabel(StatusBar);
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    StatusBar->addWidget(StatusPanel, 1);

    Panel2 = MakePanel(Client, "Panel2");
    Panel2->setGeometry(0, height - statusHeight - panel2Height, width, panel2Height);
    ConvertButton = new QPushButton(QStringLiteral("Convert"), Panel2);
    ConvertButton->setObjectName(QStringLiteral("ConvertButton"));
    ConvertButton->setGeometry(s(306), s(9), s(81), s(27));
    connect(ConvertButton, &QPushButton::clicked, this, &TMainForm::ButtonConvertClick);
    CloseButton = new QPushButton(QStringLiteral("Close"), Panel2);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setGeometry(s(409), s(9), s(81), s(27));
    connect(CloseButton, &QPushButton::clicked, this, &TMainForm::CloseButtonClick);

    Shape1 = new TShape(Client, Qt::white);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(0, Panel2->y() - shape1Height, width, shape1Height);

    // ---- the preview: frame of the largest cell, frame of this cell, grid ----
    const QPoint gridAt(s(10), s(61));
    Shape = new TShape(Client);
    Shape->setObjectName(QStringLiteral("Shape"));
    Shape2 = new TShape(Client);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Grid = new TPreviewGrid(Client);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->move(gridAt);
    Grid->DrawCell = [this](QPainter& canvas, int col, int row, const QRect& rect) {
        GridDrawCell(canvas, col, row, rect);
    };
    connect(Grid, &TPreviewGrid::Click, this, &TMainForm::GridClick);
    Shape->move(gridAt - QPoint(1, 1));
    Shape2->move(gridAt - QPoint(1, 1));
    Grid->SetCells(conv_.Preview.Cols(), conv_.Preview.Rows(), kLayoutCellPixels);
    PreviewResized(conv_.Preview.Cols(), conv_.Preview.Rows());

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopSetRange = PopupMenu1->addAction(QStringLiteral("Set Range..."));
    PopSetRange->setObjectName(QStringLiteral("PopSetRange"));
    connect(PopSetRange, &QAction::triggered, this, &TMainForm::PopSetRangeClick);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(Grid->mapToGlobal(at)); });

    // ---- the lines under the grid ----
    const int labelWidth = width - s(6) - s(6);
    LabelFont = new QLabel(Client);
    LabelFont->setObjectName(QStringLiteral("LabelFont"));
    LabelFont->setFont(s.ControlFont(QStringLiteral("Tahoma"), 13));
    LabelFont->setGeometry(s(6), s(571), labelWidth, QFontMetrics(LabelFont->font()).height());
    LabelSize = new QLabel(Client);
    LabelSize->setObjectName(QStringLiteral("LabelSize"));
    LabelSize->setFont(s.ControlFont(QStringLiteral("Tahoma"), 13));
    LabelSize->setGeometry(s(6), s(586), labelWidth, QFontMetrics(LabelSize->font()).height());
    Label1 = new QLabel(Client);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(s.ControlFont(QStringLiteral("Tahoma"), 21, true));
    Label1->move(s(293), s(573));
    Label1->hide();

    // ---- timers ----
    ConvertTimer = new QTimer(this);
    ConvertTimer->setObjectName(QStringLiteral("ConvertTimer"));
    ConvertTimer->setInterval(5);
    connect(ConvertTimer, &QTimer::timeout, this, &TMainForm::ConvertTimerTimer);
    TimerHint = new QTimer(this);
    TimerHint->setObjectName(QStringLiteral("TimerHint"));
    TimerHint->setInterval(2000);
    connect(TimerHint, &QTimer::timeout, this, &TMainForm::TimerHintTimer);

    setTabOrder(Grid, ComboFont);
    setTabOrder(ComboFont, ComboPoint);
    setTabOrder(ComboPoint, ComboStyle);
    setTabOrder(ComboStyle, ConvertButton);
    setTabOrder(ConvertButton, CloseButton);
}

// ---- window events ----

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring from the task bar is not a show of the form.
    if (!event->spontaneous()) FormShow();
}

void TMainForm::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TMainForm::FormShow()
{
    RunHandler(this, [&] {
        std::vector<std::string> fonts = fc::FontList();
        QStringList names;
        names.reserve(static_cast<qsizetype>(fonts.size()));
        for (const std::string& name : fonts) names.push_back(FromUtf8(name));
        ComboFont->clear();
        ComboFont->addItems(names);

        // Where no family of that name is installed the font box stays
        // empty, and the canvas font is still asked for by this name.
        ComboFont->SetItemIndex(ComboFont->IndexOfNoCase(QStringLiteral("Arial")));
        ComboStyle->SetItemIndex(ComboStyle->IndexOfNoCase(QStringLiteral("Regular")));
        ComboPoint->SetItemIndex(ComboPoint->IndexOfNoCase(QStringLiteral("10")));

        conv_.Font.name = "Arial";
        conv_.Font.file = FontFile;
        conv_.Font.dpi = ScreenDpi();
        conv_.SetFontSize(fc::StrToInt(ComboPoint->currentText().toStdString()));

        if (FormSetRange) conv_.RangeText = FormSetRange->RangeText;
        conv_.MeasureGlyphs();
        ConvertButton->setEnabled(conv_.SizeOk);
        ShowStatus("Ready");
        Grid->setFocus(Qt::OtherFocusReason);
    });
}

void TMainForm::FormActivate()
{
    // Once only: the option defaults, before any run can start.
    if (activated_) return;
    activated_ = true;
    conv_.Opt.SetDefaults();
}

void TMainForm::FormDestroy()
{
    ConvertTimer->stop();
    TimerHint->stop();
    run_.reset();
    conv_.ClearItems();
    conv_.SetView(nullptr);
}

// ---- applying the settings ----

fc::Settings TMainForm::CurrentSettings() const
{
    fc::Settings settings;
    settings.FontName = ComboFont->currentText().toStdString();
    settings.FontFile = FontFile;
    settings.StyleText = ComboStyle->currentText().toStdString();
    settings.SizeText = ComboPoint->currentText().toStdString();
    settings.Dpi = ScreenDpi();
    return settings;
}

void TMainForm::ApplyAndMeasure()
{
    if (FormData) FormData->Memo->Clear();
    conv_.CurrentIndex = 0;
    conv_.ClearGrid();
    Grid->setFocus(Qt::OtherFocusReason);
    fc::ApplyFontSettings(conv_, CurrentSettings());
    PaintPending();
    if (FormSetRange) conv_.RangeText = FormSetRange->RangeText;
    conv_.MeasureGlyphs();
    ConvertButton->setEnabled(conv_.SizeOk);
    ShowStatus("Ready");
    ComboFont->setFocus(Qt::OtherFocusReason);
    const int index = ComboFont->ItemIndex();
    ShowFontPreview(index >= 0 ? ComboFont->itemText(index) : QString());
}

void TMainForm::ComboFontChange()
{
    RunHandler(this, [&] { ApplyAndMeasure(); });
}

void TMainForm::ShowFontPreview(const QString& name)
{
    Label1->setText(name);
    // An empty name leaves the face as it was.
    if (!name.isEmpty()) {
        QFont face = Label1->font();
        face.setFamily(name);
        Label1->setFont(face);
    }
    Label1->adjustSize();
    TimerHint->stop();
    TimerHint->start();
    Label1->show();
}

void TMainForm::TimerHintTimer()
{
    Label1->hide();
    TimerHint->stop();
}

// ---- fc::ConverterView ----

void TMainForm::ShowStatus(const std::string& message)
{
    QString fontLine = ComboFont->currentText();
    const std::string style = fc::StyleWord(conv_.Font.style);
    if (!style.empty()) fontLine += QStringLiteral(" (") + FromUtf8(style) + QLatin1Char(')');
    LabelFont->setText(fontLine);

    QString sizeLine;
    QColor colour = palette().color(QPalette::WindowText);
    if (conv_.SizeOk) {
        sizeLine = QStringLiteral("%1 point, maximum size will be %2 x %3 pixels")
                       .arg(conv_.Font.points)
                       .arg(conv_.CellWidth)
                       .arg(conv_.CellHeight);
    } else {
        // Too large, or a set without a single glyph to show: either way no run.
        sizeLine = QLatin1Char(' ') + FromUtf8(fc::MeasureProblem(conv_.LastMeasure));
        colour = Qt::red;
    }
    if (LabelSize->palette().color(QPalette::WindowText) != colour) {
        QPalette p = LabelSize->palette();
        p.setColor(QPalette::WindowText, colour);
        LabelSize->setPalette(p);
    }
    LabelSize->setText(sizeLine);

    StatusPanel->setText(QLatin1Char(' ') + FromUtf8(message));
}

void TMainForm::PaintPending()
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

void TMainForm::PreviewResized(int cols, int rows)
{
    const int pitch = kCellPixels + Grid->GridLineWidth();
    Grid->SetCells(cols, rows, kCellPixels);
    Shape->resize(fc::kMaxCell * pitch + 1, fc::kMaxCell * pitch + 1);
    Shape2->resize(Grid->width() + 2, Grid->height() + 2);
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
    // The range changes the settings too, so it waits like the boxes.
    PopSetRange->setEnabled(enabled);
}

void TMainForm::EndRun()
{
    ConvertTimer->stop();
    run_.reset();
    SetBoxesEnabled(true);
    ConvertButton->setEnabled(conv_.SizeOk);
}

void TMainForm::ButtonConvertClick()
{
    RunHandler(this, [&] {
        ShowStatus("Converting...");
        conv_.Opt.HeaderDone = 0;
        Grid->setFocus(Qt::OtherFocusReason);
        ApplyAndMeasure();
        run_.emplace(conv_, *FormData->Memo);
        run_->Begin(CurrentSettings());
        ConvertTimer->start();
        SetBoxesEnabled(false);
        FormData->Memo->Clear();
    });
}

void TMainForm::ConvertTimerTimer()
{
    if (!run_) {
        ConvertTimer->stop();
        return;
    }
    try {
        switch (run_->Step()) {
        case fc::ConversionRun::Tick::Converted:
            return;
        case fc::ConversionRun::Tick::Aborted:
            // The cell does not fit: back to idle, and Convert waits for
            // settings that do.
            ComboFont->setEnabled(true);
            ComboPoint->setEnabled(ComboFont->isEnabled());
            ComboStyle->setEnabled(true);
            ConvertButton->setEnabled(false);
            PopSetRange->setEnabled(true);
            ConvertTimer->stop();
            run_.reset();
            ShowStatus("Conversion aborted");
            return;
        case fc::ConversionRun::Tick::Completed:
            break;
        }
        SetBoxesEnabled(true);
        ConvertTimer->stop();
        run_.reset();
        if (fc::Deliver(FormData->Memo->Text(), conv_.CanvasFontName(), *host_, clipboard_) ==
            fc::Delivered::Clipboard)
            ShowStatus("Font data copied to clipboard");
        conv_.Font.style = fc::FontStyle::Regular;
        conv_.CurrentIndex = 0;
        conv_.Preview.Fill(conv_.CellWidth, conv_.CellHeight, fc::Mark::Unscanned);
        Grid->update();
    } catch (const std::exception& e) {
        // Stop first: the report is modal and the timer would tick on under it.
        if (run_ || ConvertTimer->isActive()) EndRun();
        ShowErrorReport(e.what(), this);
    }
}

// ---- the grid ----

void TMainForm::GridClick()
{
    if (!FormData) return;
    FormData->show();
    FormData->raise();
    FormData->activateWindow();
}

void TMainForm::GridDrawCell(QPainter& canvas, int col, int row, const QRect& rect)
{
    switch (conv_.Preview.At(col, row)) {
    case fc::Mark::Ink: canvas.fillRect(rect, Qt::black); break;
    case fc::Mark::Unscanned: canvas.fillRect(rect, palette().color(QPalette::Button)); break;
    case fc::Mark::Empty: canvas.fillRect(rect, Qt::white); break;
    }
}

void TMainForm::PopSetRangeClick()
{
    RunHandler(this, [&] {
        if (FormSetRange && FormSetRange->ShowModal() == QDialog::Accepted) ApplyAndMeasure();
    });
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

void TMainForm::ScanAlongX1Click()
{
    conv_.Opt.ScanAlongX = 1;
}

void TMainForm::ScanAlongY1Click()
{
    conv_.Opt.ScanAlongX = 0;
}

void TMainForm::AsCdataTable1Click()
{
    conv_.Opt.CdataTable = 1;
    conv_.Opt.CodeTable = 0;
}

void TMainForm::AsCodeTable1Click()
{
    conv_.Opt.CdataTable = 0;
    conv_.Opt.CodeTable = 1;
}

void TMainForm::FixedWidth1Click()
{
    // Takes effect at the next measurement.
    conv_.Opt.FixedWidth = static_cast<std::uint8_t>(1 - conv_.Opt.FixedWidth);
}
