// The controls the windows are built from that Qt does not have as such:
// layout scaling for the screen's dpi, combo boxes that complete typed text
// the way our users know it, the painted preview grid and the frame shapes.
#pragma once

#include "core/font/Basics.h"

#include <QComboBox>
#include <QFont>
#include <QWidget>

#include <functional>

class QKeySequence;
class QMenu;
class QMenuBar;
class QPainter;
class QTimer;


// The windows were laid out at a design dpi with a design text height. On
// another screen the font's pixel height follows the dpi, and every position
// and size follows the text height that font really has, so the controls
// keep their room around the text whatever face substitutes for the design one.
class LayoutScale {
public:
    LayoutScale(const QString& family, int designFontPixels, int designDpi, int designTextHeight,
                int screenDpi);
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

// Makes Alt+key open a menu of the bar with its first item active, as a
// mnemonic would, while the caption keeps no mnemonic mark.
void AddMenuAccelerator(QWidget* window, const QKeySequence& keys, QMenuBar* bar, QMenu* menu);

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
class TAutoComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kTypingPause = 500;

    explicit TAutoComboBox(QWidget* parent = nullptr);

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
class TPreviewGrid : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewGrid(QWidget* parent = nullptr);

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    int DefaultCellSize() const { return cellSize_; }
    int GridLineWidth() const { return lineWidth_; }
    int Col() const { return col_; }
    int Row() const { return row_; }
    // Sets the cell count and size and resizes the widget to fit them:
    // cols x (size + line) - 1 pixels wide, rows likewise.
    void SetCells(int cols, int rows, int cellSize);

    // The owner paints each cell's rectangle; grid lines are drawn around them.
    std::function<void(QPainter& canvas, int col, int row, const QRect& rect)> DrawCell;

    static inline const QColor kLineColor{0xC0, 0xC0, 0xC0};  // silver

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void MoveTo(int col, int row);

    int cols_ = 0;
    int rows_ = 0;
    int cellSize_ = 10;
    int lineWidth_ = 1;
    int col_ = 0;
    int row_ = 0;
};

// A rectangle outline (and optionally a filled inside) drawn with a grey pen.
class TShape : public QWidget {
public:
    explicit TShape(QWidget* parent = nullptr, QColor fill = QColor());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};
