// The preview window's panes, one above the other in a splitter: the sheet's
// pane (the edit bar, the edit hint, the glyph sheet and the glyph's bytes),
// the display frame and the problem list; and the room each is given once a
// table is shown. Knows the widgets it is handed, not the window's commands.
#pragma once

#include <QString>

#include <utility>
#include <vector>

class GlyphSheet;
class QAbstractScrollArea;
class QAction;
class QLabel;
class QListWidget;
class QSplitter;
class QToolBar;
class QWidget;

// The edit commands' tool bar: a button for each action, with its short text
// (a null action is a separator). Where the window is narrow, what does not
// fit is behind the bar's ">>" button.
QToolBar* MakeEditBar(QWidget* parent, const std::vector<std::pair<QAction*, QString>>& buttons);

class PreviewPanes {
public:
    // Makes the panes inside `window`, the sheet's pane holding `edits`,
    // `editHint`, `sheet` and `glyphBytes`.
    PreviewPanes(QWidget* window, QToolBar* edits, QLabel* editHint, GlyphSheet* sheet, QLabel* glyphBytes,
                 QLabel* displayView, QListWidget* problems);

    QSplitter* Splitter() const { return splitter_; }
    QWidget* SheetPane() const { return sheetPane_; }
    QAbstractScrollArea* DisplayArea() const { return displayArea_; }

    // Makes the sheet's pane large enough for a whole glyph at its
    // magnification (when the table has glyphs) and the display's for its
    // whole frame, as far as the screen has room (the sheet first); the
    // problem list shows only when there are problems.
    void Fit(bool glyphs);

private:
    QWidget* window_;
    GlyphSheet* sheet_;
    QLabel* displayView_;
    QListWidget* problems_;
    QSplitter* splitter_ = nullptr;
    QWidget* sheetPane_ = nullptr;
    QAbstractScrollArea* displayArea_ = nullptr;
};
