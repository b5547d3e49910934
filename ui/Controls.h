// The controls the windows are built from that Qt does not have as such:
// layout scaling for the screen's dpi, combo boxes that complete typed text
// the way our users know it, the painted preview grid and the frame shapes.
#pragma once

#include "core/font/Basics.h"

#include <QComboBox>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <functional>

class QPainter;
class QTimer;

// The windows were laid out at a design dpi with a design text height. On
// another screen the font's pixel height follows the dpi, and every position
// and size follows the text height that font really has, so the controls
// keep their room around the text whatever face substitutes for the design one.
class LayoutScale {
public:
    LayoutScale(const QString& family, int designFontPixels, int designDpi, int designTextHeight, int screenDpi);
    // The window's font at this screen's dpi.
    const QFont& Font() const { return font_; }
    // A design length in screen pixels.
    int operator()(int length) const { return fc::MulDiv(length, textHeight_, designTextHeight_); }
    // A control font of the layout: its pixel height scaled like the lengths.
    QFont ControlFont(const QString& family, int designPixels, bool bold = false) const;

private:
    QFont font_;
    int textHeight_;
    int designTextHeight_;
};

// The logical dpi of the screen the program starts on (96 without a display).
int ScreenDpi();

// How a window takes its screen's room.
enum class ScreenFit {
    Shrink,  // no larger than the room; a window never placed opens in its middle
    Fill,  // as large as the room, within the window's own least and most sizes
    Center,  // no larger than the room, in its middle
};
// Fits a window to its screen's available area, frame and all (the window
// manager's frame once it is known, else a title bar's worth), and puts it
// inside. The one place where a window is measured against the screen.
void FitWindowToScreen(QWidget* window, ScreenFit fit = ScreenFit::Shrink);

// A one-line label that shows a text too long for it cut with an ellipsis
// ("Some Very Long Fam...") rather than mid-letter; its tooltip then holds
// the whole text, unless the label has a tooltip of its own. text() is
// always the whole text.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;
    // Whether the text is cut at the label's present width.
    bool Elided() const;
    // The text as painted.
    QString ShownText() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

// An editable combo box that completes what is typed: the first entry that
// begins with the typed text, ignoring case, is filled in after the typed
// characters (which keep their case) with its remainder selected. Typing
// never applies anything by itself: Change is emitted once the text is
// complete, that is on Enter, when the box loses the focus, when an entry is
// picked from the list (at once), or after a pause in typing of
// kTypingPause ms, provided no completed remainder is still on offer (that
// part the user has not typed; Enter or leaving the box accepts it).
// Setting the text or the entry from code is silent. Like a Windows edit,
// the box keeps its selection when it loses the focus.
class AutoComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kTypingPause = 500;

    explicit AutoComboBox(QWidget* parent = nullptr);

    // The selected entry, -1 when the text matches none that was chosen or completed.
    int ItemIndex() const { return itemIndex_; }
    // Selects an entry (or none, with an empty text) without a change event.
    void SetItemIndex(int index);
    // The entry whose whole text equals text, ignoring case; -1 when none.
    int IndexOfNoCase(const QString& text) const;
    // Typed text waiting to be applied.
    bool Pending() const { return pending_; }
    // Emits Change now for typed text that waits, accepting any completion on offer.
    void Commit();
    // Forgets typed text that waits, without a change event (the owner applies
    // every box at once).
    void Settle();
    // A text a pause does not complete, being half of something (the "p" of
    // "16 px"): it waits for more keys, Enter or the focus to leave.
    std::function<bool(const QString& text)> WaitsAtPause;
    // Enter applies the typed text without the completion on offer (a size
    // typed as "1" is 1, not the list's "10"); leaving the box still takes it.
    bool EnterTakesTyped = false;
    // How wide the drop-down list opens: its longest entry's width (with
    // the frame and scroll bar), at least the box's, at most the screen's.
    int PopupWidth() const;
    void showPopup() override;

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TextEdited(const QString& text);
    void PauseElapsed();

    int itemIndex_ = -1;
    bool typing_ = false;
    bool pending_ = false;
    QTimer* pause_;
};

// A grid of square cells on a fixed pitch, painted by its owner through
// DrawCell: one widget however many cells, so a full repaint stays cheap.
// It keeps a current cell for the keyboard; a click on a cell, or a
// navigation key that moves the current cell, raises Click.
// Cells and lines are whole screen pixels at any scale factor, rounded down
// (at 1.5 a cell of 8 is 12 pixels and a line 1), so every line is as wide
// as the next and the grid is never larger than at scale 1; the widget's
// size follows from them.
class PreviewGrid : public QWidget {
    Q_OBJECT
public:
    explicit PreviewGrid(QWidget* parent = nullptr);

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    int DefaultCellSize() const { return cellSize_; }
    int GridLineWidth() const { return lineWidth_; }
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Sets the cell count and size and resizes the widget to fit them:
    // cols x (size + line) - 1 pixels wide, rows likewise (at scale 1).
    void SetCells(int cols, int rows, int cellSize);
    // The length of `cells` cells of `cellSize` with the lines between them,
    // as SetCells sizes the widget.
    int ExtentOf(int cells, int cellSize) const;

    // The owner paints each cell's rectangle; grid lines are drawn around them.
    std::function<void(QPainter& canvas, int col, int row, const QRect& rect)> DrawCell;

    static inline const QColor kLineColor{0xC0, 0xC0, 0xC0};  // silver

signals:
    void Click();
    // The grid got or lost the keyboard: its frame shows it.
    void FocusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Pitch {
        int cell, line;  // in screen pixels
    };
    Pitch DevicePitch() const;
    void MoveTo(int col, int row);
    QImage canvas_;  // the cells as screen pixels

    int cols_ = 0;
    int rows_ = 0;
    int cellSize_ = 10;
    int lineWidth_ = 1;
    int col_ = 0;
    int row_ = 0;
};

// A rectangle outline (and optionally a filled inside) drawn with a grey
// pen, or another colour and width. The outline is whole screen pixels along
// the widget's edges at any scale factor.
class OutlineBox : public QWidget {
public:
    explicit OutlineBox(QWidget* parent = nullptr, QColor fill = QColor());
    void SetEdge(QColor colour, int width);
    QColor EdgeColour() const { return edge_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
    QColor edge_{0x80, 0x80, 0x80};
    int edgeWidth_ = 1;
};
