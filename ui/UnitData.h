// The data window: the text box where the include text is built and from
// where it is delivered. What the user types into it is delivered too.
#pragma once

#include "core/Text.h"

#include <QPlainTextEdit>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The output text. A run appends the include file's 8-bit lines in the code
// page to it; the delivery reads its lines back as 8-bit text in that code
// page. Each line is one block of the document; a cleared box holds no line
// at all.
class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent = nullptr);

    void Clear();
    // Appends 8-bit text; a CR LF inside it starts a new line.
    void Append(std::string_view text);
    // Appends made between these show at once, at the end.
    void BeginUpdate();
    void EndUpdate();

    // The lines as the user sees them, in the code page.
    std::vector<std::string> Lines() const;
    // The lines joined with CR LF, in the code page: what is delivered.
    std::string Text() const;

    // The Windows code page of the 8-bit text appended and read back.
    int CodePage() const { return codePage_; }
    void SetCodePage(int codePage) { codePage_ = codePage; }

private:
    void Flush();

    bool hasLines_ = false;  // tells one empty line from none
    int batch_ = 0;
    QString pending_;        // lines appended inside a batch, not yet shown
    bool pendingAny_ = false;
    int codePage_ = fc::kDefaultCodePage;
};

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class TFormPreview;
namespace fc::ui {
class MainModel;
}

class TFormData : public QWidget {
    Q_OBJECT
public:
    // The model says what the text is made of: the name Save As proposes and
    // the font file it must never write over.
    explicit TFormData(const fc::ui::MainModel& model, QWidget* parent = nullptr);
    ~TFormData() override;

    // Shows the data window with the cursor at the start of this line (1-based).
    void GoToLine(int line);
    // Shows the preview window of the text.
    void PreviewButtonClick();

    QPushButton* PreviewButton;
    TFormPreview* Preview;  // owned by this window

    // File > Save As: the text as it is delivered (8-bit in the code page, CR
    // LF) to a file chosen by the user, named after the host page by default; the file
    // is replaced only when the whole text was written, as the command line's
    // -o does. False when cancelled or failed (after the error report).
    bool SaveAs();
    // Tests stand in for the file dialog: the hook gets the proposed path and
    // returns the chosen one, or an empty one for Cancel.
    using SaveFileHook = std::function<QString(const QString& proposed)>;
    static void SetSaveFileHook(SaveFileHook hook);

    QMenuBar* Menu;
    QMenu* FileMenu;
    QAction* SaveAsItem;
    TMemo* Memo;

private:
    const fc::ui::MainModel& model_;
    QString lastFolder_;
};
