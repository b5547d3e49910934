// The preview window: the table in the data window, read back from its text
// and drawn from the decoded bytes. Hand edits show as they are typed; what
// the reader finds wrong is listed by line, and a double-click on a problem
// takes the data window to that line.
//
// The glyphs are edited on the sheet, at 4x or more: a click toggles a
// pixel, a drag paints with the first pixel's new state, the arrow keys move
// a cursor over the pixels and Space toggles; per glyph a column more or
// less, a shift, clear, copy and paste. The data window's text stays the
// document: each edit rewrites that glyph's lines there (GlyphEditor) as one
// step of its undo history, which Ctrl+Z and Ctrl+Y here go through too.
//
// The window never keeps the program waiting. The text is read on a thread
// of its own, and the window shows the table it gets back (ShowTable, the
// one way in for a table, whatever made it). The glyph sheet draws only the
// glyphs in view, each once for a magnification and again only when that
// glyph changes; the sample text redraws only the display frame.
#pragma once

#include "preview/Picture.h"
#include "ui/DataWindow.h"
#include "ui/model/GlyphEditor.h"
#include "writer/Reader.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QWidget>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTimer;

// A picture as a Qt image, pixel for pixel.
QImage ToImage(const fc::Picture& picture);

// The picture Save Picture writes: the glyph sheet as --preview draws it,
// then the sample text in a display frame of the given size (in display
// pixels), at its real size and magnified.
fc::Picture ShownPicture(const fc::DecodedTable& table, std::string_view sample, int frameWidth, int frameHeight,
                         int magnification);

// The glyph sheet on screen: every glyph of the table magnified in its box,
// with its code above it, as the picture draws each one, placed in as many
// columns as the width holds; it scrolls only down.
class GlyphSheet : public QAbstractScrollArea {
public:
    explicit GlyphSheet(QWidget* parent = nullptr);

    void SetTable(std::shared_ptr<const fc::DecodedTable> table);
    void SetMagnification(int magnification);
    int Magnification() const { return magnification_; }
    // The layout: columns, the tiles' size and where glyph k's tile starts
    // (its code label's top left), in sheet coordinates.
    int Columns() const { return columns_; }
    QSize TileSize() const { return tile_; }
    QPoint TileAt(int k) const;
    // The sheet's height for its present width.
    int SheetHeight() const;
    // Tiles drawn since the table or the magnification last changed.
    int TilesDrawn() const { return drawn_; }

    // ---- where the pixels are (in the viewport's coordinates) ----
    // The glyph whose tile holds the point, or -1.
    int GlyphAt(QPoint point) const;
    // The pixel of glyph k at the point, counted from its box's top left
    // (outside the glyph when the point is).
    QPoint PixelAt(int k, QPoint point) const;
    // Where pixel (x, y) of glyph k is drawn.
    QRect PixelRect(int k, int x, int y) const;
    // Scrolls the least that shows glyph k's tile whole.
    void ShowGlyph(int k);

    // The cursor's pixel, marked on the sheet (-1: none).
    void SetCursorMark(int glyph, int x, int y);
    // Told of the mouse and the keys; the window decides what they do.
    std::function<void(QMouseEvent*)> MousePressed, MouseMoved, MouseReleased;
    std::function<void()> PointerLeft;
    std::function<bool(QKeyEvent*)> KeyPressed;  // true when handled

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Relayout();
    const QImage& Tile(int k);
    int Top() const;

    std::shared_ptr<const fc::DecodedTable> table_;
    int magnification_ = 4;
    int margin_ = 8;  // the picture's margin, found from a drawn tile
    int boxTop_ = 12;  // where a glyph's box starts in its tile, found from a drawn tile
    int cursorGlyph_ = -1, cursorX_ = 0, cursorY_ = 0;
    QSize tile_;
    int columns_ = 1;
    std::vector<QImage> tiles_;  // by glyph, null until drawn
    int drawn_ = 0;
};

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the table of data's text box; created by the data window, which owns it.
    explicit PreviewWindow(DataWindow* data, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Reads the data window's text again, on the reading thread (done by
    // itself on every change while the window is shown). A text that comes
    // while one is being read waits for it; only the newest is read next.
    void Refresh();
    // Reads it at once, on this thread, and shows it.
    void RefreshNow();
    // The table shown.
    const fc::DecodedTable& Table() const { return *table_; }
    // Shows a table: the summary, the problems, the sheet and the display.
    void ShowTable(std::shared_ptr<const fc::DecodedTable> table);
    // A refresh is waiting to be made, or a text is being read.
    bool Pending() const;

    // ---- editing ----
    // The editor over the table shown, while it is in step with the text.
    const fc::ui::GlyphEditor& Editor() const { return editor_; }
    // Whether the sheet's pixels may be edited now: the table can be, and
    // the magnification is 4x or more.
    bool Editing() const;
    // The edit commands, on the cursor's glyph (Toggle: its pixel). Each
    // rewrites the data window's text as one undoable step and shows the
    // edited glyph at once; false when nothing changed.
    bool Toggle();
    bool ChangeWidth(int delta);
    bool Shift(int dx, int dy);
    bool ClearGlyph();
    void CopyGlyph();
    bool PasteGlyph();
    // Puts the cursor on a glyph's pixel (and scrolls to it).
    void PlaceCursor(int glyph, int x, int y);
    // The data window's undo history, one step back or on.
    void Undo();
    void Redo();
    // The least magnification at which pixels are edited.
    static constexpr int kEditMagnification = 4;

    // ---- event handlers ----
    void ProblemListActivated(QListWidgetItem* item);
    void SavePictureClick();
    // Writes the picture of the current table with the sample text and the
    // display shown (ShownPicture); throws fc::Error when the table has
    // problems or the file cannot be written.
    void SavePictureTo(const std::string& path);
    // Tests stand in for the file dialog: the hook gets the proposed path and
    // returns the chosen one, or an empty one for Cancel.
    using SaveFileHook = std::function<QString(const QString& proposed)>;
    static void SetSaveFileHook(SaveFileHook hook);
    // The sample that opens with a table: the usual sentence, or the
    // table's own characters when it holds few of the sentence's.
    static std::string SampleFor(const fc::DecodedTable& table);

    // ---- controls ----
    QLabel* SummaryLabel;
    QListWidget* ProblemList;
    QSpinBox* Magnification;
    QSpinBox* DisplayWidth;
    QSpinBox* DisplayHeight;
    QLineEdit* SampleText;
    QLabel* SampleNote;  // the sample's characters the table has no glyph for
    GlyphSheet* Sheet;
    QLabel* DisplayView;
    QPushButton* SavePictureButton;
    QTimer* RefreshTimer;
    QLabel* EditHint;    // how to edit, or why the sheet is view-only
    QLabel* GlyphBytes;  // the bytes of the glyph under the pointer (else the cursor's)
    QAction* UndoAction;
    QAction* RedoAction;
    QAction* ToggleAction;
    QAction* WiderAction;
    QAction* NarrowerAction;
    QAction* ShiftLeftAction;
    QAction* ShiftRightAction;
    QAction* ShiftUpAction;
    QAction* ShiftDownAction;
    QAction* ClearAction;
    QAction* CopyAction;
    QAction* PasteAction;
    QAction* SaveTableAction;
    QMenu* SheetMenu;  // the sheet's right-click menu

signals:
    void Saved(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void RedrawDisplay();
    void MagnificationChange();
    void StartReading(TableTextBox::Snapshot text);
    void Read(std::shared_ptr<const fc::DecodedTable> table, std::shared_ptr<const std::string> text,
              unsigned long long sequence, unsigned long long version);
    // The editor's table made the text's again, at once, when the text
    // changed since it was read: an edit never starts from an older one.
    void InStep();
    // Makes an edit in the data window's text and shows it.
    bool Apply(std::optional<fc::ui::GlyphEdit> edit);
    void ShowEditState();
    void ShowGlyphBytes(int glyph);
    void SheetPress(QMouseEvent* event);
    void SheetMove(QMouseEvent* event);
    void SheetRelease(QMouseEvent* event);
    // The sheet with the stroke under way painted into its glyph.
    void ShowStroke();
    bool SheetKey(QKeyEvent* event);
    // The sample as 8-bit text in the table's code page.
    std::string Sample() const;

    // The code page of the data window's 8-bit text.
    int CodePage() const;
    DataWindow* data_;
    std::shared_ptr<const fc::DecodedTable> table_;
    std::future<void> reading_;
    bool busy_ = false;                     // a text is being read
    std::optional<TableTextBox::Snapshot> next_;   // the newest text, waiting for the reading to end
    unsigned long long nextVersion_ = 0;
    unsigned long long sequence_ = 0;       // texts taken so far
    unsigned long long shown_ = 0;          // the newest text shown
    // Every change of the data window's text counts; the editor's table is
    // of the text at tableVersion_.
    unsigned long long textVersion_ = 0;
    unsigned long long tableVersion_ = ~0ull;
    // The data window's generation the editor's document came from: the
    // same one means the text grew from it by edits and undo steps.
    unsigned long long documentGeneration_ = ~0ull;
    // Whether the text now taken is of the same generation (and takes it).
    bool SameDocument();
    bool writing_ = false;                  // an edit is being made in the text
    fc::ui::GlyphEditor editor_;
    int pointerGlyph_ = -1;
    bool sampleTyped_ = false;          // the person chose the sample text
    QString lastFolder_;
};
