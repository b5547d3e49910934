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
#include "ui/GlyphSheet.h"
#include "ui/DataWindow.h"
#include "session/GlyphEditor.h"
#include "session/PreviewModel.h"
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

class Dialogs;
class PreviewPanes;
class QAction;
class QMenuBar;
class QLabel;
class QMenu;
class QToolButton;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTimer;
class QToolBar;

class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the table of the data window's document; created by the data
    // window, which owns it, and asks the person through its dialogs.
    explicit PreviewWindow(DataWindow& data, QWidget* parent = nullptr);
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
    const fc::GlyphEditor& Editor() const { return model_.Editor(); }
    fc::GlyphEditor& Editor() { return model_.Editor(); }
    const fc::PreviewModel& Model() const { return model_; }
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
    static constexpr int kEditMagnification = fc::PreviewModel::kEditMagnification;

    // ---- commands ----
    // The data window at the problem's line.
    void GoToProblem(QListWidgetItem* item);
    // Save Picture...: the picture of the table, to a file the person chooses.
    void SavePicture();
    // Writes the picture of the current table with the sample text and the
    // display shown (ShownPicture); throws fc::Error when the table has
    // problems or the file cannot be written.
    void SavePictureTo(const std::string& path);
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
    QAbstractScrollArea* DisplayArea;  // the display frame's scrolled pane
    QSplitter* Panes;  // the sheet, the display and the problems, one above the other
    QWidget* SheetPane;  // the edit bar, the hint, the sheet and the glyph's bytes
    QPushButton* SavePictureButton;
    QTimer* RefreshTimer;
    QLabel* EditHint;  // how to edit, or why the sheet is view-only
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
    // The menu bar: every command, whatever the tool bar has room for.
    QMenuBar* Menu;
    QMenu* FileMenu;
    QMenu* EditMenu;
    QMenu* GlyphMenu;
    QAction* SavePictureAction;
    QAction* SaveProjectAction;
    QAction* CloseAction;
    QAction* ExitAction;

signals:
    void Saved(const QString& message);
    // File > Exit: the program is to end.
    void ExitAsked();
    // File > Save Project: the project is to be saved (the main window's).
    void SaveProjectAsked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The constructor's parts, in the order it takes them.
    void MakeWidgets();
    // The edit commands: keys while the sheet has them, buttons and the sheet's menu.
    void MakeCommands();
    // The edit commands' tool bar.
    QToolBar* MakeEditBar();
    void MakeMenus();
    void WireSheet();
    void LayOut(QToolBar* edits);
    // The document's changes read again, and the controls' changes shown.
    void FollowDocument();
    // A text of the document to read, and the revision it is.
    struct Text {
        std::shared_ptr<const std::string> bytes;
        unsigned long long revision = 0;
    };
    void RedrawDisplay();
    void Magnify();
    // Gives each pane the room the table shown needs (PreviewPanes::Fit).
    void FitPanes();
    void StartReading(Text text);
    void Read(std::shared_ptr<const fc::DecodedTable> table, const Text& text, unsigned long long sequence);
    // The editor's table made the document's again, at once, when the text
    // changed since it was read: an edit never starts from an older one.
    void InStep();
    // Makes an edit in the document and shows it.
    bool Apply(std::optional<fc::GlyphEdit> edit);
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
    // The code page of the document's 8-bit text.
    int CodePage() const;

    DataWindow& data_;
    Dialogs& dialogs_;
    fc::PreviewModel model_;
    std::unique_ptr<PreviewPanes> panes_;
    int listener_ = -1;
    std::shared_ptr<const fc::DecodedTable> table_;
    std::future<void> reading_;
    bool busy_ = false;  // a text is being read
    std::optional<Text> next_;  // the newest text, waiting for the reading to end
    unsigned long long sequence_ = 0;  // texts taken so far
    unsigned long long shown_ = 0;  // the newest text shown
    int pointerGlyph_ = -1;
    bool sampleTyped_ = false;  // the person chose the sample text
    QString lastFolder_;
};
