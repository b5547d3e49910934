#include "ui/MainLayout.h"

#include "core/Text.h"
#include "ui/Controls.h"
#include "ui/FontNamePreview.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

#include <iterator>
#include <utility>

namespace {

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
    {874, "Thai"},     {1250, "Central European"}, {1251, "Cyrillic"}, {1252, "Western"}, {1253, "Greek"},
    {1254, "Turkish"}, {1255, "Hebrew"},           {1256, "Arabic"},   {1257, "Baltic"},  {1258, "Vietnamese"},
};
static_assert(std::size(kCodePageNames) == fc::kCodePages.size());

void BuildMenus(QMainWindow* window, MainWidgets& w, int codePage)
{
    w.MainMenu = new QMenuBar(window);
    w.MainMenu->setObjectName(QStringLiteral("MainMenu"));
    window->setMenuBar(w.MainMenu);

    auto action = [](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    w.FileMenu = w.MainMenu->addMenu(QStringLiteral("File"));
    w.FileMenu->setObjectName(QStringLiteral("FileMenu"));
    w.OpenFontFileItem = action(w.FileMenu, "OpenFontFileItem", "Open Font File...");
    w.SaveAsItem = action(w.FileMenu, "SaveAsItem", "Save As...");
    w.FileMenu->addSeparator();
    w.ExitItem = action(w.FileMenu, "ExitItem", "Exit");

    w.OptionsMenu = w.MainMenu->addMenu(QStringLiteral("Options"));
    w.OptionsMenu->setObjectName(QStringLiteral("OptionsMenu"));
    auto item = [&](const char* name, const char* caption, bool checked) {
        QAction* a = action(w.OptionsMenu, name, caption);
        a->setCheckable(true);  // auto-check: the mark toggles before the handler runs
        a->setChecked(checked);
        return a;
    };
    // Radio items whose checked member may be clicked off again, leaving
    // none checked, while its handler still applies its meaning.
    auto radioGroup = [window](QAction* a, QAction* b) {
        auto* group = new QActionGroup(window);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(a);
        group->addAction(b);
    };
    w.ScanAlongXItem = item("ScanAlongXItem", "Scan Along X", false);
    w.ScanAlongYItem = item("ScanAlongYItem", "Scan Along Y", true);
    radioGroup(w.ScanAlongXItem, w.ScanAlongYItem);
    // The row scan is kept but not offered.
    for (QAction* scan : {w.ScanAlongXItem, w.ScanAlongYItem}) {
        scan->setVisible(false);
        scan->setEnabled(false);
    }
    w.AsCdataTableItem = item("AsCdataTableItem", "As Cdata Table", false);
    w.AsCodeTableItem = item("AsCodeTableItem", "As Code Table", true);
    radioGroup(w.AsCdataTableItem, w.AsCodeTableItem);
    w.FixedWidthItem = item("FixedWidthItem", "Fixed Width Font", false);
    // The range also from the menu bar: a range that selects nothing leaves
    // no grid to right-click.
    w.OptionsMenu->addSeparator();
    w.SetRangeItem = action(w.OptionsMenu, "SetRangeItem", "Set Range...");

    w.CodePageMenu = w.OptionsMenu->addMenu(QStringLiteral("Code Page"));
    w.CodePageMenu->setObjectName(QStringLiteral("CodePageMenu"));
    auto* codePages = new QActionGroup(window);
    for (const auto& [page, script] : kCodePageNames) {
        QAction* a = w.CodePageMenu->addAction(QString::number(page) + QLatin1Char(' ') + QLatin1String(script));
        a->setObjectName(QStringLiteral("CodePage%1").arg(page));
        a->setCheckable(true);
        a->setChecked(page == codePage);
        a->setData(page);
        codePages->addAction(a);
    }

    w.ViewMenu = w.MainMenu->addMenu(QStringLiteral("View"));
    w.ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    w.PreviewItem = action(w.ViewMenu, "PreviewItem", "Preview");

    // Alt+F, Alt+O and Alt+V open the menus; the captions stay as they are.
    AddMenuAccelerator(window, QKeySequence(QStringLiteral("Alt+F")), w.MainMenu, w.FileMenu);
    AddMenuAccelerator(window, QKeySequence(QStringLiteral("Alt+O")), w.MainMenu, w.OptionsMenu);
    AddMenuAccelerator(window, QKeySequence(QStringLiteral("Alt+V")), w.MainMenu, w.ViewMenu);
}

} // namespace

void BuildMainLayout(QMainWindow* window, MainWidgets& w, const LayoutScale& s, int codePage)
{
    BuildMenus(window, w, codePage);

    w.Client = new QWidget(window);
    w.Client->setObjectName(QStringLiteral("Client"));
    w.Client->setFixedSize(s(509), s(672));
    w.Client->setAutoFillBackground(true);
    QPalette face = w.Client->palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    w.Client->setPalette(face);
    window->setCentralWidget(w.Client);
    const int width = w.Client->width();
    const int height = w.Client->height();

    // ---- top: the three boxes ----
    w.BoxPanel = MakePanel(w.Client, "BoxPanel");
    w.BoxPanel->setGeometry(0, 0, width, s(40));
    auto combo = [&](const char* name, int x, int cx, int rows) {
        auto* box = new TAutoComboBox(w.BoxPanel);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(s(x), s(9), s(cx), s(22));
        box->setMaxVisibleItems(rows);
        return box;
    };
    w.ComboFont = combo("ComboFont", 26, 143, 30);
    w.ComboStyle = combo("ComboStyle", 215, 135, 4);
    w.ComboStyle->addItems({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"),
                            QStringLiteral("Bold Italic")});
    w.ComboStyle->SetItemIndex(0);
    w.ComboPoint = combo("ComboPoint", 396, 57, 30);
    for (int points = 8; points <= 36; ++points) w.ComboPoint->addItem(QString::number(points));
    w.ComboPoint->addItem(QString());
    w.ComboPoint->SetItemIndex(-1);

    // ---- bottom: status bar, buttons, the lines' white band ----
    const int statusHeight = s(19);
    const int buttonPanelHeight = s(45);
    const int bandHeight = s(44);
    w.StatusBar = new QStatusBar(w.Client);
    w.StatusBar->setObjectName(QStringLiteral("StatusBar"));
    w.StatusBar->setSizeGripEnabled(false);
    w.StatusBar->setGeometry(0, height - statusHeight, width, statusHeight);
    w.StatusPanel = new QLabel(w.StatusBar);
    w.StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    w.StatusBar->addWidget(w.StatusPanel, 1);

    w.ButtonPanel = MakePanel(w.Client, "ButtonPanel");
    w.ButtonPanel->setGeometry(0, height - statusHeight - buttonPanelHeight, width, buttonPanelHeight);
    w.ConvertButton = new QPushButton(QStringLiteral("Convert"), w.ButtonPanel);
    w.ConvertButton->setObjectName(QStringLiteral("ConvertButton"));
    w.ConvertButton->setGeometry(s(306), s(9), s(81), s(27));
    w.CloseButton = new QPushButton(QStringLiteral("Close"), w.ButtonPanel);
    w.CloseButton->setObjectName(QStringLiteral("CloseButton"));
    w.CloseButton->setGeometry(s(409), s(9), s(81), s(27));

    w.LabelBand = new TShape(w.Client, Qt::white);
    w.LabelBand->setObjectName(QStringLiteral("LabelBand"));
    w.LabelBand->setGeometry(0, w.ButtonPanel->y() - bandHeight, width, bandHeight);

    // ---- the preview: frame of the largest cell, frame of this cell, grid ----
    const QPoint gridAt(s(10), s(61));
    w.LargestCellFrame = new TShape(w.Client);
    w.LargestCellFrame->setObjectName(QStringLiteral("LargestCellFrame"));
    w.CellFrame = new TShape(w.Client);
    w.CellFrame->setObjectName(QStringLiteral("CellFrame"));
    w.Grid = new TPreviewGrid(w.Client);
    w.Grid->setObjectName(QStringLiteral("Grid"));
    w.Grid->move(gridAt);
    w.LargestCellFrame->move(gridAt - QPoint(1, 1));
    w.CellFrame->move(gridAt - QPoint(1, 1));
    w.Grid->SetCells(0, 0, kLayoutCellPixels);

    w.GridMenu = new QMenu(window);
    w.GridMenu->setObjectName(QStringLiteral("GridMenu"));
    w.PopSetRange = w.GridMenu->addAction(QStringLiteral("Set Range..."));
    w.PopSetRange->setObjectName(QStringLiteral("PopSetRange"));
    w.Grid->setContextMenuPolicy(Qt::CustomContextMenu);

    // ---- the lines under the grid, and the font-name preview beside them ----
    const int labelWidth = width - s(6) - s(6);
    w.LabelFont = new QLabel(w.Client);
    w.LabelFont->setObjectName(QStringLiteral("LabelFont"));
    w.LabelFont->setFont(s.ControlFont(QStringLiteral("Tahoma"), 13));
    w.LabelFont->setGeometry(s(6), s(571), labelWidth, QFontMetrics(w.LabelFont->font()).height());
    w.LabelSize = new QLabel(w.Client);
    w.LabelSize->setObjectName(QStringLiteral("LabelSize"));
    w.LabelSize->setFont(s.ControlFont(QStringLiteral("Tahoma"), 13));
    w.LabelSize->setGeometry(s(6), s(586), labelWidth, QFontMetrics(w.LabelSize->font()).height());
    const QFont previewFace = s.ControlFont(QStringLiteral("Tahoma"), 21, true);
    w.FontNamePreview =
        new TFontNamePreview(w.Client, w.LabelBand, w.LabelFont, w.LabelSize, previewFace.pixelSize(), s(293));
    w.FontNamePreview->setObjectName(QStringLiteral("FontNamePreview"));
    w.FontNamePreview->setFont(previewFace);
    w.FontNamePreview->move(s(293), s(573));

    w.ConvertTimer = new QTimer(window);
    w.ConvertTimer->setObjectName(QStringLiteral("ConvertTimer"));
    w.ConvertTimer->setInterval(5);

    QWidget::setTabOrder(w.Grid, w.ComboFont);
    QWidget::setTabOrder(w.ComboFont, w.ComboPoint);
    QWidget::setTabOrder(w.ComboPoint, w.ComboStyle);
    QWidget::setTabOrder(w.ComboStyle, w.ConvertButton);
    QWidget::setTabOrder(w.ConvertButton, w.CloseButton);
}
