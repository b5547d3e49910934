/*
 * Builds the main window's menus and widgets from coordinates of a 509 x 672 design and places
 * them again at each change of size. BuildMainLayout fills the shared MainWidgets, and the client
 * area keeps a reference to it, so the struct must outlive the client and hold all its pointers
 * before the client is first placed. Place works from both ends: the boxes at the top, then the
 * status bar, buttons and label band upwards from the bottom, with the grid's scroll area taking
 * what is left between. SizeGridFrames fits the frames around the grid and has to be called again
 * after the grid's size changes. No handler is connected here.
 */
#include "ui/MainLayout.h"

#include "core/Converter.h"
#include "core/Text.h"
#include "ui/Controls.h"
#include "ui/FontNameLabel.h"

#include <QAction>
#include <QActionGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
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

// The code pages offered, each with the letter of its script's name that is
// underlined in the menu.
constexpr std::pair<int, char> kCodePageKeys[] = {
    {874, 'T'},  {1250, 'C'}, {1251, 'y'}, {1252, 'W'}, {1253, 'G'},
    {1254, 'u'}, {1255, 'H'}, {1256, 'A'}, {1257, 'B'}, {1258, 'V'},
};
// A code page added to the converter's list without a letter here stops the build. The lengths
// alone are compared, not the page numbers.
static_assert(std::size(kCodePageKeys) == fc::kCodePages.size());

void BuildMenus(QMainWindow* window, MainWidgets& w, int codePage)
{
    w.MainMenu = new QMenuBar(window);
    w.MainMenu->setObjectName(QStringLiteral("MainMenu"));
    window->setMenuBar(w.MainMenu);

    // Every caption has its underlined letter: Alt and the letter opens a
    // menu, the letter alone picks an item of an open one.
    auto action = [](QMenu* menu, const char* name, const char* caption, const char* keys = nullptr) {
        QAction* a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        // No keys means no shortcut, and the item is then reached through the menu.
        if (keys) a->setShortcut(QKeySequence(QLatin1String(keys)));
        return a;
    };
    w.FileMenu = w.MainMenu->addMenu(QStringLiteral("&File"));
    w.FileMenu->setObjectName(QStringLiteral("FileMenu"));
    w.OpenFontFileItem = action(w.FileMenu, "OpenFontFileItem", "&Open Font File...", "Ctrl+O");
    w.OpenIncludeFileItem = action(w.FileMenu, "OpenIncludeFileItem", "Open &Include File...", "Ctrl+I");
    w.ConvertItem = action(w.FileMenu, "ConvertItem", "&Convert", "F5");
    w.SaveAsItem = action(w.FileMenu, "SaveAsItem", "&Save As...", "Ctrl+S");
    w.FileMenu->addSeparator();
    w.NewProjectItem = action(w.FileMenu, "NewProjectItem", "&New Project");
    w.OpenProjectItem = action(w.FileMenu, "OpenProjectItem", "Open &Project...", "Ctrl+Shift+O");
    w.SaveProjectItem = action(w.FileMenu, "SaveProjectItem", "Sa&ve Project", "Ctrl+Shift+S");
    w.SaveProjectAsItem = action(w.FileMenu, "SaveProjectAsItem", "Save Project &As...");
    w.FileMenu->addSeparator();
    w.ExitItem = action(w.FileMenu, "ExitItem", "E&xit");

    w.OptionsMenu = w.MainMenu->addMenu(QStringLiteral("&Options"));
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
        // The window owns the group, so it lives as long as the actions it ties together.
        auto* group = new QActionGroup(window);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(a);
        group->addAction(b);
    };
    w.ScanAlongXItem = item("ScanAlongXItem", "Scan Along &X", false);
    w.ScanAlongYItem = item("ScanAlongYItem", "Scan Along &Y", true);
    radioGroup(w.ScanAlongXItem, w.ScanAlongYItem);
    // The row scan is offered once a project or a stored setting chose it (MainWindow::ShowChoices).
    for (QAction* scan : {w.ScanAlongXItem, w.ScanAlongYItem}) {
        scan->setVisible(false);
        scan->setEnabled(false);
    }
    w.AsCdataTableItem = item("AsCdataTableItem", "As C&data Table", false);
    w.AsCodeTableItem = item("AsCodeTableItem", "As C&ode Table", true);
    radioGroup(w.AsCdataTableItem, w.AsCodeTableItem);
    // A flag's item is named after the setting: "tabular-digits" is TabularDigitsItem.
    for (const fc::SettingEntry& entry : fc::SettingsSchema()) {
        // A setting without a menu caption gets no item.
        if (entry.menuItem.empty()) continue;
        std::string name;
        bool upper = true;
        for (const char c : entry.name) {
            if (c == '-') {
                upper = true;
                continue;
            }
            // A dash is dropped and raises the letter after it, so "fixed-width" becomes
            // "FixedWidth". Just a to z are raised, by plain arithmetic, so the object names do
            // not depend on the locale.
            name += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            upper = false;
        }
        name += "Item";
        const std::string caption(entry.menuItem);
        // The entry's address is kept beside its action, so the schema has to stay in place for as
        // long as the widgets are used.
        w.OptionItems.emplace_back(&entry, item(name.c_str(), caption.c_str(), false));
    }
    for (const auto& [entry, option] : w.OptionItems) {
        // These two are found by name, so the order of the schema does not matter.
        if (entry->name == "fixed-width") w.FixedWidthItem = option;
        if (entry->name == "tabular-digits") w.TabularDigitsItem = option;
    }
    // The range also from the menu bar: a range that selects nothing leaves
    // no grid to right-click.
    w.OptionsMenu->addSeparator();
    w.SetRangeItem = action(w.OptionsMenu, "SetRangeItem", "Set &Range...", "Ctrl+R");
    w.GlyphSourcesItem = action(w.OptionsMenu, "GlyphSourcesItem", "&Glyph Sources...");
    w.BudgetItem = action(w.OptionsMenu, "BudgetItem", "Flash &Budget...");

    w.CodePageMenu = w.OptionsMenu->addMenu(QStringLiteral("Code &Page"));
    w.CodePageMenu->setObjectName(QStringLiteral("CodePageMenu"));
    // An action group is exclusive by default, so a checked code page cannot be clicked off,
    // unlike the radio pairs above.
    auto* codePages = new QActionGroup(window);
    for (const auto& [page, key] : kCodePageKeys) {
        const QString script = QString::fromUtf8(fc::CodePageScript(page));
        // The search is case-sensitive: in a script named Cyrillic, 'y' is at 1 and the caption
        // becomes "1251 C&yrillic". A letter that is not found gives -1, raised to 0, which
        // underlines the first letter.
        const qsizetype at = std::max<qsizetype>(0, script.indexOf(QLatin1Char(key)));
        QAction* a = w.CodePageMenu->addAction(QString::number(page) + QLatin1Char(' ') + script.left(at) +
                                               QLatin1Char('&') + script.mid(at));
        a->setObjectName(QStringLiteral("CodePage%1").arg(page));
        a->setCheckable(true);
        // A `codePage` that is not in the table leaves every item unchecked.
        a->setChecked(page == codePage);
        // The number travels with the action, so it need not be read back out of the caption.
        a->setData(page);
        codePages->addAction(a);
    }

    w.ViewMenu = w.MainMenu->addMenu(QStringLiteral("&View"));
    w.ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    w.PreviewItem = action(w.ViewMenu, "PreviewItem", "&Preview");
    w.TableTextItem = action(w.ViewMenu, "TableTextItem", "&Table Text");
}

// The client area: lays its parts out again whenever its size changes.
class MainClientArea : public QWidget {
public:
    // The design's pixels are scaled once, here. The two right-hand distances are measured from
    // the design's right edge: Convert ends at 387 of 509, which leaves 122, and Close ends at
    // 490, which leaves 19.
    MainClientArea(QWidget* parent, MainWidgets& w, const LayoutScale& s)
        : QWidget(parent), w_(w), boxHeight_(s(40)), statusHeight_(s(19)), buttonPanelHeight_(s(45)),
          bandHeight_(s(44)), margin_(s(6)), lineTop_(s(3)), previewTop_(s(2)), previewLeft_(s(293)), buttonTop_(s(9)),
          buttonWidth_(s(81)), buttonHeight_(s(27)), convertRight_(s(509 - 387)), closeRight_(s(509 - 490)),
          leastGrid_(s(100))
    {}

    // The height of everything but the grid, 40 + 44 + 45 + 19 = 148 before scaling.
    int FixedHeight() const { return boxHeight_ + bandHeight_ + buttonPanelHeight_ + statusHeight_; }
    int LeastGrid() const { return leastGrid_; }

    // Places every part for the client's present size.
    void Place()
    {
        const int width = this->width();
        const int height = this->height();
        w_.BoxPanel->setGeometry(0, 0, width, boxHeight_);
        // From here up the order matters, since each part reads the y of the one below it. In a
        // client 672 high, unscaled, the status bar lands at 653, the button panel at 608 and the
        // band at 564, which leaves 524 for the grid under the 40 of the boxes.
        w_.StatusBar->setGeometry(0, height - statusHeight_, width, statusHeight_);
        w_.ButtonPanel->setGeometry(0, w_.StatusBar->y() - buttonPanelHeight_, width, buttonPanelHeight_);
        // The buttons keep their place from the right edge.
        w_.ConvertButton->setGeometry(width - convertRight_ - buttonWidth_, buttonTop_, buttonWidth_, buttonHeight_);
        w_.CloseButton->setGeometry(width - closeRight_ - buttonWidth_, buttonTop_, buttonWidth_, buttonHeight_);
        w_.LabelBand->setGeometry(0, w_.ButtonPanel->y() - bandHeight_, width, bandHeight_);
        const int band = w_.LabelBand->y();
        const int labelWidth = width - 2 * margin_;
        // Width and position change with the client, while each line keeps the height it was given
        // when it was built from its font.
        w_.LabelFont->setGeometry(margin_, band + lineTop_, labelWidth, w_.LabelFont->height());
        w_.LabelSize->setGeometry(margin_, w_.LabelFont->y() + w_.LabelFont->height() + s15_, labelWidth,
                                  w_.LabelSize->height());
        w_.FontNamePreview->move(previewLeft_, band + previewTop_);
        // A name on show is fitted again, because the lines beside it may have changed width. A
        // hidden one just waits at its design place.
        if (w_.FontNamePreview->isVisible()) w_.FontNamePreview->Place();
        // A client too low for the fixed parts gives the grid a height of 0, not a negative one.
        w_.GridArea->setGeometry(0, boxHeight_, width, std::max(0, band - boxHeight_));
    }

    // The space between the bottom of the first line and the top of the second. It takes effect at
    // the next Place.
    void SetLineGap(int gap) { s15_ = gap; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        Place();
    }

private:
    MainWidgets& w_;
    int boxHeight_, statusHeight_, buttonPanelHeight_, bandHeight_, margin_, lineTop_, previewTop_, previewLeft_;
    int buttonTop_, buttonWidth_, buttonHeight_, convertRight_, closeRight_, leastGrid_;
    int s15_ = 0;
};

}  // namespace

void BuildMainLayout(QMainWindow* window, MainWidgets& w, const LayoutScale& s, int codePage)
{
    BuildMenus(window, w, codePage);

    auto* client = new MainClientArea(window, w, s);
    w.Client = client;
    w.Client->setObjectName(QStringLiteral("Client"));
    // A plain child widget does not paint its background unless told to.
    w.Client->setAutoFillBackground(true);
    QPalette face = w.Client->palette();
    // The client's ground takes the button colour, so it matches the face of the raised panels.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    w.Client->setPalette(face);
    window->setCentralWidget(w.Client);
    const QSize natural(s(509), s(672));

    // ---- top: the three boxes, named for screen readers as the person reads them ----
    w.BoxPanel = MakePanel(w.Client, "BoxPanel");
    auto combo = [&](const char* name, const char* label, int x, int cx, int rows) {
        auto* box = new AutoComboBox(w.BoxPanel);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(QLatin1String(label));
        // The edit inside the box is a separate object to a screen reader, so it carries the name
        // as well.
        box->lineEdit()->setAccessibleName(QLatin1String(label));
        box->setGeometry(s(x), s(9), s(cx), s(22));
        box->setMaxVisibleItems(rows);
        return box;
    };
    w.FontBox = combo("FontBox", "Font", 26, 143, 30);
    w.StyleBox = combo("StyleBox", "Style", 215, 135, 4);
    w.StyleBox->addItems(
        {QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")});
    w.StyleBox->SetItemIndex(0);
    w.SizeBox = combo("SizeBox", "Size", 396, 57, 30);
    // The 29 sizes from 8 to 36 and the empty item after them make 30, just what the list shows
    // without scrolling.
    for (int points = 8; points <= 36; ++points) w.SizeBox->addItem(QString::number(points));
    w.SizeBox->addItem(QString());
    // No size is chosen at the start.
    w.SizeBox->SetItemIndex(-1);

    // ---- bottom: status bar, buttons, the lines' white band ----
    w.StatusBar = new QStatusBar(w.Client);
    w.StatusBar->setObjectName(QStringLiteral("StatusBar"));
    w.StatusBar->setSizeGripEnabled(false);
    w.StatusPanel = new ElidedLabel(w.StatusBar);
    w.StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    w.StatusBar->addWidget(w.StatusPanel, 1);

    w.ButtonPanel = MakePanel(w.Client, "ButtonPanel");
    w.ConvertButton = new QPushButton(QStringLiteral("Convert"), w.ButtonPanel);
    w.ConvertButton->setObjectName(QStringLiteral("ConvertButton"));
    w.CloseButton = new QPushButton(QStringLiteral("Close"), w.ButtonPanel);
    w.CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // Enter on a focused button presses it, as Space does.
    w.ConvertButton->setAutoDefault(true);
    w.CloseButton->setAutoDefault(true);

    // The band is a sibling of the lines and of the preview name, not their parent. Qt stacks
    // siblings in the order they are made, so the band has to come first to lie beneath them.
    w.LabelBand = new OutlineBox(w.Client, Qt::white);
    w.LabelBand->setObjectName(QStringLiteral("LabelBand"));

    // ---- the preview: frame of the largest cell, frame of this cell, grid, in an area that can scroll ----
    w.GridArea = new QScrollArea(w.Client);
    w.GridArea->setObjectName(QStringLiteral("GridArea"));
    w.GridArea->setFrameShape(QFrame::NoFrame);
    // The host grows with the area but not below its minimum size, which SizeGridFrames sets; a
    // smaller area scrolls.
    w.GridArea->setWidgetResizable(true);
    w.GridArea->setFocusPolicy(Qt::NoFocus);
    w.GridArea->setBackgroundRole(QPalette::Window);
    w.GridArea->viewport()->setBackgroundRole(QPalette::Window);
    // Made without a parent, because setWidget below takes ownership of it.
    w.GridHost = new QWidget;
    w.GridHost->setObjectName(QStringLiteral("GridHost"));
    // The design counts from the client's top, while the host starts below the 40 of the boxes, so
    // the grid sits at 61 - 40 = 21 there. Each number is scaled before subtracting, which keeps
    // the rounding in step with the box panel's height.
    const QPoint gridAt(s(10), s(61) - s(40));
    w.LargestCellFrame = new OutlineBox(w.GridHost);
    w.LargestCellFrame->setObjectName(QStringLiteral("LargestCellFrame"));
    w.CellFrame = new OutlineBox(w.GridHost);
    w.CellFrame->setObjectName(QStringLiteral("CellFrame"));
    // Made after both frames, so it lies above them.
    w.Grid = new PreviewGrid(w.GridHost);
    w.Grid->setObjectName(QStringLiteral("Grid"));
    w.Grid->move(gridAt);
    w.LargestCellFrame->move(gridAt - QPoint(1, 1));
    w.CellFrame->move(gridAt - QPoint(1, 1));
    w.Grid->SetCells(0, 0, kLayoutCellPixels);
    w.GridArea->setWidget(w.GridHost);

    w.GridMenu = new QMenu(window);
    w.GridMenu->setObjectName(QStringLiteral("GridMenu"));
    w.GridSetRangeItem = w.GridMenu->addAction(QStringLiteral("Set &Range..."));
    w.GridSetRangeItem->setObjectName(QStringLiteral("GridSetRangeItem"));
    // A right-click on the grid now arrives as a signal with its position.
    w.Grid->setContextMenuPolicy(Qt::CustomContextMenu);

    // ---- the lines under the grid, and the font-name preview beside them ----
    w.LabelFont = new ElidedLabel(w.Client);
    w.LabelFont->setObjectName(QStringLiteral("LabelFont"));
    w.LabelFont->setFont(s.ControlFont(QStringLiteral("Tahoma"), 13));
    // The height is what counts here; Place keeps it and sets the width.
    w.LabelFont->resize(1, QFontMetrics(w.LabelFont->font()).height());
    w.LabelSize = new ElidedLabel(w.Client);
    w.LabelSize->setObjectName(QStringLiteral("LabelSize"));
    w.LabelSize->setFont(s.ControlFont(QStringLiteral("Tahoma"), 13));
    w.LabelSize->resize(1, QFontMetrics(w.LabelSize->font()).height());
    client->SetLineGap(std::max(0, s(586) - s(571) - w.LabelFont->height()));
    const QFont previewFace = s.ControlFont(QStringLiteral("Tahoma"), 21, true);
    // It is handed the band and both lines, so it can be made only after them. The face's pixel
    // size goes along as the design size.
    w.FontNamePreview =
        new FontNameLabel(w.Client, w.LabelBand, w.LabelFont, w.LabelSize, previewFace.pixelSize(), s(293));
    w.FontNamePreview->setObjectName(QStringLiteral("FontNamePreview"));
    w.FontNamePreview->setFont(previewFace);

    w.ConvertTimer = new QTimer(window);
    w.ConvertTimer->setObjectName(QStringLiteral("ConvertTimer"));
    // The interval is set here, but the timer is not started.
    w.ConvertTimer->setInterval(5);

    // Left to right along the boxes, down to the grid, then the buttons.
    QWidget::setTabOrder(w.FontBox, w.StyleBox);
    QWidget::setTabOrder(w.StyleBox, w.SizeBox);
    QWidget::setTabOrder(w.SizeBox, w.Grid);
    QWidget::setTabOrder(w.Grid, w.ConvertButton);
    QWidget::setTabOrder(w.ConvertButton, w.CloseButton);

    // Needs the grid and both frames in place, and gives the host the minimum size that decides
    // when the area scrolls.
    SizeGridFrames(w);
    // At the least, the boxes in full and the grid's area a few cells high.
    client->setMinimumSize(std::min(natural.width(), w.SizeBox->geometry().right() + 1 + s(2)),
                           client->FixedHeight() + client->LeastGrid());
    // The client stays between the least size set above, 455 x 248 before scaling, and the natural
    // 509 x 672. The 455 is the size box's right end at 396 + 57 plus 2, and the 248 is the fixed
    // 148 plus 100 for the grid.
    client->setMaximumSize(natural);
    client->resize(natural);
    // A widget not yet shown gets its resize event later, so the parts are placed once by hand.
    client->Place();
}

void SizeGridFrames(MainWidgets& w)
{
    // The frames sit one pixel outside the grid; the grid's area holds the
    // largest cell with the margin left of it below it too (on the right the
    // area's scroll bar may take that room).
    const int largest = w.Grid->ExtentOf(fc::kMaxCell, kCellPixels) + 2;
    w.LargestCellFrame->resize(largest, largest);
    // The grid's present size is read, so the grid has to be given its cells before this runs.
    w.CellFrame->resize(w.Grid->size() + QSize(2, 2));
    // The frame's x serves as the margin: 10 - 1 = 9 before scaling.
    const int margin = w.LargestCellFrame->x();
    w.GridHost->setMinimumSize(margin + largest, w.LargestCellFrame->y() + largest + margin);
}
