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
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>

#include <cstdint>
#include <iterator>
#include <utility>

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

TMainForm::OpenFileHook& OpenHook()
{
    static TMainForm::OpenFileHook hook;
    return hook;
}

// The settings a start begins with, in the user's configuration folder.
std::unique_ptr<QSettings> OpenSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("font-converter"), QStringLiteral("font-converter"));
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

QFrame* MakePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

// The code pages offered, with the script each serves.
constexpr std::pair<int, const char*> kCodePageNames[] = {
    {874, "Thai"},         {1250, "Central European"}, {1251, "Cyrillic"},
    {1252, "Western"},     {1253, "Greek"},            {1254, "Turkish"},
    {1255, "Hebrew"},      {1256, "Arabic"},           {1257, "Baltic"},
    {1258, "Vietnamese"},
};
static_assert(std::size(kCodePageNames) == fc::kCodePages.size());

} // namespace

void TClipboard::SetText(const std::string& text, int codePage)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) throw fc::Error("Cannot open clipboard");
    clipboard->setText(QString::fromStdString(fc::CodePageToUtf8(text, codePage)));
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
    // Where the window was last time, if that is still on a screen. The
    // client area's corner is kept: before the first show the frame is not
    // known, and window managers place an unmapped window by its client area.
    const auto stored = OpenSettings();
    const QPoint corner = stored->value(QStringLiteral("window/client")).toPoint();
    if (stored->contains(QStringLiteral("window/client")) && QGuiApplication::screenAt(corner + QPoint(8, 8)))
        setGeometry(QRect(corner, geometry().size()));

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
    OpenFontFile1 = File1->addAction(QStringLiteral("Open Font File..."));
    OpenFontFile1->setObjectName(QStringLiteral("OpenFontFile1"));
    connect(OpenFontFile1, &QAction::triggered, this, &TMainForm::OpenFontFile1Click);
    SaveAs1 = File1->addAction(QStringLiteral("Save As..."));
    SaveAs1->setObjectName(QStringLiteral("SaveAs1"));
    connect(SaveAs1, &QAction::triggered, this, &TMainForm::SaveAs1Click);
    File1->addSeparator();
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
    // The range also from the menu bar: a range that selects nothing leaves
    // no grid to right-click.
    Options1->addSeparator();
    SetRange1 = Options1->addAction(QStringLiteral("Set Range..."));
    SetRange1->setObjectName(QStringLiteral("SetRange1"));
    connect(SetRange1, &QAction::triggered, this, &TMainForm::PopSetRangeClick);

    CodePage1 = Options1->addMenu(QStringLiteral("Code Page"));
    CodePage1->setObjectName(QStringLiteral("CodePage1"));
    auto* codePages = new QActionGroup(this);
    for (const auto& [codePage, script] : kCodePageNames) {
        QAction* action = CodePage1->addAction(QString::number(codePage) + QLatin1Char(' ') + QLatin1String(script));
        action->setObjectName(QStringLiteral("CodePage%1").arg(codePage));
        action->setCheckable(true);
        action->setChecked(codePage == codePage_);
        action->setData(codePage);
        codePages->addAction(action);
        connect(action, &QAction::triggered, this, [this, codePage = codePage] { CodePageClick(codePage); });
    }

    View1 = MainMenu1->addMenu(QStringLiteral("View"));
    Preview1 = View1->addAction(QStringLiteral("Preview"));
    Preview1->setObjectName(QStringLiteral("Preview1"));
    connect(Preview1, &QAction::triggered, this, &TMainForm::Preview1Click);

    // Alt+F, Alt+O and Alt+V open the menus; the captions stay as they are.
    AddMenuAccelerator(this, QKeySequence(QStringLiteral("Alt+F")), MainMenu1, File1);
    AddMenuAccelerator(this, QKeySequence(QStringLiteral("Alt+O")), MainMenu1, Options1);
    AddMenuAccelerator(this, QKeySequence(QStringLiteral("Alt+V")), MainMenu1, View1);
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
    // All three boxes apply the settings, so the size line always describes
    // the font the box shows.
    connect(ComboFont, &TAutoComboBox::Change, this, &TMainForm::ComboFontChange);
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
    previewPixels_ = Label1->font().pixelSize();
    previewLeft_ = Label1->x();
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
        conv_.Font.file.clear();
        conv_.Font.dpi = ScreenDpi();
        conv_.SetFontSize(fc::StrToInt(ComboPoint->currentText().toStdString()));
        RestoreSettings();

        if (FormSetRange) conv_.RangeText = FormSetRange->RangeText;
        conv_.MeasureGlyphs();
        ConvertButton->setEnabled(conv_.SizeOk);
        ShowStatus("Ready");
        ShowServedFamily();
        Grid->setFocus(Qt::OtherFocusReason);
    });
}

void TMainForm::RestoreSettings()
{
    const auto stored = OpenSettings();
    if (stored->contains(QStringLiteral("font/file"))) {
        const QString path = stored->value(QStringLiteral("font/file")).toString();
        // A file that has gone since is forgotten quietly: the stored name stands.
        try {
            const QString family = QString::fromStdString(fc::FontFileFamily(QFile::encodeName(path).toStdString()));
            FontFile = QFile::encodeName(path).toStdString();
            FontFileFamily = family;
            if (ComboFont->IndexOfNoCase(family) < 0) {
                ComboFont->addItem(family);
                addedFontEntry_ = family;
            }
            QFontDatabase::addApplicationFont(path);
        } catch (const std::exception&) {
        }
    }
    if (stored->contains(QStringLiteral("font/name"))) RestoreBox(ComboFont, stored->value(QStringLiteral("font/name")).toString());
    if (stored->contains(QStringLiteral("font/style"))) RestoreBox(ComboStyle, stored->value(QStringLiteral("font/style")).toString());
    if (stored->contains(QStringLiteral("font/size"))) RestoreBox(ComboPoint, stored->value(QStringLiteral("font/size")).toString());
    if (FormSetRange && stored->contains(QStringLiteral("range")))
        FormSetRange->RangeText = fc::Utf8ToCp1252(stored->value(QStringLiteral("range")).toString().toStdString());
    if (stored->contains(QStringLiteral("font/name")) || stored->contains(QStringLiteral("font/style")) ||
        stored->contains(QStringLiteral("font/size"))) {
        // The stored settings as the boxes now hold them; a size that no
        // longer converts leaves the first show's 10 points.
        const fc::Settings settings = CurrentSettings();
        try {
            fc::ApplyFontSettings(conv_, settings);
        } catch (const std::exception&) {
            conv_.Font.name = settings.FontName;
        }
    }
}

void TMainForm::RestoreOptions()
{
    const auto stored = OpenSettings();
    if (stored->contains(QStringLiteral("options/cdataTable"))) {
        const bool cdata = stored->value(QStringLiteral("options/cdataTable")).toBool();
        conv_.Opt.CdataTable = cdata ? 1 : 0;
        conv_.Opt.CodeTable = cdata ? 0 : 1;
        AsCdataTable1->setChecked(cdata);
        AsCodeTable1->setChecked(!cdata);
    }
    if (stored->contains(QStringLiteral("options/fixedWidth"))) {
        const bool fixed = stored->value(QStringLiteral("options/fixedWidth")).toBool();
        if (fixed != (conv_.Opt.FixedWidth != 0)) {
            conv_.Opt.FixedWidth = fixed ? 1 : 0;
            FixedWidth1->setChecked(fixed);
            // Fixed width changes the measurement the first show made.
            ApplyHandler([&] { ApplyAndMeasure(true); });
        }
    }
    if (stored->contains(QStringLiteral("options/codePage"))) {
        const int codePage = stored->value(QStringLiteral("options/codePage")).toInt();
        if (fc::IsCodePage(codePage) && codePage != codePage_) {
            CodePageClick(codePage);
            // Codes 128 to 255 now stand for other characters.
            ApplyHandler([&] { ApplyAndMeasure(true); });
        }
    }
}

void TMainForm::SaveSettings() const
{
    const auto stored = OpenSettings();
    stored->setValue(QStringLiteral("font/name"), ComboFont->currentText());
    if (!FontFile.empty() && ComboFont->currentText() == FontFileFamily)
        stored->setValue(QStringLiteral("font/file"), QFile::decodeName(QByteArray::fromStdString(FontFile)));
    else
        stored->remove(QStringLiteral("font/file"));
    stored->setValue(QStringLiteral("font/style"), ComboStyle->currentText());
    stored->setValue(QStringLiteral("font/size"), ComboPoint->currentText());
    if (FormSetRange)
        stored->setValue(QStringLiteral("range"), QString::fromStdString(fc::Cp1252ToUtf8(FormSetRange->RangeText)));
    stored->setValue(QStringLiteral("options/cdataTable"), conv_.Opt.CdataTable != 0);
    stored->setValue(QStringLiteral("options/fixedWidth"), conv_.Opt.FixedWidth != 0);
    stored->setValue(QStringLiteral("options/codePage"), codePage_);
    stored->setValue(QStringLiteral("window/client"), geometry().topLeft());
    stored->sync();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    SaveSettings();
    QMainWindow::closeEvent(event);
}

void TMainForm::FormActivate()
{
    // Once only: the option defaults, before any run can start.
    if (activated_) return;
    activated_ = true;
    conv_.Opt.SetDefaults();
    RestoreOptions();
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
    // The opened file stands for its family's entry only.
    if (!FontFile.empty() && ComboFont->currentText() == FontFileFamily) settings.FontFile = FontFile;
    settings.StyleText = ComboStyle->currentText().toStdString();
    settings.SizeText = ComboPoint->currentText().toStdString();
    settings.Dpi = ScreenDpi();
    settings.CodePage = codePage_;
    return settings;
}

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

    if (FormData) FormData->Memo->Clear();
    conv_.CurrentIndex = 0;
    conv_.ClearGrid();
    if (!keepFocus) Grid->setFocus(Qt::OtherFocusReason);
    try {
        fc::ApplyFontSettings(conv_, CurrentSettings());
    } catch (const fc::ConvertError& e) {
        // Only the size text is converted to a number here: say which box it is.
        throw fc::Error(std::string("Size: ") + e.what());
    }
    PaintPending();
    if (FormSetRange) conv_.RangeText = FormSetRange->RangeText;
    conv_.MeasureGlyphs();
    ConvertButton->setEnabled(conv_.SizeOk);
    ShowStatus("Ready");
    if (!keepFocus) ComboFont->setFocus(Qt::OtherFocusReason);
    const int index = ComboFont->ItemIndex();
    ShowFontPreview(index >= 0 ? ComboFont->itemText(index) : QString());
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
    if (run_ || applying_) return;
    // A box applies when the user finished typing, picked an entry or left
    // it: the focus stays where the user put it (in the box, or wherever
    // Tab or a click took it).
    ApplyHandler([&] { ApplyAndMeasure(true); });
}

void TMainForm::ShowServedFamily()
{
    const QString name = ComboFont->currentText();
    QString note;
    if (!FontFile.empty() && name == FontFileFamily) {
        note = name + QStringLiteral(" - from ") + QFile::decodeName(QByteArray::fromStdString(FontFile));
    } else {
        try {
            const fc::ServedFont served = fc::ServedFamily(name.toStdString(), conv_.Font.style);
            if (served.kind != fc::ServedFont::Kind::Installed)
                note = (name.isEmpty() ? QStringLiteral("Default") : name) + QStringLiteral(" - drawn with ") +
                       QString::fromStdString(served.family);
        } catch (const std::exception& e) {
            note = QString::fromUtf8(e.what());
        }
    }
    ComboFont->setToolTip(note);
    Label1->setToolTip(note);
}

void TMainForm::ShowFontPreview(const QString& name)
{
    previewName_ = name;
    Label1->setText(name);
    // An empty name leaves the face as it was.
    if (!name.isEmpty()) {
        QFont face = Label1->font();
        face.setFamily(name);
        Label1->setFont(face);
    }
    PlaceFontPreview();
    TimerHint->stop();
    TimerHint->start();
    Label1->show();
}

void TMainForm::PlaceFontPreview()
{
    // Right of the longer of the two lines (and no further left than the
    // layout puts it), inside the white band; the face shrinks when the name
    // does not fit, and a name too long even then is cut with an ellipsis.
    const int margin = LabelFont->x();
    const int gap = QFontMetrics(LabelSize->font()).horizontalAdvance(QLatin1Char(' ')) * 2;
    const int linesEnd = margin + std::max(QFontMetrics(LabelFont->font()).horizontalAdvance(LabelFont->text()),
                                           QFontMetrics(LabelSize->font()).horizontalAdvance(LabelSize->text()));
    const QRect band = Shape1->geometry().adjusted(1, 1, -1, -1);
    const int left = std::max(previewLeft_, linesEnd + gap);
    const int room = std::max(0, band.right() - margin - left);
    const QString& name = previewName_;
    QFont face = Label1->font();
    int pixels = previewPixels_;
    face.setPixelSize(pixels);
    while (pixels > 9 && (QFontMetrics(face).horizontalAdvance(name) > room ||
                          QFontMetrics(face).height() > band.height())) {
        face.setPixelSize(--pixels);
    }
    Label1->setFont(face);
    const QFontMetrics metrics(face);
    Label1->setText(metrics.elidedText(name, Qt::ElideRight, room));
    const int height = std::min(metrics.height(), band.height());
    Label1->setGeometry(left, band.top() + (band.height() - height) / 2, room, height);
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
    if (Label1->isVisible()) PlaceFontPreview();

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
    SetRange1->setEnabled(enabled);
    OpenFontFile1->setEnabled(enabled);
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
    run_.reset();
    SetBoxesEnabled(true);
    ConvertButton->setEnabled(conv_.SizeOk);
    RunEnded();
}

void TMainForm::ButtonConvertClick()
{
    if (run_) return;
    ApplyHandler([&] {
        ShowStatus("Converting...");
        conv_.Opt.HeaderDone = 0;
        // The boxes' typed text is applied right below, with everything else.
        for (TAutoComboBox* box : {ComboFont, ComboStyle, ComboPoint}) box->Settle();
        Grid->setFocus(Qt::OtherFocusReason);
        ApplyAndMeasure();
        FormData->Memo->SetCodePage(codePage_);  // the run writes 8-bit text in this code page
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
            SetRange1->setEnabled(true);
            OpenFontFile1->setEnabled(true);
            ConvertTimer->stop();
            run_.reset();
            ShowStatus("Conversion aborted");
            RunEnded();
            return;
        case fc::ConversionRun::Tick::Completed:
            break;
        }
        SetBoxesEnabled(true);
        ConvertTimer->stop();
        run_.reset();
        RunEnded();
        if (fc::Deliver(FormData->Memo->Text(), conv_.CanvasFontName(), *host_, clipboard_, codePage_) ==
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
    if (run_) return;
    ApplyHandler([&] {
        if (FormSetRange && FormSetRange->ShowModal() == QDialog::Accepted) ApplyAndMeasure();
    });
}

void TMainForm::SetOpenFileHook(OpenFileHook hook)
{
    OpenHook() = std::move(hook);
}

void TMainForm::OpenFontFile1Click()
{
    if (run_) return;
    const QString path =
        OpenHook() ? OpenHook()()
                   : QFileDialog::getOpenFileName(
                         this, QStringLiteral("Open Font File"),
                         FontFile.empty() ? QString() : QFileInfo(QFile::decodeName(QByteArray::fromStdString(FontFile))).path(),
                         QStringLiteral("Font files (*.ttf *.otf *.ttc *.otc *.bdf *.pcf *.pcf.gz);;All files (*)"));
    if (!path.isEmpty()) OpenFontFile(path);
}

bool TMainForm::OpenFontFile(const QString& path)
{
    const std::string file = QFile::encodeName(path).toStdString();
    QString family;
    try {
        family = QString::fromStdString(fc::FontFileFamily(file));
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
    FontFile = file;
    FontFileFamily = family;
    int index = ComboFont->findText(family, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        // In its place in the list, sorted without regard to case.
        index = 0;
        while (index < ComboFont->count() &&
               ComboFont->itemText(index).compare(family, Qt::CaseInsensitive) < 0)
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

QString TMainForm::PageName() const
{
    return QString::fromStdString(fc::PageName(conv_.CanvasFontName()));
}

void TMainForm::SaveAs1Click()
{
    if (FormData) FormData->SaveAs();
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

void TMainForm::CodePageClick(int codePage)
{
    if (!fc::IsCodePage(codePage)) return;
    codePage_ = codePage;
    for (QAction* action : CodePage1->actions()) action->setChecked(action->data().toInt() == codePage);
    // Takes effect at the next measurement, like the other options; the data
    // window reads its 8-bit text in the new code page from now on.
    if (FormData) FormData->Memo->SetCodePage(codePage);
}

void TMainForm::FixedWidth1Click()
{
    // Takes effect at the next measurement.
    conv_.Opt.FixedWidth = static_cast<std::uint8_t>(1 - conv_.Opt.FixedWidth);
}
