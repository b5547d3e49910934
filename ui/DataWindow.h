// The data window: the text box where the include text is built and from
// where it is delivered. What the user types into it is delivered too.
#pragma once

#include "core/Text.h"
#include "ui/model/GlyphEditor.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The output text. A run appends the include file's 8-bit lines in the code
// page to it; the delivery reads its lines back as 8-bit text in that code
// page. Each line is one block of the document; a cleared box holds no line
// at all. The box holds Unicode: its code page is the one its text was
// converted in, and changes only with the text, so no text is ever read in
// a code page it was not written in.
// What the program writes (Clear, Append) is the document's clean state:
// it cannot be undone, and the document counts as unmodified after it. What
// the person types can be undone; undoing all of it is no edit. The Preview
// window's pixel edits (ReplaceLines) are steps of the same history.
class TableTextBox : public QPlainTextEdit {
public:
    explicit TableTextBox(QWidget* parent = nullptr);

    void Clear();
    // Appends 8-bit text; a CR LF inside it starts a new line.
    void Append(std::string_view text);
    // Whether the box holds anything but blanks.
    bool HasText() const;
    // The person changed the text since the program last wrote it.
    bool Edited() const;
    // Told whenever that changes (also after each write of the program's,
    // which the document does not always announce).
    std::function<void(bool edited)> EditedChanged;
    // Makes the changes (8-bit lines in the code page; each change counted
    // in the lines before all of them) as one step of the undo history, an
    // edit like one the person types.
    void ReplaceLines(const std::vector<fc::ui::LineChange>& changes);
    // Appends made between these show at once, at the end.
    void BeginUpdate();
    void EndUpdate();

    // The lines as the user sees them, in the code page.
    std::vector<std::string> Lines() const;
    // The lines joined with CR LF, in the code page: what is delivered.
    std::string Text() const;

    // The text as it stands, taken quickly; made into 8-bit lines anywhere,
    // on another thread too.
    struct Snapshot {
        QString raw;          // the blocks, parted by U+2029
        bool noLines = true;  // a cleared box, not one empty line
        int codePage = fc::kDefaultCodePage;
    };
    Snapshot Snap() const;
    static std::vector<std::string> LinesOf(const Snapshot& snapshot);
    static std::string TextOf(const Snapshot& snapshot);

    // The Windows code page of the 8-bit text appended and read back.
    int CodePage() const { return codePage_; }
    // Counts the program's own writes (a run's text, an opened file, a
    // clear): a text of the same generation grew from the same table by
    // the person's edits and undo steps alone.
    unsigned long long Generation() const { return generation_; }
    // Empties the box and takes the code page of the text that will be appended.
    void ClearForCodePage(int codePage);

private:
    void Flush();
    // Runs a write of the program's: no undo step, and the clean state after it.
    template <class Write>
    void Written(Write&& write);

    bool hasLines_ = false;  // tells one empty line from none
    int batch_ = 0;
    QString pending_;        // lines appended inside a batch, not yet shown
    bool pendingAny_ = false;
    int codePage_ = fc::kDefaultCodePage;
    unsigned long long generation_ = 0;
};

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class PreviewWindow;
namespace fc::ui {
class MainModel;
}

class DataWindow : public QWidget {
    Q_OBJECT
public:
    // The model says what the text is made of: the name Save As proposes and
    // the font file it must never write over.
    explicit DataWindow(const fc::ui::MainModel& model, QWidget* parent = nullptr);
    ~DataWindow() override;

    // Shows the data window with the cursor at the start of this line (1-based).
    void GoToLine(int line);
    // Shows the preview window of the text.
    void PreviewButtonClick();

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
    void SetOpenedFile(const QString& path) { openedFile_ = path; }
    const QString& OpenedFile() const { return openedFile_; }
    // Tests stand in for the file dialog: the hook gets the proposed path and
    // returns the chosen one, or an empty one for Cancel.
    using SaveFileHook = std::function<QString(const QString& proposed)>;
    static void SetSaveFileHook(SaveFileHook hook);

    QMenuBar* Menu;
    QMenu* FileMenu;
    QAction* SaveAsItem;
    // Undo and Redo (Ctrl+Z, Ctrl+Y on every system): the one history of
    // the text, the person's typing and the Preview window's pixel edits.
    QMenu* EditMenu;
    QAction* UndoItem;
    QAction* RedoItem;
    TableTextBox* Memo;

signals:
    // A file was written: the table, or the preview's picture.
    void Saved(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    const fc::ui::MainModel& model_;
    QString lastFolder_;
    QString openedFile_;
};
