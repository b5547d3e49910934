// The data window: the text box where the include text is built and from
// where it is delivered. What the user types into it is delivered too.
#pragma once

#include "core/Text.h"
#include "session/TableDocument.h"
#include "run/OutputFile.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The table document as text to read and type in. It shows the document's
// 8-bit lines as Unicode in the document's code page, one line a block (a
// document with no lines is an empty box), and follows every change of it.
// What the person types becomes an edit of the document (typing on one line
// one step, as a text box makes it), so that undo and redo, here and in the
// Preview, go through the document's one history.
class TableTextBox : public QPlainTextEdit {
public:
    explicit TableTextBox(fc::TableDocument& document, QWidget* parent = nullptr);
    ~TableTextBox() override;

    fc::TableDocument& Document() { return document_; }

    // ---- the program's writes, made in the document ----
    void Clear();
    // Empties the document and takes the code page of the text that will be appended.
    void ClearForCodePage(int codePage);
    // Appends 8-bit text; a line end inside it starts a new line. The
    // document is as the program wrote it after this: nothing to undo.
    void Append(std::string_view text);
    // Appends made between these reach the document at once, at the end.
    void BeginUpdate();
    void EndUpdate();

    // ---- the document, read through the box ----
    bool HasText() const { return document_.HasText(); }
    bool Edited() const { return document_.Edited(); }
    std::vector<std::string> Lines() const { return document_.Lines(); }
    std::string Text() const { return document_.Text(); }
    int CodePage() const { return document_.CodePage(); }
    // The lines the box shows, made 8-bit in the code page (they are the
    // document's, but for characters the code page has no byte for).
    std::vector<std::string> ShownLines() const;

protected:
    // Undo and redo are the document's.
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The document changed: the box follows.
    void Follow(const fc::TableDocument::Event& event);
    void ShowAll();
    void Flush();
    // The person changed the box: the document follows.
    void Typed(int position, int removed, int added);

    fc::TableDocument& document_;
    int listener_ = -1;
    bool following_ = false;  // the box is being made to show the document
    int batch_ = 0;
    std::vector<std::string> pending_;  // lines appended inside a batch
};

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class PreviewWindow;
class Dialogs;
namespace fc::ui {
class MainModel;
}

class DataWindow : public QWidget {
    Q_OBJECT
public:
    // A view of the model's table document. The model also says what the
    // text is made of: the name Save As proposes and the font file it must
    // never write over. The dialogs ask the person.
    explicit DataWindow(fc::ui::MainModel& model, Dialogs& dialogs, QWidget* parent = nullptr);
    explicit DataWindow(fc::ui::MainModel& model, QWidget* parent = nullptr);
    ~DataWindow() override;

    // Shows the data window with the cursor at the start of this line (1-based).
    void GoToLine(int line);
    // Shows the preview window of the text.
    void ShowPreview();
    fc::TableDocument& Document();
    Dialogs& Ask() { return dialogs_; }

    QPushButton* PreviewButton;
    PreviewWindow* Preview;  // owned by this window

    // File > Save As: the text as it is delivered (8-bit in the code page, CR
    // LF) to a file chosen by the user, named after the table by default
    // ("DejaVuSansBold_12.inc"; ".inc" is added to a name typed without an
    // extension); the file is replaced only when the whole text was written,
    // as the command line's -o does. False when there is no text, when
    // cancelled or failed (after the report); Saved follows a save, and the
    // text saved counts as unedited (nothing of it is lost when it goes).
    // The file dialog shows over `over`, or over this window.
    bool SaveAs(QWidget* over = nullptr);
    // The name Save As proposes: an opened file's own name, else the name
    // of the table the text holds, else the one the settings make.
    QString ProposedName() const;
    // The include file the text was opened from (File > Open Include File),
    // or empty: Save As proposes it, in its folder. A run's text has none.
    QString OpenedFile() const;
    // The files the text was made from, which no file saved from these
    // windows replaces, under any name: the font file, each glyph's font
    // file, the project the settings came from, and with `opened` the
    // include file the text was opened from (Save As may write the text
    // back there; a picture never lands on it).
    fc::SourceFile Inputs(bool opened) const;
    // The project file the settings came from, as the main window knows it;
    // unset: none.
    std::function<std::string()> ProjectFile;

    QMenuBar* Menu;
    QMenu* FileMenu;
    QAction* SaveAsItem;
    // File > Exit: the program ends, as from the main window (asked first
    // when the table was edited).
    QAction* ExitItem;
    // Undo and Redo (Ctrl+Z, Ctrl+Y on every system): the one history of
    // the text, the person's typing and the Preview window's pixel edits.
    QMenu* EditMenu;
    QAction* UndoItem;
    QAction* RedoItem;
    TableTextBox* TableBox;  // the table's text, the document

signals:
    // A file was written: the table, or the preview's picture.
    void Saved(const QString& message);
    // File > Exit here or in the Preview.
    void ExitAsked();
    // File > Save Project in the Preview: the main window saves the project.
    void SaveProjectAsked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    fc::ui::MainModel& model_;
    Dialogs& dialogs_;
    int listener_ = -1;
    QString lastFolder_;
};
