/*
 * Shows the table held as text in the data window's document as a sheet of glyphs, a display with
 * a sample text and a list of problems, and turns mouse and keys on the sheet into edits of that
 * text. A change of the document leads to Refresh, whose reading runs on a thread of its own and
 * comes back through Read to ShowTable. An edit goes a shorter way: InStep, the model's editor,
 * Apply, ShowTable. Both ways take numbers from sequence_, and a table read in the background is
 * dropped when shown_ has already passed its number.
 */
#include "ui/PreviewWindow.h"

#include "run/OutputFile.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"
#include "ui/DataWindow.h"
#include "ui/PreviewPanes.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The stored magnification, kept when the program ends.
constexpr const char* kMagnificationKey = "PreviewMagnification";

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value, const char* suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range comes before the value: a new spin box runs from 0 to 99 and would cut the
    // display's width of 128 to 99.
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(QLatin1String(suffix));
    return box;
}

}  // namespace

// ---- PreviewWindow ----

PreviewWindow::PreviewWindow(DataWindow& data, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(data), dialogs_(data.Ask()), model_(data.Document()),
      table_(std::make_shared<const fc::DecodedTable>())
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    // Closing the preview does not count as closing the program's last window, so it never ends
    // the program by itself.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 760);

    // The order matters: the commands are added to the sheet, so the widgets come first; the edit
    // bar and the menus take the finished actions; the layout needs the menu bar and the edit bar.
    // The document is followed last, because its handlers and ShowEditState touch all of these.
    MakeWidgets();
    MakeCommands();
    QToolBar* edits = MakeEditBar();
    MakeMenus();
    WireSheet();
    LayOut(edits);
    FollowDocument();
}

// The window's widgets: the display's controls, the summary, the sheet,
// the display, the problems and the lines about the glyph.
void PreviewWindow::MakeWidgets()
{
    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Magnification = Spin(this, "Magnification", 1, fc::kMaxMagnification, 4, "x");
    DisplayWidth = Spin(this, "DisplayWidth", 1, fc::kMaxDisplayFrame, 128, " px");
    DisplayHeight = Spin(this, "DisplayHeight", 1, fc::kMaxDisplayFrame, 64, " px");
    SampleText =
        new QLineEdit(QString::fromLatin1(fc::kSampleText.data(), static_cast<int>(fc::kSampleText.size())), this);
    SampleText->setObjectName(QStringLiteral("SampleText"));
    SampleNote = new QLabel(this);
    SampleNote->setObjectName(QStringLiteral("SampleNote"));
    QPalette warning = SampleNote->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x00));
    SampleNote->setPalette(warning);
    SavePictureButton = new QPushButton(QStringLiteral("&Save Picture..."), this);
    SavePictureButton->setObjectName(QStringLiteral("SavePictureButton"));

    // The magnification the person chose last time, in this run or before.
    if (const auto stored = QtSettingsStore().Get(kMagnificationKey)) {
        // A stored text that is no number, or one outside the box's range, is passed over, and the
        // box keeps its 4.
        bool ok = false;
        const int chosen = QString::fromStdString(*stored).toInt(&ok);
        if (ok && chosen >= Magnification->minimum() && chosen <= Magnification->maximum())
            Magnification->setValue(chosen);
    }
    // Model and sheet are given the value by hand here and below: the box's valueChanged is not
    // connected until FollowDocument.
    model_.SetMagnification(Magnification->value());
    Sheet = new GlyphSheet(this);
    Sheet->setObjectName(QStringLiteral("Sheet"));
    Sheet->SetMagnification(Magnification->value());
    DisplayView = new QLabel(this);
    DisplayView->setObjectName(QStringLiteral("DisplayView"));
    ProblemList = new QListWidget(this);
    ProblemList->setObjectName(QStringLiteral("ProblemList"));

    EditHint = new QLabel(this);
    EditHint->setObjectName(QStringLiteral("EditHint"));
    GlyphBytes = new QLabel(this);
    GlyphBytes->setObjectName(QStringLiteral("GlyphBytes"));
    GlyphBytes->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void PreviewWindow::MakeCommands()
{
    // The edit commands: keys while the sheet has them (Ctrl+Z in the
    // sample text undoes typing there), buttons and the sheet's menu.
    auto command = [this](const char* name, const char* caption, std::initializer_list<QKeySequence> keys,
                          auto&& handler) {
        auto* a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(QList<QKeySequence>(keys));
        // The focus must be in a widget the action was added to, or in a child of it. Being the
        // action's parent does not count, so the window's other boxes keep these keys for
        // themselves.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        Sheet->addAction(a);
        connect(a, &QAction::triggered, this, std::forward<decltype(handler)>(handler));
        return a;
    };
    UndoAction = command("UndoAction", "&Undo", {QKeySequence(Qt::CTRL | Qt::Key_Z)}, [this] { Undo(); });
    RedoAction = command("RedoAction", "&Redo",
                         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
                         [this] { Redo(); });
    ToggleAction = command("ToggleAction", "&Toggle Pixel", {QKeySequence(Qt::Key_Space)}, [this] { Toggle(); });
    WiderAction = command("WiderAction", "&Wider", {QKeySequence(Qt::Key_Plus)}, [this] { ChangeWidth(1); });
    NarrowerAction = command("NarrowerAction", "&Narrower", {QKeySequence(Qt::Key_Minus)}, [this] { ChangeWidth(-1); });
    ShiftLeftAction =
        command("ShiftLeftAction", "Shift &Left", {QKeySequence(Qt::SHIFT | Qt::Key_Left)}, [this] { Shift(-1, 0); });
    ShiftRightAction =
        command("ShiftRightAction", "Shift Ri&ght", {QKeySequence(Qt::SHIFT | Qt::Key_Right)}, [this] { Shift(1, 0); });
    ShiftUpAction =
        command("ShiftUpAction", "Shift U&p", {QKeySequence(Qt::SHIFT | Qt::Key_Up)}, [this] { Shift(0, -1); });
    ShiftDownAction =
        command("ShiftDownAction", "Shift &Down", {QKeySequence(Qt::SHIFT | Qt::Key_Down)}, [this] { Shift(0, 1); });
    ClearAction = command("ClearAction", "&Clear", {QKeySequence(Qt::Key_Delete)}, [this] { ClearGlyph(); });
    CopyAction = command("CopyAction", "C&opy Glyph", {QKeySequence(Qt::CTRL | Qt::Key_C)}, [this] { CopyGlyph(); });
    PasteAction =
        command("PasteAction", "P&aste Glyph", {QKeySequence(Qt::CTRL | Qt::Key_V)}, [this] { PasteGlyph(); });
    // Save As from here too: the edited text is the data window's.
    SaveTableAction = new QAction(QStringLiteral("Save Table &As..."), this);
    SaveTableAction->setObjectName(QStringLiteral("SaveTableAction"));
    SaveTableAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Unlike the edit commands, this one is added to the window with a window-wide shortcut, so
    // Ctrl+S works wherever the focus is in it, the sample text included.
    SaveTableAction->setShortcutContext(Qt::WindowShortcut);
    addAction(SaveTableAction);
    connect(SaveTableAction, &QAction::triggered, this, [this] { data_.SaveAs(this); });
}

QToolBar* PreviewWindow::MakeEditBar()
{
    // The leading :: reaches the free function of PreviewPanes, which the member of the same name
    // would otherwise hide. An entry with a null action becomes a separator.
    QToolBar* edits = ::MakeEditBar(this, {{UndoAction, QStringLiteral("Undo")},
                                           {RedoAction, QStringLiteral("Redo")},
                                           {nullptr, {}},
                                           {WiderAction, QStringLiteral("Wider")},
                                           {NarrowerAction, QStringLiteral("Narrower")},
                                           {nullptr, {}},
                                           {ShiftLeftAction, QStringLiteral("Shift Left")},
                                           {ShiftRightAction, QStringLiteral("Right")},
                                           {ShiftUpAction, QStringLiteral("Up")},
                                           {ShiftDownAction, QStringLiteral("Down")},
                                           {nullptr, {}},
                                           {ClearAction, QStringLiteral("Clear")},
                                           {CopyAction, QStringLiteral("Copy")},
                                           {PasteAction, QStringLiteral("Paste")},
                                           {nullptr, {}},
                                           {SaveTableAction, QStringLiteral("Save Table As...")}});
    // The hint and the bytes never widen the window: they are cut first.
    for (QLabel* line : {EditHint, GlyphBytes}) line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return edits;
}

// The sheet's menu and the menu bar.
void PreviewWindow::MakeMenus()
{
    SheetMenu = new QMenu(this);
    SheetMenu->setObjectName(QStringLiteral("SheetMenu"));
    // The menus, the edit bar and the sheet share the same action objects, so ShowEditState turns
    // a command on or off once for all the places it appears in.
    for (QAction* a : {UndoAction, RedoAction}) SheetMenu->addAction(a);
    SheetMenu->addSeparator();
    for (QAction* a : {WiderAction, NarrowerAction, ShiftLeftAction, ShiftRightAction, ShiftUpAction, ShiftDownAction})
        SheetMenu->addAction(a);
    SheetMenu->addSeparator();
    for (QAction* a : {ClearAction, CopyAction, PasteAction}) SheetMenu->addAction(a);
    // The menu bar holds every command, whatever the tool bar shows.
    Menu = new QMenuBar(this);
    Menu->setObjectName(QStringLiteral("Menu"));
    FileMenu = Menu->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FileMenu->addAction(SaveTableAction);
    SavePictureAction = FileMenu->addAction(QStringLiteral("Save &Picture..."));
    SavePictureAction->setObjectName(QStringLiteral("SavePictureAction"));
    connect(SavePictureAction, &QAction::triggered, this, &PreviewWindow::SavePicture);
    // The project from here too, with its key: edits made here are part of it.
    SaveProjectAction = FileMenu->addAction(QStringLiteral("Sa&ve Project"));
    SaveProjectAction->setObjectName(QStringLiteral("SaveProjectAction"));
    SaveProjectAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    SaveProjectAction->setShortcutContext(Qt::WindowShortcut);
    addAction(SaveProjectAction);
    connect(SaveProjectAction, &QAction::triggered, this, &PreviewWindow::SaveProjectAsked);
    FileMenu->addSeparator();
    CloseAction = FileMenu->addAction(QStringLiteral("&Close"));
    CloseAction->setObjectName(QStringLiteral("CloseAction"));
    connect(CloseAction, &QAction::triggered, this, &QWidget::close);
    ExitAction = FileMenu->addAction(QStringLiteral("E&xit"));
    ExitAction->setObjectName(QStringLiteral("ExitAction"));
    connect(ExitAction, &QAction::triggered, this, &PreviewWindow::ExitAsked);
    EditMenu = Menu->addMenu(QStringLiteral("&Edit"));
    EditMenu->setObjectName(QStringLiteral("EditMenu"));
    for (QAction* a : {UndoAction, RedoAction}) EditMenu->addAction(a);
    EditMenu->addSeparator();
    for (QAction* a : {CopyAction, PasteAction}) EditMenu->addAction(a);
    GlyphMenu = Menu->addMenu(QStringLiteral("&Glyph"));
    GlyphMenu->setObjectName(QStringLiteral("GlyphMenu"));
    GlyphMenu->addAction(ToggleAction);
    GlyphMenu->addSeparator();
    for (QAction* a : {WiderAction, NarrowerAction}) GlyphMenu->addAction(a);
    GlyphMenu->addSeparator();
    for (QAction* a : {ShiftLeftAction, ShiftRightAction, ShiftUpAction, ShiftDownAction}) GlyphMenu->addAction(a);
    GlyphMenu->addSeparator();
    GlyphMenu->addAction(ClearAction);
}

// The sheet's menu on the glyph clicked, and its mouse and keys.
void PreviewWindow::WireSheet()
{
    Sheet->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Sheet, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu's commands act on the glyph clicked.
        const QPoint point = Sheet->viewport()->mapFrom(Sheet, at);
        const int k = Sheet->GlyphAt(point);
        // A click beside the glyphs leaves the cursor alone; the menu still opens, and its
        // commands act on the glyph the cursor marks.
        if (k >= 0) {
            const QPoint pixel = Sheet->PixelAt(k, point);
            PlaceCursor(k, pixel.x(), pixel.y());
        }
        SheetMenu->popup(Sheet->mapToGlobal(at));
    });
    Sheet->MousePressed = [this](QMouseEvent* e) { SheetPress(e); };
    Sheet->MouseMoved = [this](QMouseEvent* e) { SheetMove(e); };
    Sheet->MouseReleased = [this](QMouseEvent* e) { SheetRelease(e); };
    Sheet->PointerLeft = [this] {
        // -1 stands for no glyph under the pointer; the bytes line then goes back to the glyph of
        // the cursor.
        pointerGlyph_ = -1;
        ShowGlyphBytes(model_.Editor().At().glyph);
    };
    Sheet->KeyPressed = [this](QKeyEvent* e) { return SheetKey(e); };
}

void PreviewWindow::LayOut(QToolBar* edits)
{
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QLatin1String(text), this);
        // The letter after the & in the label's text moves the focus to the buddy, since a label
        // cannot take it.
        l->setBuddy(buddy);
        return l;
    };
    auto* controls = new QHBoxLayout;
    controls->addWidget(label("&Magnification:", Magnification));
    controls->addWidget(Magnification);
    controls->addSpacing(12);
    controls->addWidget(label("&Display:", DisplayWidth));
    controls->addWidget(DisplayWidth);
    controls->addWidget(new QLabel(QStringLiteral("x"), this));
    controls->addWidget(DisplayHeight);
    controls->addStretch(1);
    controls->addWidget(SavePictureButton);

    auto* sample = new QHBoxLayout;
    sample->addWidget(label("Sample &text:", SampleText));
    sample->addWidget(SampleText, 1);

    // The splitter becomes the parent of the widgets handed over here, which were made as children
    // of the window. The window keeps the bare pointers below for its own use, while panes_
    // decides the sizes.
    panes_ = std::make_unique<PreviewPanes>(this, edits, EditHint, Sheet, GlyphBytes, DisplayView, ProblemList);
    Panes = panes_->Splitter();
    SheetPane = panes_->SheetPane();
    DisplayArea = panes_->DisplayArea();

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(Menu);
    layout->addLayout(controls);
    layout->addWidget(SummaryLabel);
    // With the only stretch in the column, the panes take the height the window gains; the rows
    // above and below keep theirs.
    layout->addWidget(Panes, 1);
    layout->addLayout(sample);
    layout->addWidget(SampleNote);
}

void PreviewWindow::FollowDocument()
{
    // Typing in the data window reads the text once the burst of changes is over.
    RefreshTimer = new QTimer(this);
    RefreshTimer->setSingleShot(true);
    // Starting a running timer begins its 100 ms again, so a burst is read once: changes at 0, 40
    // and 90 ms lead to one reading at 190 ms.
    RefreshTimer->setInterval(100);
    connect(RefreshTimer, &QTimer::timeout, this, &PreviewWindow::Refresh);
    // Every change of the document is read again, but for this window's
    // own edits, shown already; an undo or a redo at once, typing once the
    // burst of changes is over.
    listener_ = model_.Document().Listen([this](const fc::TableDocument::Event& event) {
        // The model's own edits are left out because Apply shows their table itself. A hidden
        // window reads nothing; showEvent catches up when it is shown again.
        if (event.change == fc::TableDocument::Change::Edit && event.source != &model_ && isVisible()) {
            if (event.undo || event.redo)
                Refresh();
            else
                RefreshTimer->start();
        } else if (event.change == fc::TableDocument::Change::Reset && isVisible()) {
            RefreshTimer->start();
        }
        // Runs for any event, also for those that start no reading and while the window is hidden,
        // so the commands and the hint do not lag behind the document.
        ShowEditState();
    });

    // Connected after MakeWidgets has set the stored value, which is therefore not written back to
    // the settings at the start.
    connect(Magnification, &QSpinBox::valueChanged, this, &PreviewWindow::Magnify);
    ShowEditState();
    for (QSpinBox* box : {DisplayWidth, DisplayHeight})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            RedrawDisplay();
            FitPanes();
        });
    // textEdited comes from the person's typing and not from setText, so the sample that ShowTable
    // puts in does not count as typed. textChanged, connected next, comes for both and redraws
    // either way.
    connect(SampleText, &QLineEdit::textEdited, this, [this] { sampleTyped_ = true; });
    connect(SampleText, &QLineEdit::textChanged, this, &PreviewWindow::RedrawDisplay);
    connect(ProblemList, &QListWidget::itemActivated, this, &PreviewWindow::GoToProblem);
    connect(SavePictureButton, &QPushButton::clicked, this, &PreviewWindow::SavePicture);
}

PreviewWindow::~PreviewWindow()
{
    // The listener captures this window, so the document has to forget it before the window is
    // gone. A Read already posted when the thread ends is thrown away by Qt together with the
    // window.
    model_.Document().Unlisten(listener_);
    // The reading thread posts its table to this window: it ends first.
    if (reading_.valid()) reading_.wait();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored; the
    // window then stays where the person put it.
    if (!event->spontaneous()) FitWindowToScreen(this);
    // Changes made while the window was hidden started no reading, so the text is read at each
    // show.
    Refresh();
}

int PreviewWindow::CodePage() const
{
    return model_.Document().CodePage();
}

// True while the tables shown may be behind the text: the timer is running, a reading is under
// way, or a text waits behind that reading. busy_ falls in Read, on the window's own thread, so a
// caller there never sees false between a reading's end and its table being shown.
bool PreviewWindow::Pending() const
{
    return RefreshTimer->isActive() || busy_ || next_.has_value();
}

void PreviewWindow::Refresh()
{
    RefreshTimer->stop();
    // The bytes and their revision are taken together, so the model later learns exactly which
    // text the table belongs to.
    Text text{model_.Document().SharedText(), model_.Document().Revision()};
    // One reading runs at a time, and one text at most waits behind it. With A being read, B
    // waits; when C comes it takes B's place, B is never read, and C starts once A is done.
    if (busy_) {
        next_ = std::move(text);
        return;
    }
    StartReading(std::move(text));
}

void PreviewWindow::StartReading(Text text)
{
    busy_ = true;
    // The number is given at the start of the reading, so it orders tables by the age of their
    // text and not by when they are finished.
    const unsigned long long sequence = ++sequence_;
    // The thread works on its own copy of the text handle and uses the window for nothing but
    // posting the result. The assignment does not block on an earlier reading: busy_ kept a second
    // one from starting, and Read has emptied reading_.
    reading_ = std::async(std::launch::async, [this, text = std::move(text), sequence] {
        std::shared_ptr<const fc::DecodedTable> table;
        try {
            table = std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(*text.bytes));
        } catch (const std::exception& e) {
            fc::DecodedTable failed;
            failed.problems.push_back({fc::ReadProblem::Kind::Error, 1, e.what()});
            table = std::make_shared<const fc::DecodedTable>(std::move(failed));
        }
        // Queued to the window's own thread, since widgets may not be touched from another.
        QMetaObject::invokeMethod(
            this, [this, table, text, sequence] { Read(table, text, sequence); }, Qt::QueuedConnection);
    });
}

// Takes a finished reading on the window's thread. Say reading 5 is under way when an edit is
// shown as 6: 5 arrives, is not above shown_, and is dropped, so the edit does not vanish from the
// sheet.
void PreviewWindow::Read(std::shared_ptr<const fc::DecodedTable> table, const Text& text, unsigned long long sequence)
{
    busy_ = false;
    // The thread has posted its result and is about to end; get() waits for that and leaves
    // reading_ empty for the next one.
    if (reading_.valid()) reading_.get();
    // A table read at once since (RefreshNow, an edit) is newer than this one.
    if (sequence > shown_) {
        shown_ = sequence;
        // The text as it stands: the editor works on it.
        model_.TakeTable(text.bytes, table, text.revision);
        ShowTable(std::move(table));
    }
    // RefreshNow and Apply both clear next_, so a text found here came after them and is read even
    // when the table above was dropped.
    if (next_) {
        Text next = std::move(*next_);
        next_.reset();
        StartReading(std::move(next));
    }
}

// Brings the window level with the document before it returns, without the reading thread, for
// callers that go on to use the table at once. A reading still under way is left to finish: its
// number is now too low to be shown, and Read clears busy_ when it arrives.
void PreviewWindow::RefreshNow()
{
    RefreshTimer->stop();
    next_.reset();
    const fc::TableDocument& document = model_.Document();
    std::shared_ptr<const fc::DecodedTable> table = document.Table();
    shown_ = ++sequence_;
    model_.TakeTable(document.SharedText(), table, document.Revision());
    ShowTable(std::move(table));
}

void PreviewWindow::FitPanes()
{
    panes_->Fit(!table_->glyphs.empty());
}

std::string PreviewWindow::SampleFor(const fc::DecodedTable& table)
{
    return fc::PreviewModel::SampleFor(table);
}

void PreviewWindow::ShowTable(std::shared_ptr<const fc::DecodedTable> table)
{
    // A null table is replaced by an empty one, so the rest of the window may use table_ without
    // asking.
    table_ = table ? std::move(table) : std::make_shared<const fc::DecodedTable>();
    ProblemList->clear();
    for (const fc::PreviewModel::Problem& problem : model_.Problems(*table_)) {
        auto* item = new QListWidgetItem(QString::fromStdString(problem.text), ProblemList);
        // The line number travels with the list entry, for GoToProblem.
        item->setData(Qt::UserRole, problem.line);
    }
    SummaryLabel->setText(QString::fromStdString(model_.SummaryText(*table_)));

    // Until the person types a sample of their own, the sample suits the table.
    if (!sampleTyped_) {
        // The sample comes as bytes in the document's code page and the box holds characters;
        // Sample turns them back for drawing.
        const QString sample = QString::fromStdString(fc::CodePageToUtf8(SampleFor(*table_), CodePage()));
        if (SampleText->text() != sample) {
            // Without the blocker textChanged would draw the display here and RedrawDisplay would
            // draw it again just below.
            const QSignalBlocker quiet(SampleText);
            SampleText->setText(sample);
        }
    }
    // The sheet and the display take the new table before FitPanes, which measures the sheet's
    // tile and the display's picture.
    Sheet->SetTable(table_);
    RedrawDisplay();
    FitPanes();
    ShowEditState();
}

std::string PreviewWindow::Sample() const
{
    // The sample is typed as characters; the table is indexed by their codes in the run's code page.
    return fc::Utf8ToCodePage(SampleText->text().toStdString(), CodePage());
}

void PreviewWindow::RedrawDisplay()
{
    const std::string text = Sample();
    DisplayView->setPixmap(QPixmap::fromImage(
        ToImage(fc::DrawText(*table_, text, Magnification->value(), DisplayWidth->value(), DisplayHeight->value()))));
    // What the display leaves out is said, not dropped without a word.
    const QString missing = QString::fromStdString(model_.MissingNote(*table_, SampleText->text().toStdString()));
    SampleNote->setText(missing);
    // An empty note takes no line.
    if (SampleNote->isVisibleTo(this) == missing.isEmpty()) SampleNote->setVisible(!missing.isEmpty());
}

void PreviewWindow::Magnify()
{
    // The model hears of the new magnification first, since ShowEditState asks it for the commands
    // and the hint at the end. The sheet comes before FitPanes, which makes room for a tile at the
    // new size.
    model_.SetMagnification(Magnification->value());
    QtSettingsStore().Set(kMagnificationKey, std::to_string(Magnification->value()));
    Sheet->SetMagnification(Magnification->value());
    RedrawDisplay();
    FitPanes();
    ShowEditState();
}

// ---- editing ----

bool PreviewWindow::Editing() const
{
    return model_.Editing();
}

// Called before each edit. Text typed within the last 100 ms, or still being read, is not yet in
// the editor's table, and an edit made from the old table would not fit it. The table may be
// replaced here, so callers look up glyphs and the cursor afterwards.
void PreviewWindow::InStep()
{
    if (!model_.InStep()) RefreshNow();
}

bool PreviewWindow::Apply(std::optional<fc::GlyphEdit> edit)
{
    // No edit at all, or one the model does not take, changes nothing on the sheet; the caller
    // hears false and the commands are shown afresh.
    if (!model_.Apply(std::move(edit))) {
        ShowEditState();
        return false;
    }
    // The editor holds the text just made and its table: shown at once, and
    // any reading still under way is of an older text.
    shown_ = ++sequence_;
    RefreshTimer->stop();
    next_.reset();
    // ShowTable ends in ShowEditState, so the commands are brought up to date on this path as
    // well.
    ShowTable(Editor().SharedTable());
    return true;
}

void PreviewWindow::ShowEditState()
{
    const fc::PreviewModel::Commands enabled = model_.Enabled();
    for (QAction* a : {ToggleAction, ShiftLeftAction, ShiftRightAction, ShiftUpAction, ShiftDownAction, ClearAction})
        a->setEnabled(enabled.pixels);
    WiderAction->setEnabled(enabled.widths);
    NarrowerAction->setEnabled(enabled.widths);
    CopyAction->setEnabled(enabled.copy);
    PasteAction->setEnabled(enabled.paste);
    UndoAction->setEnabled(enabled.undo);
    RedoAction->setEnabled(enabled.redo);
    SaveTableAction->setEnabled(enabled.saveTable);
    EditHint->setText(QString::fromStdString(model_.EditHint(*table_)));
    Sheet->viewport()->setCursor(enabled.pixels ? Qt::CrossCursor : Qt::ArrowCursor);
    const fc::GlyphEditor::Cursor& at = Editor().At();
    // With no glyphs there is nothing to mark, and -1 takes the mark off the sheet.
    Sheet->SetCursorMark(Editor().GlyphCount() > 0 ? at.glyph : -1, at.x, at.y);
    // A glyph under the pointer goes before the cursor's glyph.
    ShowGlyphBytes(pointerGlyph_ >= 0 ? pointerGlyph_ : at.glyph);
}

void PreviewWindow::ShowGlyphBytes(int glyph)
{
    GlyphBytes->setText(QString::fromStdString(model_.GlyphBytesText(*table_, glyph)));
}

void PreviewWindow::PlaceCursor(int glyph, int x, int y)
{
    model_.Editor().Place(glyph, x, y);
    // The position is read back from the editor, and that one is marked, not the one asked for.
    const fc::GlyphEditor::Cursor& at = model_.Editor().At();
    Sheet->SetCursorMark(model_.Editor().GlyphCount() > 0 ? at.glyph : -1, at.x, at.y);
    Sheet->ShowGlyph(at.glyph);
    if (pointerGlyph_ < 0) ShowGlyphBytes(at.glyph);
}

// The pattern of the edit commands: stop when the table cannot be edited, get in step with the
// text, read the cursor after that, let the editor work out the edit and hand it to Apply. False
// means that the text stays as it was.
bool PreviewWindow::Toggle()
{
    if (!Editing()) return false;
    InStep();
    const fc::GlyphEditor::Cursor at = model_.Editor().At();
    return Apply(model_.Editor().Toggle(at.glyph, at.x, at.y));
}

bool PreviewWindow::ChangeWidth(int delta)
{
    if (!Editing()) return false;
    InStep();
    return Apply(model_.Editor().ChangeWidth(model_.Editor().At().glyph, delta));
}

// Moves the glyph's pixels by whole steps, negative to the left and up: Shift Up calls this with
// (0, -1).
bool PreviewWindow::Shift(int dx, int dy)
{
    if (!Editing()) return false;
    InStep();
    return Apply(model_.Editor().Shift(model_.Editor().At().glyph, dx, dy));
}

bool PreviewWindow::ClearGlyph()
{
    if (!Editing()) return false;
    InStep();
    return Apply(model_.Editor().Clear(model_.Editor().At().glyph));
}

// Needs no Editing check and no Apply, because the text does not change. The commands are shown
// again since there may now be a glyph to paste.
void PreviewWindow::CopyGlyph()
{
    InStep();
    model_.Editor().Copy(model_.Editor().At().glyph);
    ShowEditState();
}

bool PreviewWindow::PasteGlyph()
{
    if (!Editing()) return false;
    InStep();
    return Apply(model_.Editor().Paste(model_.Editor().At().glyph));
}

void PreviewWindow::Undo()
{
    // Nothing is drawn from here: the document's event, marked as an undo or a redo, makes the
    // listener in FollowDocument read the text again at once.
    model_.Undo();
}

void PreviewWindow::Redo()
{
    model_.Redo();
}

void PreviewWindow::SheetPress(QMouseEvent* event)
{
    // Done for any button and before the first return: the edit keys work only while the sheet has
    // the focus.
    Sheet->setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    int k = Sheet->GlyphAt(point);
    if (k < 0) return;
    // The glyph clicked is the one the commands act on.
    if (Editing()) {
        InStep();
        // InStep may have put another table on the sheet, so the glyph is looked up again; if none
        // is left under the pointer, the press ends here.
        k = Sheet->GlyphAt(point);
        if (k < 0) return;
    }
    const QPoint pixel = Sheet->PixelAt(k, point);
    PlaceCursor(k, pixel.x(), pixel.y());
    // The cursor has moved already, so a press that starts no stroke still chooses the glyph.
    if (!Editing() || !model_.Editor().BeginStroke(k, pixel.x(), pixel.y())) return;
    ShowStroke();
}

void PreviewWindow::ShowStroke()
{
    // The stroke shows as it is painted; it becomes one edit when it ends.
    auto painted = std::make_shared<fc::DecodedTable>(*table_);
    // The pixels are changed in a copy; table_ stays as the document has it, so that SheetRelease
    // can go back to it.
    painted->glyphs[static_cast<std::size_t>(model_.Editor().StrokeGlyph())].pixels =
        model_.Editor().StrokePixels().pixels;
    Sheet->SetTable(std::move(painted));
}

void PreviewWindow::SheetMove(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int k = Sheet->GlyphAt(point);
    if (k != pointerGlyph_) {
        pointerGlyph_ = k;
        ShowGlyphBytes(k >= 0 ? k : model_.Editor().At().glyph);
    }
    if (!model_.Editor().Stroking() || !(event->buttons() & Qt::LeftButton)) return;
    // The stroke keeps to the glyph it began on, even when the pointer has moved over a
    // neighbour's tile.
    const int glyph = model_.Editor().StrokeGlyph();
    const QPoint pixel = Sheet->PixelAt(glyph, point);
    // A move that adds nothing to the stroke returns early and saves copying the whole table in
    // ShowStroke.
    if (!model_.Editor().StrokeTo(pixel.x(), pixel.y())) return;
    PlaceCursor(glyph, pixel.x(), pixel.y());
    ShowStroke();
}

void PreviewWindow::SheetRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !model_.Editor().Stroking()) return;
    // When the stroke makes no edit, the sheet still shows the painted copy and gets the real
    // table back. After an edit, Apply has already shown the new one.
    if (!Apply(model_.Editor().EndStroke())) Sheet->SetTable(table_);
}

bool PreviewWindow::SheetKey(QKeyEvent* event)
{
    // Arrows with Shift belong to the shift commands and must pass. The keypad modifier is let
    // through, since arrow keys can carry it without the person holding anything.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    if (model_.Editor().GlyphCount() == 0) return false;
    model_.Editor().Move(dx, dy, Sheet->Columns());
    const fc::GlyphEditor::Cursor& at = model_.Editor().At();
    PlaceCursor(at.glyph, at.x, at.y);
    // The pointer may rest on another glyph while the keys move the cursor. Forgetting it lets the
    // bytes line follow the cursor; the next mouse move over a glyph takes the line back.
    pointerGlyph_ = -1;
    ShowGlyphBytes(at.glyph);
    return true;
}

void PreviewWindow::GoToProblem(QListWidgetItem* item)
{
    if (item) data_.GoToLine(item->data(Qt::UserRole).toInt());
}

// Writes the picture of the text as it stands now, not of the table last shown. A table with
// problems throws before a picture is drawn or a file written.
void PreviewWindow::SavePictureTo(const std::string& path)
{
    RefreshNow();
    if (!table_->Valid())
        throw fc::Error("The table has problems (see the list); a picture is drawn only of a sound table");
    // Never over a file the table came from: its font, its glyphs' fonts,
    // its project, the include file it was opened from.
    fc::ReplaceFile(path,
                    fc::EncodePng(ShownPicture(*table_, Sample(), DisplayWidth->value(), DisplayHeight->value(),
                                               Magnification->value())),
                    data_.Inputs(true));
}

void PreviewWindow::SavePicture()
{
    RunHandler(dialogs_, this, [this] {
        RefreshNow();
        // A table without a name, or with one that is not a plain identifier, proposes
        // Preview.png, so no odd characters from the text get into the file name.
        const std::string name = table_->name.empty() || fc::IdentifierText(table_->name) != table_->name
                                     ? std::string("Preview")
                                     : table_->name;
        const QString proposed = QDir(lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_)
                                     .filePath(QString::fromStdString(name) + QStringLiteral(".png"));
        QString path = dialogs_.SaveFileName(this, QStringLiteral("Save Picture"), proposed,
                                             QStringLiteral("PNG pictures (*.png)"), QStringLiteral("png"));
        if (path.isEmpty()) return;
        // A name typed without an extension is a PNG picture.
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
        // Reads the text once more, after the dialog, so the picture does not depend on the table
        // read for the name above.
        SavePictureTo(FileNameToStd(path));
        // Reached only when the picture was written, as a failure throws past it: a folder where
        // saving failed is not proposed next time. Until a first picture is saved, the current
        // folder is proposed.
        lastFolder_ = QFileInfo(path).path();
        emit Saved(QStringLiteral("Picture saved to %1").arg(QDir::toNativeSeparators(path)));
    });
}
