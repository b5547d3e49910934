/*
 * Holds the generated text in an editable box and saves it to a file. Appended 8-bit text becomes
 * Unicode, gathers while a batch is open and enters the document in Flush. Lines and Text go the
 * other way: they read the document block by block and encode it again, so the user's edits are
 * included. Lines still waiting in an open batch are not, so a batch must be closed before the
 * text is read.
 */
#include "ui/UnitData.h"

#include "core/Text.h"
#include "run/OutputFile.h"
#include "ui/QtAdapters.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/UnitPreview.h"
#include "ui/model/MainModel.h"
#include "writer/Writer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

TFormData::SaveFileHook& SaveHook()
{
    // One hook shared by all data windows; while it is empty, SaveAs opens the real file dialog.
    static TFormData::SaveFileHook hook;
    return hook;
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // No undo history: the run rewrites the whole text many times over.
    setUndoRedoEnabled(false);
}

void TMemo::Clear()
{
    // Waiting lines are dropped too, or the next Flush would bring them back into the cleared box.
    // An open batch stays open.
    pending_.clear();
    pendingAny_ = false;
    clear();
    hasLines_ = false;
}

void TMemo::Append(std::string_view text)
{
    // A CR LF inside the text starts a new line, as it does in the output file.
    QString lines = QString::fromStdString(fc::CodePageToUtf8(text, codePage_));
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The flag, not the length of pending_, says whether a line is waiting. An empty line followed
    // by "A" in one batch gives "\nA", which Flush inserts as two blocks; testing the length would
    // lose the empty line.
    if (pendingAny_) pending_ += QLatin1Char('\n');
    pending_ += lines;
    pendingAny_ = true;
    if (batch_ == 0) Flush();
}

void TMemo::BeginUpdate()
{
    ++batch_;
}

void TMemo::EndUpdate()
{
    // Batches nest: with two open, the first call lowers batch_ from 2 to 1 and shows nothing, the
    // second reaches 0 and flushes. A call without a matching BeginUpdate does nothing.
    if (batch_ > 0 && --batch_ == 0) Flush();
}

void TMemo::Flush()
{
    if (!pendingAny_) return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // The first line goes into the document's first block, every later one
    // into a block of its own; a text the user typed into the cleared box
    // counts as a line.
    if (hasLines_ || !document()->isEmpty()) cursor.insertBlock();
    cursor.insertText(pending_);
    // Set even if the inserted text was empty: the document still looks empty then, and this flag
    // alone makes the next Flush start a second block.
    hasLines_ = true;
    pending_.clear();
    pendingAny_ = false;
}

// Encodes in the code page set now, which may differ from the one the text was appended in. If the
// user deletes all of an appended text, the result is one empty line, not none.
std::vector<std::string> TMemo::Lines() const
{
    std::vector<std::string> lines;
    const QTextDocument* doc = document();
    if (!hasLines_ && doc->isEmpty()) return lines;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        lines.push_back(fc::Utf8ToCodePage(block.text().toStdString(), codePage_));
    return lines;
}

std::string TMemo::Text() const
{
    return fc::JoinCrLf(Lines());
}

TFormData::TFormData(const fc::ui::MainModel& model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("FormData"));
    setWindowTitle(QStringLiteral("Font Data"));
    // Closing the data window only hides it; the program ends with the main window.
    setAttribute(Qt::WA_QuitOnClose, false);

    // Laid out at 96 dpi with a text height of 13.
    const LayoutScale scale(QStringLiteral("MS Sans Serif"), 11, 96, 13, ScreenDpi());
    setFont(scale.Font());
    move(scale(187), scale(250));
    resize(scale(676), scale(434));

    Menu = new QMenuBar(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    FileMenu = Menu->addMenu(QStringLiteral("File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    SaveAsItem = FileMenu->addAction(QStringLiteral("Save As..."));
    SaveAsItem->setObjectName(QStringLiteral("SaveAsItem"));
    connect(SaveAsItem, &QAction::triggered, this, &TFormData::SaveAs);
    AddMenuAccelerator(this, QKeySequence(QStringLiteral("Alt+F")), Menu, FileMenu);

    Memo = new TMemo(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setFont(scale.ControlFont(QStringLiteral("Courier New"), 11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(Menu);
    layout->addWidget(Memo);

    PreviewButton = new QPushButton(QStringLiteral("Preview"), this);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    connect(PreviewButton, &QPushButton::clicked, this, &TFormData::PreviewButtonClick);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    buttons->addWidget(PreviewButton);
    layout->addLayout(buttons);

    Preview = new TFormPreview(this, this);
    // A real line of the box, not a placeholder: Text returns it as well until Clear removes it.
    Memo->Append("NO DATA");
}

void TFormData::GoToLine(int line)
{
    const QTextBlock block = Memo->document()->findBlockByNumber(std::max(0, line - 1));
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    Memo->setTextCursor(cursor);
    Memo->centerCursor();
    show();
    raise();
    activateWindow();
    Memo->setFocus();
}

void TFormData::PreviewButtonClick()
{
    Preview->show();
    Preview->raise();
    Preview->activateWindow();
}

TFormData::~TFormData() = default;

void TFormData::SetSaveFileHook(SaveFileHook hook)
{
    SaveHook() = std::move(hook);
}

bool TFormData::SaveAs()
{
    const QString name = QString::fromStdString(model_.PageName());
    const QString proposed = QDir(lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_).filePath(name);
    // While this window is hidden, the file dialog gets the parent window as its owner.
    const QString path = SaveHook() ? SaveHook()(proposed)
                                    : QFileDialog::getSaveFileName(isVisible() ? static_cast<QWidget*>(this) : parentWidget(),
                                                                   QStringLiteral("Save As"), proposed,
                                                                   QStringLiteral("Include files (*.inc);;All files (*)"));
    if (path.isEmpty()) return false;
    try {
        // The font file the text was made from is never written over.
        fc::ReplaceFile(FileNameToStd(path), Memo->Text(), model_.FontFile());
    } catch (const std::exception& e) {
        ShowErrorReport(e.what(), this);
        return false;
    }
    // Reached after a successful save only, so a cancelled or failed one does not change the
    // folder proposed next time.
    lastFolder_ = QFileInfo(path).path();
    return true;
}
