// The main window's controls and menus as the layout places them: the three
// boxes along the top, the preview grid in its two frames, the two lines and
// the font-name preview on their white band, Convert and Close, the status
// bar, and the menu bar with File, Options and View.
#pragma once

#include <QColor>

class LayoutScale;
class QAction;
class QFrame;
class QLabel;
class QMainWindow;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QWidget;
class TAutoComboBox;
class TFontNamePreview;
class TPreviewGrid;
class TShape;

// The controls, created by BuildMainLayout; the window wires them.
struct MainWidgets {
    QWidget* Client = nullptr;  // the client area below the menu
    QFrame* BoxPanel = nullptr;
    TAutoComboBox* ComboFont = nullptr;
    TAutoComboBox* ComboStyle = nullptr;
    TAutoComboBox* ComboPoint = nullptr;
    TShape* LargestCellFrame = nullptr;  // outlines a full 50 x 50 cell
    TShape* CellFrame = nullptr;         // outlines the current cell
    TPreviewGrid* Grid = nullptr;
    TShape* LabelBand = nullptr;         // the white band behind the lines
    QLabel* LabelFont = nullptr;
    QLabel* LabelSize = nullptr;
    TFontNamePreview* FontNamePreview = nullptr;
    QFrame* ButtonPanel = nullptr;
    QPushButton* ConvertButton = nullptr;
    QPushButton* CloseButton = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel = nullptr;  // the status bar's one panel
    QTimer* ConvertTimer = nullptr;

    QMenuBar* MainMenu = nullptr;
    QMenu* FileMenu = nullptr;
    QAction* OpenFontFileItem = nullptr;
    QAction* SaveAsItem = nullptr;
    QAction* ExitItem = nullptr;
    QMenu* OptionsMenu = nullptr;
    QAction* ScanAlongXItem = nullptr;
    QAction* ScanAlongYItem = nullptr;
    QAction* AsCdataTableItem = nullptr;
    QAction* AsCodeTableItem = nullptr;
    QAction* FixedWidthItem = nullptr;
    QAction* SetRangeItem = nullptr;  // "Set Range..." in the Options menu, as on the grid's menu
    QMenu* CodePageMenu = nullptr;    // one checkable item a code page, "1252 Western" and so on
    QMenu* ViewMenu = nullptr;
    QAction* PreviewItem = nullptr;
    QMenu* GridMenu = nullptr;        // the grid's right-click menu
    QAction* PopSetRange = nullptr;
};

// Preview cells: 10 x 10 pixels in the layout, 8 x 8 after a measurement.
inline constexpr int kLayoutCellPixels = 10;
inline constexpr int kCellPixels = 8;

// Creates the controls and the menus of `window` at the layout's scale.
void BuildMainLayout(QMainWindow* window, MainWidgets& w, const LayoutScale& s, int codePage);
