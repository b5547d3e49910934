// The main window's controls and menus as the layout places them: the three
// boxes along the top, the preview grid in its two frames, the two lines and
// the font-name preview on their white band, Convert and Close, the status
// bar, and the menu bar with File, Options and View.
//
// The layout's natural size is the window's size. Where the screen has less
// room (a small screen, a large scale factor) the window is made smaller:
// only the grid's area shrinks, and scrolls; the boxes, the lines, the
// buttons and the status bar keep their size.
#pragma once

#include "run/SettingsSchema.h"

#include <QColor>
#include <QSize>

#include <utility>
#include <vector>

class LayoutScale;
class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTimer;
class QWidget;
class AutoComboBox;
class ElidedLabel;
class FontNameLabel;
class PreviewGrid;
class OutlineBox;

// The controls, created by BuildMainLayout; the window wires them.
struct MainWidgets {
    QWidget* Client = nullptr;  // the client area below the menu
    QFrame* BoxPanel = nullptr;
    AutoComboBox* FontBox = nullptr;  // the family (or the opened font file's)
    AutoComboBox* StyleBox = nullptr;
    AutoComboBox* SizeBox = nullptr;  // points, or pixels ("16px")
    QScrollArea* GridArea = nullptr;  // between the boxes and the lines; scrolls when the window is short
    QWidget* GridHost = nullptr;  // the area's content: the frames and the grid
    OutlineBox* LargestCellFrame = nullptr;  // outlines a full 50 x 50 cell
    OutlineBox* CellFrame = nullptr;  // outlines the current cell
    PreviewGrid* Grid = nullptr;
    OutlineBox* LabelBand = nullptr;  // the white band behind the lines
    ElidedLabel* LabelFont = nullptr;
    ElidedLabel* LabelSize = nullptr;
    FontNameLabel* FontNamePreview = nullptr;
    QFrame* ButtonPanel = nullptr;
    QPushButton* ConvertButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QStatusBar* StatusBar = nullptr;
    ElidedLabel* StatusPanel = nullptr;  // the status bar's one panel
    QTimer* ConvertTimer = nullptr;

    QMenuBar* MainMenu = nullptr;
    QMenu* FileMenu = nullptr;
    QAction* OpenFontFileItem = nullptr;
    QAction* OpenIncludeFileItem = nullptr;  // a table to look at and edit
    QAction* ConvertItem = nullptr;  // F5, as the Convert button
    QAction* SaveAsItem = nullptr;
    // The project: the settings and the glyphs fixed by hand, in a .fcproj file.
    QAction* NewProjectItem = nullptr;
    QAction* OpenProjectItem = nullptr;
    QAction* SaveProjectItem = nullptr;
    QAction* SaveProjectAsItem = nullptr;
    QAction* ExitItem = nullptr;
    QMenu* OptionsMenu = nullptr;
    QAction* ScanAlongXItem = nullptr;
    QAction* ScanAlongYItem = nullptr;
    QAction* AsCdataTableItem = nullptr;
    QAction* AsCodeTableItem = nullptr;
    // The settings schema's on/off items, one for each flag with a menu item,
    // in the schema's order.
    std::vector<std::pair<const fc::SettingEntry*, QAction*>> OptionItems;
    QAction* FixedWidthItem = nullptr;  // OptionItems' fixed-width item
    QAction* TabularDigitsItem = nullptr;  // digits 0-9 as wide as the widest of them
    QAction* SetRangeItem = nullptr;  // "Set Range..." in the Options menu, as on the grid's menu
    QAction* GlyphSourcesItem = nullptr;  // glyphs from another character or font file, at codes of the table
    QAction* BudgetItem = nullptr;  // the most bytes the table may take in flash
    QMenu* CodePageMenu = nullptr;  // one checkable item a code page, "1252 Western" and so on
    QMenu* ViewMenu = nullptr;
    QAction* PreviewItem = nullptr;
    QAction* TableTextItem = nullptr;  // shows the data window, as a click on the grid does
    QMenu* GridMenu = nullptr;  // the grid's right-click menu
    QAction* GridSetRangeItem = nullptr;  // the grid menu's "Set Range..."
};

// Preview cells: 10 x 10 pixels in the layout, 8 x 8 after a measurement.
inline constexpr int kLayoutCellPixels = 10;
inline constexpr int kCellPixels = 8;

// Creates the controls and the menus of `window` at the layout's scale.
void BuildMainLayout(QMainWindow* window, MainWidgets& w, const LayoutScale& s, int codePage);

// Sizes the two frames to the grid (the largest one to a full 50 x 50 cell)
// and the grid's area to the largest frame.
void SizeGridFrames(MainWidgets& w);
