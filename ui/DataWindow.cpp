#include "ui/DataWindow.h"

#include "core/GlyphSources.h"
#include "core/Text.h"
#include "run/OutputFile.h"
#include "ui/QtAdapters.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/PreviewWindow.h"
#include "ui/model/MainModel.h"
#include "writer/Reader.h"
#include "writer/Writer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

TableTextBox::TableTextBox(fc::TableDocument& document, QWidget* parent) : QPlainTextEdit(parent), document_(document)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setPlaceholderText(QStringLiteral("No table yet: press Convert in the main window."));
    // The history is the document's: the box keeps none of its own.
    setUndoRedoEnabled(false);
    ShowAll();
    connect(QPlainTextEdit::document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { Typed(position, removed, added); });
    listener_ = document_.Listen([this](const fc::TableDocument::Event& event) { Follow(event); });
}

TableTextBox::~TableTextBox()
{
    document_.Unlisten(listener_);
}

void TableTextBox::Clear()
{
    pending_.clear();
    document_.Clear(document_.CodePage());
}

void TableTextBox::ClearForCodePage(int codePage)
{
    pending_.clear();
    document_.Clear(codePage);
}

void TableTextBox::Append(std::string_view text)
{
    for (const std::string_view line : fc::TextLines(text)) pending_.emplace_back(line);
    if (batch_ > 0) return;
    Flush();
}

void TableTextBox::Flush()
{
    std::vector<std::string> lines = document_.Lines();
    lines.insert(lines.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
    pending_.clear();
    document_.Reset(std::move(lines), document_.CodePage(), document_.Origin());
}

void TableTextBox::BeginUpdate()
{
    ++batch_;
}

void TableTextBox::EndUpdate()
{
    if (batch_ > 0 && --batch_ == 0 && !pending_.empty()) Flush();
}

namespace {

QString ShownLine(const std::string& line, int codePage)
{
    return QString::fromStdString(fc::CodePageToUtf8(line, codePage));
}

}  // namespace

void TableTextBox::ShowAll()
{
    QString text;
    for (std::size_t i = 0; i < document_.LineCount(); ++i) {
        if (i > 0) text += QLatin1Char('\n');
        text += ShownLine(document_.Lines()[i], document_.CodePage());
    }
    following_ = true;
    setPlainText(text);
    following_ = false;
}

void TableTextBox::Follow(const fc::TableDocument::Event& event)
{
    using Change = fc::TableDocument::Change;
    if (event.change == Change::Saved) return;
    if (event.change == Change::Reset) {
        // A new text: whatever the box showed is gone.
        ShowAll();
        return;
    }
    if (event.source == this) return;  // typed here: shown already
    QTextDocument* doc = QPlainTextEdit::document();
    QTextCursor cursor(doc);
    const int codePage = document_.CodePage();
    // The document's lines before this change: a box of one empty block
    // stands for none, which a change may insert into.
    int delta = 0;
    for (const fc::LineChange& c : event.changes) delta += static_cast<int>(c.lines.size()) - c.removed;
    const int before = static_cast<int>(document_.LineCount()) - delta;
    following_ = true;
    // From the last change up, so that the line numbers of the ones before still hold.
    for (auto c = event.changes.rbegin(); c != event.changes.rend(); ++c) {
        QString lines;
        for (std::size_t i = 0; i < c->lines.size(); ++i) {
            if (i > 0) lines += QLatin1Char('\n');
            lines += ShownLine(c->lines[i], codePage);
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
            if (before == 0) {
                // The empty box is no line: the lines fill it.
                cursor.setPosition(0);
                cursor.insertText(lines);
            } else if (first.isValid()) {
                cursor.setPosition(first.position());
                cursor.insertText(lines + QLatin1Char('\n'));
            } else {
                cursor.movePosition(QTextCursor::End);
                cursor.insertText(QLatin1Char('\n') + lines);
            }
        }
    }
    following_ = false;
    // An undo or a redo shows where it changed the text.
    if ((event.undo || event.redo) && !event.changes.empty()) {
        const QTextBlock at = doc->findBlockByNumber(event.changes.front().first);
        if (at.isValid()) {
            setTextCursor(QTextCursor(at));
            ensureCursorVisible();
        }
    }
}

void TableTextBox::Typed(int position, int /*removed*/, int added)
{
    if (following_) return;
    const QTextDocument* doc = QPlainTextEdit::document();
    // The blocks the change spans now, and as many lines before it as the
    // count of blocks says it spanned then.
    const int characters = std::max(0, doc->characterCount() - 1);
    const int first = doc->findBlock(std::clamp(position, 0, characters)).blockNumber();
    const int last = std::max(first, doc->findBlock(std::clamp(position + added, 0, characters)).blockNumber());
    const int had = static_cast<int>(document_.LineCount());
    // A document of no lines is shown as one empty block.
    const int span = last - first + 1;
    const int spanBefore = span + std::max(had, 1) - doc->blockCount();
    fc::LineChange change;
    change.first = first;
    change.removed = had == 0 ? 0 : spanBefore;
    const int codePage = document_.CodePage();
    for (QTextBlock block = doc->findBlockByNumber(first); block.isValid() && block.blockNumber() <= last;
         block = block.next())
        change.lines.push_back(fc::Utf8ToCodePage(block.text().toUtf8().toStdString(), codePage));
    // Counts that do not add up (never expected): the whole text is taken.
    if (change.removed < 0 || first + change.removed > had) change = {0, had, ShownLines()};
    document_.Edit({std::move(change)}, this, true);
}

std::vector<std::string> TableTextBox::ShownLines() const
{
    std::vector<std::string> lines;
    const QTextDocument* doc = QPlainTextEdit::document();
    if (document_.LineCount() == 0 && doc->isEmpty()) return lines;
    // The raw text keeps every character as typed (the plain text would
    // make no-break spaces blanks).
    const QString raw = doc->toRawText();
    for (const QStringView block : QStringView(raw).split(QChar::ParagraphSeparator))
        lines.push_back(fc::Utf8ToCodePage(block.toUtf8().toStdString(), document_.CodePage()));
    return lines;
}

namespace {

bool IsRedo(const QKeyEvent* key)
{
    return key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_Y);
}

}  // namespace

bool TableTextBox::event(QEvent* event)
{
    // Ctrl+Z and Ctrl+Y are the box's while it has the focus, before any shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo) || IsRedo(key)) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void TableTextBox::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Undo)) {
        document_.Undo();
        return;
    }
    if (IsRedo(event)) {
        document_.Redo();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

DataWindow::DataWindow(fc::ui::MainModel& model, QWidget* parent) : DataWindow(model, SystemDialogs(), parent) {}

DataWindow::DataWindow(fc::ui::MainModel& model, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), model_(model), dialogs_(dialogs)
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
    FileMenu->addSeparator();
    ExitItem = FileMenu->addAction(QStringLiteral("E&xit"));
    ExitItem->setObjectName(QStringLiteral("ExitItem"));
    connect(ExitItem, &QAction::triggered, this, &DataWindow::ExitAsked);

    TableBox = new TableTextBox(model_.Document(), this);
    TableBox->setObjectName(QStringLiteral("TableBox"));
    EditMenu = Menu->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    UndoItem = EditMenu->addAction(QStringLiteral("&Undo"));
    UndoItem->setObjectName(QStringLiteral("UndoItem"));
    UndoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoItem = EditMenu->addAction(QStringLiteral("&Redo"));
    RedoItem->setObjectName(QStringLiteral("RedoItem"));
    RedoItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // The items are the document's history, whoever made the steps.
    connect(UndoItem, &QAction::triggered, this, [this] { Document().Undo(); });
    connect(RedoItem, &QAction::triggered, this, [this] { Document().Redo(); });
    const auto showHistory = [this] {
        UndoItem->setEnabled(Document().CanUndo());
        RedoItem->setEnabled(Document().CanRedo());
    };
    showHistory();
    listener_ = Document().Listen([showHistory](const fc::TableDocument::Event&) { showHistory(); });
    TableBox->setFont(scale.ControlFont(QStringLiteral("Courier New"), 11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(Menu);
    layout->addWidget(TableBox);

    PreviewButton = new QPushButton(QStringLiteral("&Preview"), this);
    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    connect(PreviewButton, &QPushButton::clicked, this, &DataWindow::ShowPreview);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch(1);
    buttons->addWidget(PreviewButton);
    layout->addLayout(buttons);

    Preview = new PreviewWindow(*this, this);
    connect(Preview, &PreviewWindow::Saved, this, &DataWindow::Saved);
    connect(Preview, &PreviewWindow::ExitAsked, this, &DataWindow::ExitAsked);
    connect(Preview, &PreviewWindow::SaveProjectAsked, this, &DataWindow::SaveProjectAsked);
}

fc::TableDocument& DataWindow::Document()
{
    return model_.Document();
}

void DataWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) FitWindowToScreen(this);
}

void DataWindow::GoToLine(int line)
{
    const QTextBlock block = TableBox->document()->findBlockByNumber(std::max(0, line - 1));
    if (!block.isValid()) return;
    QTextCursor cursor(block);
    TableBox->setTextCursor(cursor);
    TableBox->centerCursor();
    show();
    raise();
    activateWindow();
    TableBox->setFocus();
}

void DataWindow::ShowPreview()
{
    Preview->show();
    Preview->raise();
    Preview->activateWindow();
}

DataWindow::~DataWindow()
{
    Document().Unlisten(listener_);
}

QString DataWindow::OpenedFile() const
{
    const fc::TableOrigin& origin = model_.Document().Origin();
    return origin.kind == fc::TableOrigin::Kind::File ? FileNameFromStd(origin.path) : QString();
}

fc::SourceFile DataWindow::Inputs(bool opened) const
{
    fc::SourceFile inputs = fc::SourceFile::AtPath(model_.FontFile());
    for (const std::string& setting : model_.Glyphs()) {
        try {
            for (const fc::GlyphSource& glyph : fc::ParseGlyphSource(setting))
                if (!glyph.file.empty()) inputs.Add(glyph.file, "glyph font file");
        } catch (const fc::Error&) {
            // A setting the settings parser refuses names no file a table was made from.
        }
    }
    if (ProjectFile)
        if (const std::string project = ProjectFile(); !project.empty()) inputs.Add(project, "project file");
    const fc::TableOrigin& origin = model_.Document().Origin();
    if (opened && origin.kind == fc::TableOrigin::Kind::File) inputs.Add(origin.path, "opened include file");
    return inputs;
}

QString DataWindow::ProposedName() const
{
    const QString opened = OpenedFile();
    if (!opened.isEmpty()) return QFileInfo(opened).fileName();
    // The table's own name, as the text holds it (a hand edit may have renamed it).
    std::string name = model_.Document().Table()->name;
    if (name.empty() || fc::IdentifierText(name) != name) name = model_.TableName();
    if (name.empty())
        name = model_.PageName();
    else
        name += ".inc";
    return QString::fromStdString(name);
}

bool DataWindow::SaveAs(QWidget* over)
{
    QWidget* owner = over ? over : isVisible() ? static_cast<QWidget*>(this) : parentWidget();
    const fc::TableDocument& document = model_.Document();
    if (!document.HasText()) {
        ShowErrorReport(dialogs_, "There is no table to save yet: press Convert first", owner);
        return false;
    }
    // An opened file is proposed where it is.
    const QString opened = OpenedFile();
    const QString folder = !opened.isEmpty()       ? QFileInfo(opened).path()
                           : lastFolder_.isEmpty() ? QDir::currentPath()
                                                   : lastFolder_;
    const QString proposed = QDir(folder).filePath(ProposedName());
    QString path = dialogs_.SaveFileName(owner, QStringLiteral("Save As"), proposed,
                                         QStringLiteral("Include files (*.inc);;All files (*)"), QStringLiteral("inc"));
    if (path.isEmpty()) return false;
    // A name typed without an extension is an include file.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".inc");
    try {
        // No file the text was made from is written over (the include file
        // it was opened from may take it back).
        fc::ReplaceFile(FileNameToStd(path), document.Text(), Inputs(false));
    } catch (const std::exception& e) {
        ShowErrorReport(dialogs_, e.what(), owner);
        return false;
    }
    lastFolder_ = QFileInfo(path).path();
    // The text saved counts as unedited; an opened file's text is now that file's.
    model_.Document().MarkSaved(FileNameToStd(path));
    emit Saved(QStringLiteral("Table saved to %1").arg(QDir::toNativeSeparators(path)));
    return true;
}
