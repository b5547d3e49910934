#include "ui/DataWindow.h"

#include "core/Text.h"
#include "run/OutputFile.h"
#include "ui/QtAdapters.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/PreviewWindow.h"
#include "ui/model/MainModel.h"
#include "writer/Reader.h"
#include "writer/Writer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

DataWindow::SaveFileHook& SaveHook()
{
    static DataWindow::SaveFileHook hook;
    return hook;
}

} // namespace

TableTextBox::TableTextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setPlaceholderText(QStringLiteral("No table yet: press Convert in the main window."));
    connect(document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (EditedChanged) EditedChanged(modified);
    });
}

template <class Write>
void TableTextBox::Written(Write&& write)
{
    // Switching undo off and on again also forgets the person's steps
    // before: they were about a text that is gone.
    setUndoRedoEnabled(false);
    ++generation_;
    write();
    setUndoRedoEnabled(true);
    document()->setModified(false);
    if (EditedChanged) EditedChanged(false);
}

void TableTextBox::Clear()
{
    pending_.clear();
    pendingAny_ = false;
    Written([this] { clear(); });
    hasLines_ = false;
}

void TableTextBox::ClearForCodePage(int codePage)
{
    Clear();
    codePage_ = codePage;
}

bool TableTextBox::HasText() const
{
    return !toPlainText().trimmed().isEmpty();
}

bool TableTextBox::Edited() const
{
    return document()->isModified();
}

void TableTextBox::Append(std::string_view text)
{
    // A CR LF inside the text starts a new line, as it does in the output file.
    QString lines = QString::fromStdString(fc::CodePageToUtf8(text, codePage_));
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (pendingAny_) pending_ += QLatin1Char('\n');
    pending_ += lines;
    pendingAny_ = true;
    if (batch_ == 0) Flush();
}

void TableTextBox::ReplaceLines(const std::vector<fc::ui::LineChange>& changes)
{
    if (changes.empty()) return;
    QTextDocument* doc = document();
    QTextCursor cursor(doc);
    // One edit block: one step to undo, never merged with the one before.
    cursor.beginEditBlock();
    // From the last change up, so that the line numbers of the ones before still hold.
    for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
        QString lines;
        for (std::size_t i = 0; i < c->lines.size(); ++i) {
            if (i > 0) lines += QLatin1Char('\n');
            lines += QString::fromStdString(fc::CodePageToUtf8(c->lines[i], codePage_));
        }
        const QTextBlock first = doc->findBlockByNumber(c->first);
        if (c->removed > 0) {
            const QTextBlock last = doc->findBlockByNumber(c->first + c->removed - 1);
            if (!first.isValid() || !last.isValid()) continue;
            const int end = last.position() + last.length() - 1;
            if (!c->lines.empty()) {
                cursor.setPosition(first.position());
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.insertText(lines);
            } else if (last.next().isValid()) {
                // Whole lines go with the line end after them...
                cursor.setPosition(first.position());
                cursor.setPosition(last.next().position(), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            } else {
                // ... or, at the end, with the one before them.
                cursor.setPosition(first.previous().isValid() ? first.position() - 1 : first.position());
                cursor.setPosition(end, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
        } else if (!c->lines.empty()) {
            if (first.isValid()) {
                cursor.setPosition(first.position());
                cursor.insertText(lines + QLatin1Char('\n'));
            } else {
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(QLatin1Char('\n') + lines);
            }
        }
    }
    cursor.endEditBlock();
    hasLines_ = true;
}

void TableTextBox::BeginUpdate()
{
    ++batch_;
}

void TableTextBox::EndUpdate()
{
    if (batch_ > 0 && --batch_ == 0) Flush();
}

void TableTextBox::Flush()
{
    if (!pendingAny_) return;
    Written([this] {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        // The first line goes into the document's first block, every later one
        // into a block of its own; a text the user typed into the cleared box
        // counts as a line.
        if (hasLines_ || !document()->isEmpty()) cursor.insertBlock();
        cursor.insertText(pending_);
    });
    hasLines_ = true;
    pending_.clear();
    pendingAny_ = false;
}

TableTextBox::Snapshot TableTextBox::Snap() const
{
    const QTextDocument* doc = document();
    // The raw text keeps every character as typed (the plain text would
    // make no-break spaces blanks).
    return {doc->toRawText(), !hasLines_ && doc->isEmpty(), codePage_};
}

std::vector<std::string> TableTextBox::LinesOf(const Snapshot& snapshot)
{
    std::vector<std::string> lines;
    if (snapshot.noLines) return lines;
    for (const QStringView block : QStringView(snapshot.raw).split(QChar::ParagraphSeparator))
        lines.push_back(fc::Utf8ToCodePage(block.toUtf8().toStdString(), snapshot.codePage));
    return lines;
}

std::string TableTextBox::TextOf(const Snapshot& snapshot)
{
    return fc::JoinCrLf(LinesOf(snapshot));
}

std::vector<std::string> TableTextBox::Lines() const
{
    return LinesOf(Snap());
}

std::string TableTextBox::Text() const
{
    return TextOf(Snap());
}

DataWindow::DataWindow(const fc::ui::MainModel& model, QWidget* parent) : QWidget(parent), model_(model)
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
    FileMenu = Menu->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    SaveAsItem = FileMenu->addAction(QStringLiteral("&Save As..."));
    SaveAsItem->setObjectName(QStringLiteral("SaveAsItem"));
    SaveAsItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(SaveAsItem, &QAction::triggered, this, [this] { SaveAs(); });

    Memo = new TableTextBox(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    EditMenu = Menu->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    UndoItem = EditMenu->addAction(QStringLiteral("&Undo"));
    UndoItem->setObjectName(QStringLiteral("UndoItem"));
    UndoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoItem = EditMenu->addAction(QStringLiteral("&Redo"));
    RedoItem->setObjectName(QStringLiteral("RedoItem"));
    RedoItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    UndoItem->setEnabled(false);
    RedoItem->setEnabled(false);
    // The text box takes Ctrl+Z itself where it has the focus; the items
    // are there for the menu and for Ctrl+Y, which not every system gives it.
    connect(UndoItem, &QAction::triggered, Memo, &QPlainTextEdit::undo);
    connect(RedoItem, &QAction::triggered, Memo, &QPlainTextEdit::redo);
    connect(Memo, &QPlainTextEdit::undoAvailable, UndoItem, &QAction::setEnabled);
    connect(Memo, &QPlainTextEdit::redoAvailable, RedoItem, &QAction::setEnabled);
    Memo->setFont(scale.ControlFont(QStringLiteral("Courier New"), 11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(Menu);
    layout->addWidget(Memo);

    PreviewButton = new QPushButton(QStringLiteral("&Preview"), this);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    connect(PreviewButton, &QPushButton::clicked, this, &DataWindow::PreviewButtonClick);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    buttons->addWidget(PreviewButton);
    layout->addLayout(buttons);

    Preview = new PreviewWindow(this, this);
    connect(Preview, &PreviewWindow::Saved, this, &DataWindow::Saved);
}

void DataWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) FitWindowToScreen(this);
}

void DataWindow::GoToLine(int line)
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

void DataWindow::PreviewButtonClick()
{
    Preview->show();
    Preview->raise();
    Preview->activateWindow();
}

DataWindow::~DataWindow() = default;

void DataWindow::SetSaveFileHook(SaveFileHook hook)
{
    SaveHook() = std::move(hook);
}

QString DataWindow::ProposedName() const
{
    if (!openedFile_.isEmpty()) return QFileInfo(openedFile_).fileName();
    // The table's own name, as the text holds it (a hand edit may have renamed it).
    std::string name = fc::ReadIncludeFile(Memo->Text()).name;
    if (name.empty() || fc::IdentifierText(name) != name) name = model_.TableName();
    if (name.empty()) name = model_.PageName();
    else name += ".inc";
    return QString::fromStdString(name);
}

bool DataWindow::SaveAs(QWidget* over)
{
    QWidget* owner = over ? over : isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    if (!Memo->HasText()) {
        ShowErrorReport("There is no table to save yet: press Convert first", owner);
        return false;
    }
    // An opened file is proposed where it is.
    const QString folder = !openedFile_.isEmpty() ? QFileInfo(openedFile_).path()
                           : lastFolder_.isEmpty() ? QDir::currentPath()
                                                   : lastFolder_;
    const QString proposed = QDir(folder).filePath(ProposedName());
    QString path;
    if (SaveHook()) {
        path = SaveHook()(proposed);
    } else {
        QFileDialog dialog(owner, QStringLiteral("Save As"), proposed,
                           QStringLiteral("Include files (*.inc);;All files (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("inc"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().front();
    }
    if (path.isEmpty()) return false;
    // A name typed without an extension is an include file.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".inc");
    try {
        // The font file the text was made from is never written over.
        fc::ReplaceFile(FileNameToStd(path), Memo->Text(), model_.FontFile());
    } catch (const std::exception& e) {
        ShowErrorReport(e.what(), owner);
        return false;
    }
    lastFolder_ = QFileInfo(path).path();
    // An opened file's text is now that file's.
    if (!openedFile_.isEmpty()) openedFile_ = path;
    Memo->document()->setModified(false);
    emit Saved(QStringLiteral("Table saved to %1").arg(QDir::toNativeSeparators(path)));
    return true;
}
