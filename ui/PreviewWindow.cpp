/*
 * Shows the table text of the data window as a sheet of magnified glyphs and as a sample on a
 * simulated display, and lets the person edit the pixels. The text stays in the data window's
 * Memo: Refresh reads a snapshot of it on another thread, Read takes the result back on the
 * window's thread, and ShowTable puts it on screen. An edit goes the other way: editor_ turns it
 * into line changes, which Apply writes into the Memo. textVersion_ counts the changes to the
 * text, and tableVersion_ tells which of them the editor has seen. sequence_ numbers the readings,
 * so that an older one never covers a newer one. An editing command therefore calls InStep before
 * it asks editor_ for anything.
 */
#include "ui/PreviewWindow.h"

#include "core/Text.h"
#include "run/OutputFile.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"
#include "ui/DataWindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

// The picture's spacing between glyph boxes, and its margin when composed.
constexpr int kGap = 6;
constexpr int kMargin = 8;

// The area stretches the label to fill it, so the alignment is what keeps a small picture in the
// top left corner. The area takes ownership of the label.
QScrollArea* Scrolled(QLabel* view, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(view);
    area->setWidgetResizable(true);
    area->setBackgroundRole(QPalette::Base);
    return area;
}

// The range is set before the value: a new spin box goes from 0 to 99, and a starting width of 128
// would be cut to 99.
QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value, const char* suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setValue(value);
    box->setSuffix(QLatin1String(suffix));
    return box;
}

// The code is compared as well as the pixels, so a glyph that only got another code counts as
// changed and is drawn again.
bool SameGlyph(const fc::DecodedGlyph& a, const fc::DecodedGlyph& b)
{
    return a.code == b.code && a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// One hook for the whole program, made at its first use. While it is empty, SavePictureClick asks
// with the file dialog.
PreviewWindow::SaveFileHook& SaveHook()
{
    static PreviewWindow::SaveFileHook hook;
    return hook;
}

} // namespace

// Copies row by row, because QImage pads each row to a multiple of four bytes: a row 5 pixels wide
// holds 15 bytes of colour but takes 16. The copy relies on a pixel of the picture being three
// bytes, in the order red, green, blue.
QImage ToImage(const fc::Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                    static_cast<std::size_t>(picture.width) * 3);
    return image;
}

// Stacks three drawings: the glyph sheet at its automatic magnification, the sample at its real
// size, and the sample at the chosen magnification. With a sheet 100 high, a real sample 64 high
// and a big one 256 high, the big one starts at 100 + 64 + 6 = 170 and the picture is 170 + 256 +
// 8 = 434 high.
fc::Picture ShownPicture(const fc::DecodedTable& table, std::string_view sample, int frameWidth, int frameHeight,
                         int magnification)
{
    // As --preview composes its picture, with the person's sample and display.
    const fc::Picture sheet = fc::DrawGlyphSheet(table, fc::AutoMagnification(table));
    const fc::Picture real = fc::DrawText(table, sample, 1, frameWidth, frameHeight);
    const fc::Picture big = fc::DrawText(table, sample, magnification, frameWidth, frameHeight);
    fc::Picture picture(std::max(sheet.width, 2 * kMargin + big.width),
                        sheet.height + real.height + kGap + big.height + kMargin);
    picture.Paste(sheet, 0, 0);
    picture.Paste(real, kMargin, sheet.height);
    picture.Paste(big, kMargin, sheet.height + real.height + kGap);
    return picture;
}

// ---- GlyphSheet ----

GlyphSheet::GlyphSheet(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is down, and the line of bytes
    // could not follow the pointer.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt does not clear the viewport before painting, so paintEvent has to fill the whole exposed
    // area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // table_ is never null: it starts as an empty table and SetTable keeps it so. The other
    // methods use it without a check.
    table_ = std::make_shared<const fc::DecodedTable>();
}

// Takes a new table and keeps the tiles that still fit it. Tiles are matched by position, so a
// glyph put in at the front usually makes those after it be drawn again. The table's height has to
// match too, since it sets the height of every tile.
void GlyphSheet::SetTable(std::shared_ptr<const fc::DecodedTable> table)
{
    if (!table) table = std::make_shared<const fc::DecodedTable>();
    // A glyph that did not change keeps its tile: an edit redraws its own glyph only.
    std::vector<QImage> kept(table->glyphs.size());
    for (std::size_t k = 0; k < kept.size() && k < tiles_.size() && k < table_->glyphs.size(); ++k)
        if (table->height == table_->height && SameGlyph(table->glyphs[k], table_->glyphs[k]))
            kept[k] = std::move(tiles_[k]);
    // The old table and tiles are replaced only after the comparison above, which needs both.
    // tiles_ must have one entry per glyph before Relayout runs, because Relayout asks for a tile.
    table_ = std::move(table);
    tiles_ = std::move(kept);
    drawn_ = 0;
    Relayout();
    viewport()->update();
}

// Values outside 1 to 8 are brought to the nearer end: 0 becomes 1 and 12 becomes 8. A changed
// scale makes every tile useless, so all are dropped before Relayout measures one at the new
// scale. The same value again changes nothing and keeps the tiles.
void GlyphSheet::SetMagnification(int magnification)
{
    magnification = std::clamp(magnification, 1, 8);
    if (magnification == magnification_) return;
    magnification_ = magnification;
    tiles_.assign(table_->glyphs.size(), QImage());
    drawn_ = 0;
    Relayout();
    viewport()->update();
}

// Draws a glyph's tile the first time it is asked for; a null image marks one not drawn yet.
// Drawing also measures margin_ and boxTop_, which the layout and the pixel positions depend on.
// The reference points into tiles_ and holds only until SetTable or SetMagnification replaces
// them.
const QImage& GlyphSheet::Tile(int k)
{
    QImage& tile = tiles_[static_cast<std::size_t>(k)];
    if (!tile.isNull()) return tile;
    // The picture's own drawing of the one glyph, without its margin.
    fc::DecodedTable one;
    one.height = table_->height;
    one.glyphs.push_back(table_->glyphs[static_cast<std::size_t>(k)]);
    const fc::Picture picture = fc::DrawGlyphSheet(one, magnification_);
    // The first column with anything drawn in it (the box's left edge) is where the margin ends.
    const auto blank = [&](int x) {
        for (int y = 0; y < picture.height; ++y)
            if (picture.At(x, y) != fc::kPaper) return false;
        return true;
    };
    // The search stops at half the width, so a picture with nothing drawn in it cannot lead it
    // past the right edge.
    int margin = 0;
    while (margin < picture.width / 2 && blank(margin)) ++margin;
    margin_ = margin;
    // The box's top edge: the first row of its edge's colour in that column.
    for (int y = margin; y < picture.height; ++y)
        if (picture.At(margin, y) == fc::kBoxEdge) {
            // Kept relative to the tile, which is cut at the margin: with a margin of 8 and the
            // edge found in row 20, the box starts 12 rows down in the tile.
            boxTop_ = y - margin;
            break;
        }
    tile = ToImage(picture).copy(margin, margin, picture.width - 2 * margin, picture.height - 2 * margin);
    ++drawn_;
    return tile;
}

// Works out the tile size, the number of columns and the scroll range. It has to run after any
// change of table, magnification or viewport size. An empty table gets one column, so that nothing
// divides by zero.
void GlyphSheet::Relayout()
{
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0) {
        tile_ = QSize();
        columns_ = 1;
    } else {
        // Every tile is as high as the next, and none wider than the widest glyph's.
        int widest = 0;
        for (int k = 1; k < n; ++k)
            if (table_->glyphs[static_cast<std::size_t>(k)].width > table_->glyphs[static_cast<std::size_t>(widest)].width)
                widest = k;
        // This comes before margin_ is read below, because drawing the tile is what measures the
        // margin.
        tile_ = Tile(widest).size();
        // One gap is added because a row of tiles has one gap fewer than tiles. With a viewport
        // 300 wide, a margin of 8 and tiles 40 wide, room is 300 - 16 + 6 = 290, and 290 / 46
        // gives 6 columns. A viewport narrower than one tile still gets one column.
        const int room = viewport()->width() - 2 * margin_ + kGap;
        columns_ = std::clamp(room / (tile_.width() + kGap), 1, n);
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, SheetHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
    // A step is a quarter of a row, so with tiles 50 high one step moves 56 / 4 = 14 pixels.
    bar->setSingleStep(std::max(1, (tile_.height() + kGap) / 4));
}

// The tile's corner in the coordinates of the whole sheet; callers subtract Top() to get a place
// in the viewport. With 6 columns, a margin of 8 and tiles of 40 x 50, glyph 8 is in column 2 of
// row 1, at x = 8 + 2 * 46 = 100 and y = 8 + 56 = 64.
QPoint GlyphSheet::TileAt(int k) const
{
    return {margin_ + (k % columns_) * (tile_.width() + kGap), margin_ + (k / columns_) * (tile_.height() + kGap)};
}

int GlyphSheet::SheetHeight() const
{
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0) return 0;
    // Rounds up, so a last row that is not full counts: 14 glyphs in 6 columns give 19 / 6 = 3
    // rows. Below, the gap after the last row is taken off again.
    const int rows = (n + columns_ - 1) / columns_;
    return 2 * margin_ + rows * (tile_.height() + kGap) - kGap;
}

// The number of columns follows from the viewport's width, so a new size needs a new layout.
void GlyphSheet::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

int GlyphSheet::Top() const
{
    return verticalScrollBar()->value();
}

// The glyph whose tile lies under a viewport point, or -1 for the margin, the gaps and the free
// places after the last glyph.
int GlyphSheet::GlyphAt(QPoint point) const
{
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0 || tile_.isEmpty()) return -1;
    const QPoint at = point + QPoint(0, Top()) - QPoint(margin_, margin_);
    // Tested before the divisions, because these round towards zero: a point 3 pixels left of the
    // first tile would otherwise land in column 0.
    if (at.x() < 0 || at.y() < 0) return -1;
    const int column = at.x() / (tile_.width() + kGap);
    const int row = at.y() / (tile_.height() + kGap);
    // The remainder tells the tile from the gap after it: with tiles 40 wide, remainders 0 to 39
    // are in the tile and 40 to 45 in the gap.
    if (column >= columns_ || at.x() % (tile_.width() + kGap) >= tile_.width() ||
        at.y() % (tile_.height() + kGap) >= tile_.height())
        return -1;
    const int k = row * columns_ + column;
    return k < n ? k : -1;
}

// The pixel of glyph k under a viewport point, past the box's one-pixel edge. The result is not
// held to the glyph: it may be negative or beyond the width, as when a stroke is dragged out of
// the box.
QPoint GlyphSheet::PixelAt(int k, QPoint point) const
{
    const QPoint at = point + QPoint(0, Top()) - TileAt(k) - QPoint(1, boxTop_ + 1);
    // Rounds down for negative values too. At 4x, -1 and -4 both give -1 and -5 gives -2; a plain
    // division would turn -1 into 0 and count a point on the box's edge as the first column.
    const auto down = [m = magnification_](int v) { return v >= 0 ? v / m : -((-v + m - 1) / m); };
    return {down(at.x()), down(at.y())};
}

// The way back from PixelAt: the square of viewport pixels that shows one glyph pixel. The two
// must use the same offsets, or the cursor's frame and the clicks would disagree.
QRect GlyphSheet::PixelRect(int k, int x, int y) const
{
    const QPoint corner = TileAt(k) + QPoint(1 + x * magnification_, boxTop_ + 1 + y * magnification_);
    return QRect(corner - QPoint(0, Top()), QSize(magnification_, magnification_));
}

// Scrolls only as far as needed, and not at all when the tile is in view. The margin added may ask
// for a value outside the range, which the scroll bar limits itself.
void GlyphSheet::ShowGlyph(int k)
{
    if (k < 0 || k >= static_cast<int>(table_->glyphs.size())) return;
    const int top = TileAt(k).y();
    const int bottom = top + tile_.height();
    QScrollBar* bar = verticalScrollBar();
    if (top < bar->value()) bar->setValue(top - margin_);
    else if (bottom > bar->value() + viewport()->height()) bar->setValue(bottom + margin_ - viewport()->height());
}

// A glyph of -1 hides the cursor. The values are stored as they come; paintEvent leaves the cursor
// out when the glyph is not in the table.
void GlyphSheet::SetCursorMark(int glyph, int x, int y)
{
    if (glyph == cursorGlyph_ && x == cursorX_ && y == cursorY_) return;
    cursorGlyph_ = glyph;
    cursorX_ = x;
    cursorY_ = y;
    viewport()->update();
}

// The sheet knows nothing of editing: it hands its mouse and key events to the functions its owner
// has set, and leaves them to the base class where none is set.
void GlyphSheet::mousePressEvent(QMouseEvent* event)
{
    if (MousePressed) MousePressed(event);
    else QAbstractScrollArea::mousePressEvent(event);
}

void GlyphSheet::mouseMoveEvent(QMouseEvent* event)
{
    if (MouseMoved) MouseMoved(event);
    else QAbstractScrollArea::mouseMoveEvent(event);
}

void GlyphSheet::mouseReleaseEvent(QMouseEvent* event)
{
    if (MouseReleased) MouseReleased(event);
    else QAbstractScrollArea::mouseReleaseEvent(event);
}

void GlyphSheet::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (PointerLeft) PointerLeft();
}

void GlyphSheet::keyPressEvent(QKeyEvent* event)
{
    // A key the owner does not take goes on to the base class, which scrolls with the arrow and
    // page keys.
    if (KeyPressed && KeyPressed(event)) return;
    QAbstractScrollArea::keyPressEvent(event);
}

// The cursor's colour depends on the focus, so gaining or losing it needs a repaint.
void GlyphSheet::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void GlyphSheet::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Paints only the rows of tiles the exposed area touches, so a long table costs the drawing of the
// glyphs that are seen. The cursor comes last, to lie on top of the tiles.
void GlyphSheet::paintEvent(QPaintEvent* event)
{
    QPainter canvas(viewport());
    const QColor paper(fc::kPaper.r, fc::kPaper.g, fc::kPaper.b);
    canvas.fillRect(event->rect(), paper);
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0) return;
    const int top = verticalScrollBar()->value();
    const int pitch = tile_.height() + kGap;
    const QRect dirty = event->rect().translated(0, top);
    // The exposed area, moved into sheet coordinates, gives the first and last row. With a pitch
    // of 56 and a margin of 8, an area from 100 to 200 gives 92 / 56 = 1 and 192 / 56 = 3, so rows
    // 1 to 3 are painted.
    const int r0 = std::max(0, (dirty.top() - margin_) / pitch);
    const int r1 = std::max(0, (dirty.bottom() - margin_) / pitch);
    for (int r = r0; r <= r1; ++r)
        for (int c = 0; c < columns_; ++c) {
            const int k = r * columns_ + c;
            if (k >= n) break;
            canvas.drawImage(TileAt(k) - QPoint(0, top), Tile(k));
        }
    // The cursor: a frame around its pixel, in the highlight colour while
    // the sheet has the keys, and around its glyph's box a thin one.
    if (cursorGlyph_ >= 0 && cursorGlyph_ < n) {
        const fc::DecodedGlyph& g = table_->glyphs[static_cast<std::size_t>(cursorGlyph_)];
        const QColor colour = hasFocus() ? palette().color(QPalette::Highlight) : QColor(0x80, 0x80, 0x80);
        // The 6 extra pixels are the box's own edge, one on each side, and a distance of two
        // around it. A glyph 5 pixels wide at 4x gets a frame 26 wide that starts 2 pixels left of
        // its tile.
        const QRect box(TileAt(cursorGlyph_) + QPoint(-2, boxTop_ - 2) - QPoint(0, top),
                        QSize(std::max(0, g.width) * magnification_ + 6, table_->height * magnification_ + 6));
        canvas.setPen(QPen(colour, 1));
        canvas.drawRect(box.adjusted(0, 0, -1, -1));
        // A glyph without columns, or a table without rows, has no pixel to frame; only the frame
        // around its box is drawn.
        if (g.width > 0 && table_->height > 0) {
            canvas.setPen(QPen(colour, 2));
            canvas.drawRect(PixelRect(cursorGlyph_, cursorX_, cursorY_).adjusted(-1, -1, 0, 0));
        }
    }
}

// ---- PreviewWindow ----

PreviewWindow::PreviewWindow(DataWindow* data, QWidget* parent)
    : QWidget(parent, Qt::Window), data_(data), table_(std::make_shared<const fc::DecodedTable>())
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    // An open preview does not keep the program running once the last window that counts for
    // quitting has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(900, 760);

    SummaryLabel = new QLabel(this);
    SummaryLabel->setObjectName(QStringLiteral("SummaryLabel"));
    SummaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Magnification = Spin(this, "Magnification", 1, fc::kMaxMagnification, 4, "x");
    DisplayWidth = Spin(this, "DisplayWidth", 1, fc::kMaxDisplayFrame, 128, " px");
    DisplayHeight = Spin(this, "DisplayHeight", 1, fc::kMaxDisplayFrame, 64, " px");
    // The sample is passed with its length, since a string view need not end in a zero byte.
    SampleText = new QLineEdit(QString::fromLatin1(fc::kSampleText.data(), static_cast<int>(fc::kSampleText.size())), this);
    SampleText->setObjectName(QStringLiteral("SampleText"));
    SampleNote = new QLabel(this);
    SampleNote->setObjectName(QStringLiteral("SampleNote"));
    QPalette warning = SampleNote->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x00));
    SampleNote->setPalette(warning);
    SavePictureButton = new QPushButton(QStringLiteral("&Save Picture..."), this);
    SavePictureButton->setObjectName(QStringLiteral("SavePictureButton"));

    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QLatin1String(text), this);
        // The buddy is the field that gets the focus when the label's underlined letter is pressed
        // with Alt.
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

    Sheet = new GlyphSheet(this);
    Sheet->setObjectName(QStringLiteral("Sheet"));
    // The spin box is connected further down, so its starting value has to be handed to the sheet
    // here.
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

    // The edit commands: keys while the sheet has them (Ctrl+Z in the
    // sample text undoes typing there), buttons and the sheet's menu.
    auto command = [this](const char* name, const char* caption, std::initializer_list<QKeySequence> keys,
                          auto&& handler) {
        auto* a = new QAction(QLatin1String(caption), this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(QList<QKeySequence>(keys));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The shortcut context asks whether a widget the action was added to, or a child of it,
        // has the focus. Adding the action to the sheet is what makes its keys work there.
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
    ShiftLeftAction = command("ShiftLeftAction", "Shift &Left", {QKeySequence(Qt::SHIFT | Qt::Key_Left)},
                              [this] { Shift(-1, 0); });
    ShiftRightAction = command("ShiftRightAction", "Shift Ri&ght", {QKeySequence(Qt::SHIFT | Qt::Key_Right)},
                               [this] { Shift(1, 0); });
    ShiftUpAction = command("ShiftUpAction", "Shift U&p", {QKeySequence(Qt::SHIFT | Qt::Key_Up)},
                            [this] { Shift(0, -1); });
    ShiftDownAction = command("ShiftDownAction", "Shift &Down", {QKeySequence(Qt::SHIFT | Qt::Key_Down)},
                              [this] { Shift(0, 1); });
    ClearAction = command("ClearAction", "&Clear", {QKeySequence(Qt::Key_Delete)}, [this] { ClearGlyph(); });
    CopyAction = command("CopyAction", "C&opy Glyph", {QKeySequence(Qt::CTRL | Qt::Key_C)}, [this] { CopyGlyph(); });
    PasteAction = command("PasteAction", "P&aste Glyph", {QKeySequence(Qt::CTRL | Qt::Key_V)}, [this] { PasteGlyph(); });
    // Save As from here too: the edited text is the data window's.
    SaveTableAction = new QAction(QStringLiteral("Save Table &As..."), this);
    SaveTableAction->setObjectName(QStringLiteral("SaveTableAction"));
    SaveTableAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Unlike the editing keys, this one works wherever the focus is in the window, in the sample
    // text too.
    SaveTableAction->setShortcutContext(Qt::WindowShortcut);
    addAction(SaveTableAction);
    connect(SaveTableAction, &QAction::triggered, this, [this] {
        if (data_) data_->SaveAs(this);
    });

    // A tool bar: where the window is narrow, what does not fit is behind its ">>" button.
    auto* edits = new QToolBar(this);
    edits->setObjectName(QStringLiteral("EditBar"));
    edits->setIconSize(QSize(1, 1));
    edits->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto button = [&](QAction* action, const QString& text) {
        edits->addAction(action);
        auto* b = qobject_cast<QToolButton*>(edits->widgetForAction(action));
        if (!b) return;
        b->setText(text);
        b->setToolTip(action->text().remove(QLatin1Char('&')) + QStringLiteral(" (") +
                      action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        // The keys are the keyboard's way; the buttons never take the focus from the sheet.
        b->setFocusPolicy(Qt::NoFocus);
    };
    button(UndoAction, QStringLiteral("Undo"));
    button(RedoAction, QStringLiteral("Redo"));
    edits->addSeparator();
    button(WiderAction, QStringLiteral("Wider"));
    button(NarrowerAction, QStringLiteral("Narrower"));
    edits->addSeparator();
    button(ShiftLeftAction, QStringLiteral("Shift Left"));
    button(ShiftRightAction, QStringLiteral("Right"));
    button(ShiftUpAction, QStringLiteral("Up"));
    button(ShiftDownAction, QStringLiteral("Down"));
    edits->addSeparator();
    button(ClearAction, QStringLiteral("Clear"));
    button(CopyAction, QStringLiteral("Copy"));
    button(PasteAction, QStringLiteral("Paste"));
    edits->addSeparator();
    button(SaveTableAction, QStringLiteral("Save Table As..."));
    // The hint and the bytes never widen the window: they are cut first.
    for (QLabel* line : {EditHint, GlyphBytes}) line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    SheetMenu = new QMenu(this);
    SheetMenu->setObjectName(QStringLiteral("SheetMenu"));
    for (QAction* a : {UndoAction, RedoAction}) SheetMenu->addAction(a);
    SheetMenu->addSeparator();
    for (QAction* a : {WiderAction, NarrowerAction, ShiftLeftAction, ShiftRightAction, ShiftUpAction, ShiftDownAction})
        SheetMenu->addAction(a);
    SheetMenu->addSeparator();
    for (QAction* a : {ClearAction, CopyAction, PasteAction}) SheetMenu->addAction(a);
    Sheet->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Sheet, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu's commands act on the glyph clicked.
        const QPoint point = Sheet->viewport()->mapFrom(Sheet, at);
        const int k = Sheet->GlyphAt(point);
        // A click beside the tiles leaves the cursor where it was. The menu opens all the same,
        // and its commands act on the cursor's glyph.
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
        // -1 means that the pointer is on no glyph; the line of bytes then goes back to the
        // cursor's glyph.
        pointerGlyph_ = -1;
        ShowGlyphBytes(editor_.At().glyph);
    };
    Sheet->KeyPressed = [this](QKeyEvent* e) { return SheetKey(e); };
    if (data_) {
        // Undo and redo are the Memo's own, covering typed text and pixel edits in one history, so
        // its signals switch the two actions.
        connect(data_->Memo, &QPlainTextEdit::undoAvailable, UndoAction, &QAction::setEnabled);
        connect(data_->Memo, &QPlainTextEdit::redoAvailable, RedoAction, &QAction::setEnabled);
    }
    UndoAction->setEnabled(false);
    RedoAction->setEnabled(false);

    auto* sheetPane = new QWidget(this);
    auto* sheetLayout = new QVBoxLayout(sheetPane);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(edits);
    sheetLayout->addWidget(EditHint);
    sheetLayout->addWidget(Sheet, 1);
    sheetLayout->addWidget(GlyphBytes);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(sheetPane);
    splitter->addWidget(Scrolled(DisplayView, splitter));
    splitter->addWidget(ProblemList);
    // The sheet gets most of the room, the display frame (128 x 64 at 4x) the
    // next, the problems a strip: most tables have none.
    splitter->setSizes({360, 230, 90});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(SummaryLabel);
    layout->addWidget(splitter, 1);
    layout->addLayout(sample);
    layout->addWidget(SampleNote);

    // Typing in the data window reads the text once the burst of changes is over.
    RefreshTimer = new QTimer(this);
    RefreshTimer->setSingleShot(true);
    RefreshTimer->setInterval(100);
    connect(RefreshTimer, &QTimer::timeout, this, &PreviewWindow::Refresh);
    if (data_)
        connect(data_->Memo, &QPlainTextEdit::textChanged, this, [this] {
            // Every change counts; an edit made here is shown already.
            ++textVersion_;
            // Starting a running timer sets it back to the full interval: changes at 0, 60 and 120
            // ms give one reading at 220 ms. A hidden window only counts the change, and showEvent
            // reads the text later. While writing_ is set, Apply shows the result itself.
            if (isVisible() && !writing_) RefreshTimer->start();
        });

    connect(Magnification, &QSpinBox::valueChanged, this, &PreviewWindow::MagnificationChange);
    ShowEditState();
    for (QSpinBox* box : {DisplayWidth, DisplayHeight})
        connect(box, &QSpinBox::valueChanged, this, &PreviewWindow::RedrawDisplay);
    // textEdited comes only from the person's own editing, not from setText, so the samples
    // ShowTable puts in do not count as typed.
    connect(SampleText, &QLineEdit::textEdited, this, [this] { sampleTyped_ = true; });
    connect(SampleText, &QLineEdit::textChanged, this, &PreviewWindow::RedrawDisplay);
    connect(ProblemList, &QListWidget::itemActivated, this, &PreviewWindow::ProblemListActivated);
    connect(SavePictureButton, &QPushButton::clicked, this, &PreviewWindow::SavePictureClick);
}

// The wait keeps the window alive for as long as the thread uses it. A Read still in the event
// queue after that is dropped by Qt together with its receiver.
PreviewWindow::~PreviewWindow()
{
    // The reading thread posts its table to this window: it ends first.
    if (reading_.valid()) reading_.wait();
}

void PreviewWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the window then keeps the place the person gave it.
    if (!event->spontaneous()) FitWindowToScreen(this);
    Refresh();
}

int PreviewWindow::CodePage() const
{
    return data_ ? data_->Memo->CodePage() : fc::kDefaultCodePage;
}

// A reading counts as pending in each of its stages: waiting for the timer, running, or queued
// behind another one. busy_ falls only in Read, so a table that is finished but not yet delivered
// counts too.
bool PreviewWindow::Pending() const
{
    return RefreshTimer->isActive() || busy_ || next_.has_value();
}

// Only one reading runs at a time. While it does, next_ keeps the latest snapshot alone: three
// calls during one reading lead to a single further one, of the last text. nextVersion_ is set
// with the snapshot, so that the version always belongs to that text.
void PreviewWindow::Refresh()
{
    RefreshTimer->stop();
    TableTextBox::Snapshot text = data_ ? data_->Memo->Snap() : TableTextBox::Snapshot{};
    if (busy_) {
        next_ = std::move(text);
        nextVersion_ = textVersion_;
        return;
    }
    nextVersion_ = textVersion_;
    StartReading(std::move(text));
}

// Expects nextVersion_ to belong to the text it is given, and no other reading to be running. The
// numbers are copied into the task, because the members may move on while it works.
void PreviewWindow::StartReading(TableTextBox::Snapshot text)
{
    busy_ = true;
    const unsigned long long sequence = ++sequence_;
    const unsigned long long version = nextVersion_;
    reading_ = std::async(std::launch::async, [this, text = std::move(text), sequence, version] {
        std::shared_ptr<const fc::DecodedTable> table;
        auto bytes = std::make_shared<std::string>();
        try {
            *bytes = TableTextBox::TextOf(text);
            table = std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(*bytes));
        } catch (const std::exception& e) {
            fc::DecodedTable failed;
            failed.problems.push_back({fc::ReadProblem::Kind::Error, 1, e.what()});
            table = std::make_shared<const fc::DecodedTable>(std::move(failed));
        }
        std::shared_ptr<const std::string> read = std::move(bytes);
        // Queued, so that Read runs on the window's thread, where the widgets and editor_ may be
        // touched.
        QMetaObject::invokeMethod(
            this, [this, table, read, sequence, version] { Read(table, read, sequence, version); },
            Qt::QueuedConnection);
    });
}

// Two separate tests: the sequence decides whether the table is shown, the version whether the
// editor may work on it. If the text went from version 12 to 13 during the reading, the table of
// 12 is shown, but the editor keeps its old document until a later reading or InStep.
void PreviewWindow::Read(std::shared_ptr<const fc::DecodedTable> table, std::shared_ptr<const std::string> text,
                        unsigned long long sequence, unsigned long long version)
{
    busy_ = false;
    // The call was posted from inside the task, which may still be returning. get waits for its
    // end and leaves the future free for the next reading.
    if (reading_.valid()) reading_.get();
    // A table read at once since (RefreshNow, an edit) is newer than this one.
    if (sequence > shown_) {
        shown_ = sequence;
        // The text as it stands: the editor works on it.
        if (version == textVersion_) {
            // The editor gets its document before ShowTable, which ends by showing the editor's
            // state and cursor.
            editor_.SetDocument(std::move(text), table, SameDocument());
            tableVersion_ = version;
        }
        ShowTable(std::move(table));
    }
    if (next_) {
        TableTextBox::Snapshot next = std::move(*next_);
        // Emptied before the next reading starts, so that a waiting snapshot is read once.
        next_.reset();
        StartReading(std::move(next));
    }
}

// Asking also remembers the generation: a second call for the same text would answer true whatever
// the first one said. It is therefore called once for each SetDocument.
bool PreviewWindow::SameDocument()
{
    const unsigned long long generation = data_ ? data_->Memo->Generation() : 0;
    const bool same = generation == documentGeneration_;
    documentGeneration_ = generation;
    return same;
}

// Reads the text at once on the window's thread, for callers that cannot wait. An exception from
// the reader goes to the caller.
void PreviewWindow::RefreshNow()
{
    RefreshTimer->stop();
    next_.reset();
    auto text = std::make_shared<const std::string>(data_ ? data_->Memo->Text() : std::string());
    auto table = std::make_shared<const fc::DecodedTable>(fc::ReadIncludeFile(*text));
    // Taking a new number makes any reading under way an old one: if number 7 is running, this one
    // is 8, and Read passes over the table of 7 when it arrives.
    shown_ = ++sequence_;
    editor_.SetDocument(std::move(text), table, SameDocument());
    tableVersion_ = textVersion_;
    ShowTable(std::move(table));
}

// Picks a sample the table can show, as bytes in the table's code page. The usual sentence stays
// when the table has at least half of its characters, spaces left out and repeated letters counted
// each time.
std::string PreviewWindow::SampleFor(const fc::DecodedTable& table)
{
    const std::string_view usual = fc::kSampleText;
    int found = 0, letters = 0;
    for (const char c : usual) {
        if (c == ' ') continue;
        ++letters;
        found += table.Find(static_cast<unsigned char>(c)) >= 0 ? 1 : 0;
    }
    // Doubling avoids the rounding of a division: of 7 letters, 4 found are enough (8 >= 7) and 3
    // are not (6 < 7).
    if (table.glyphs.empty() || 2 * found >= letters) return std::string(usual);
    // Few of the sentence's characters: the table's own, in code order.
    std::vector<int> codes;
    for (const fc::DecodedGlyph& glyph : table.glyphs)
        if (glyph.code > 32 && glyph.code < 256) codes.push_back(glyph.code);
    std::sort(codes.begin(), codes.end());
    // unique removes only neighbours that are equal, so the codes have to be sorted first.
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    std::string sample;
    for (const int code : codes) {
        if (sample.size() >= 96) break;
        sample += static_cast<char>(code);
    }
    // A table with no code from 33 to 255 gives nothing to show, and the usual sentence stands in.
    return sample.empty() ? std::string(usual) : sample;
}

// Shows a table everywhere in the window; null counts as an empty one. It does not touch the
// editor's document, so a caller with a newer one sets it first.
void PreviewWindow::ShowTable(std::shared_ptr<const fc::DecodedTable> table)
{
    table_ = table ? std::move(table) : std::make_shared<const fc::DecodedTable>();
    int errors = 0;
    ProblemList->clear();
    for (const auto& p : table_->problems) {
        const bool warning = p.kind == fc::ReadProblem::Kind::Warning;
        errors += warning ? 0 : 1;
        auto* item = new QListWidgetItem(QStringLiteral("Line %1: %2%3")
                                             .arg(p.line)
                                             .arg(warning ? QStringLiteral("warning: ") : QString())
                                             .arg(QString::fromStdString(fc::CodePageToUtf8(p.message, CodePage()))),
                                         ProblemList);
        item->setData(Qt::UserRole, p.line);
    }
    // The reader keeps the first problems by line; the rest are a count.
    if (table_->moreProblems > 0) {
        auto* more = new QListWidgetItem(QStringLiteral("... and %1 more").arg(table_->moreProblems), ProblemList);
        more->setData(Qt::UserRole, table_->problems.empty() ? 1 : table_->problems.back().line);
        // Listed warnings are left out of the number, the unlisted problems are added: two errors,
        // one warning and 5 more make "7 problems".
        errors += static_cast<int>(table_->moreProblems);
    }
    QString summary = QString::fromStdString(fc::Summary(*table_));
    if (errors > 0) summary += QStringLiteral(" - %1 problem%2, double-click one to see its line").arg(errors).arg(errors == 1 ? "" : "s");
    SummaryLabel->setText(summary);

    // Until the person types a sample of their own, the sample suits the table.
    if (!sampleTyped_) {
        const QString sample = QString::fromStdString(fc::CodePageToUtf8(SampleFor(*table_), CodePage()));
        if (SampleText->text() != sample) {
            // The text box's signal would redraw the display here, while the sheet still shows the
            // old table; RedrawDisplay follows below for both. Setting the text only when it
            // differs leaves the typing position alone.
            const QSignalBlocker quiet(SampleText);
            SampleText->setText(sample);
        }
    }
    Sheet->SetTable(table_);
    RedrawDisplay();
    ShowEditState();
}

std::string PreviewWindow::Sample() const
{
    // The sample is typed as characters; the table is indexed by their codes in the run's code page.
    return fc::Utf8ToCodePage(SampleText->text().toStdString(), CodePage());
}

// Draws the sample on the display and lists the characters the table lacks, each once and in the
// order typed.
void PreviewWindow::RedrawDisplay()
{
    const std::string text = Sample();
    DisplayView->setPixmap(QPixmap::fromImage(ToImage(
        fc::DrawText(*table_, text, Magnification->value(), DisplayWidth->value(), DisplayHeight->value()))));
    // What the display leaves out is said, not dropped without a word.
    QString missing;
    int listed = 0;
    std::string seen;
    const QString characters = SampleText->text();
    for (const QChar c : characters) {
        const std::string code = fc::Utf8ToCodePage(QString(c).toStdString(), CodePage());
        // Only characters that are a single byte in the code page are looked up, and seen keeps a
        // repeated one from being listed twice.
        if (code.size() != 1 || seen.find(code[0]) != std::string::npos) continue;
        seen += code[0];
        if (table_->Find(static_cast<unsigned char>(code[0])) >= 0) continue;
        // The first 24 missing characters are named; the 25th puts in the dots and ends the
        // search.
        if (++listed > 24) {
            missing += QStringLiteral(" ...");
            break;
        }
        missing += QLatin1Char(' ') + (c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c));
    }
    // With an empty table every character would be missing, so the note stays blank.
    SampleNote->setText(missing.isEmpty() || table_->glyphs.empty()
                            ? QString()
                            : QStringLiteral("Not in the table, left out of the display:") + missing);
}

// The magnification also decides whether pixels can be edited, so the commands and the hint are
// brought up to date with it.
void PreviewWindow::MagnificationChange()
{
    Sheet->SetMagnification(Magnification->value());
    RedrawDisplay();
    ShowEditState();
}

// ---- editing ----

bool PreviewWindow::Editing() const
{
    return editor_.Editable() && Magnification->value() >= kEditMagnification;
}

// An edit is a set of line changes to the text the editor holds. If the Memo has been typed in
// since, those lines may have moved, so the text is read again before the edit is made.
void PreviewWindow::InStep()
{
    if (tableVersion_ != textVersion_) RefreshNow();
}

// Writes an edit into the Memo and shows its result without reading the text again. No edit means
// that the editor had nothing to change: the text stays as it is, and the answer is false.
bool PreviewWindow::Apply(std::optional<fc::ui::GlyphEdit> edit)
{
    if (!edit || !data_) {
        ShowEditState();
        return false;
    }
    // While this is set, the Memo's change signal still raises textVersion_ but does not start the
    // timer.
    writing_ = true;
    data_->Memo->ReplaceLines(edit->changes);
    writing_ = false;
    // The editor holds the text just made and its table: shown at once, and
    // any reading still under way is of an older text.
    tableVersion_ = textVersion_;
    shown_ = ++sequence_;
    RefreshTimer->stop();
    next_.reset();
    ShowTable(editor_.SharedTable());
    return true;
}

// Brings the commands, the hint, the mouse pointer, the cursor and the line of bytes into line
// with the editor. It has to run after anything that changes the table, the magnification or the
// copied glyph.
void PreviewWindow::ShowEditState()
{
    const bool editing = Editing();
    const bool glyphs = editor_.GlyphCount() > 0;
    for (QAction* a : {ToggleAction, ShiftLeftAction, ShiftRightAction, ShiftUpAction, ShiftDownAction, ClearAction})
        a->setEnabled(editing);
    WiderAction->setEnabled(editing && editor_.WidthsChange());
    NarrowerAction->setEnabled(editing && editor_.WidthsChange());
    // Copying changes nothing in the table, so a glyph is all it needs; it works where the table
    // is view only.
    CopyAction->setEnabled(glyphs);
    PasteAction->setEnabled(editing && editor_.HasCopy());
    SaveTableAction->setEnabled(data_ && data_->Memo->HasText());
    QString hint;
    // The first case that fits wins: an empty table gets no hint, a table the editor refuses gets
    // the reason, and only then does a low magnification count.
    if (!glyphs && table_->glyphs.empty())
        hint = QString();
    else if (!editor_.Editable())
        hint = QStringLiteral("View only: ") + QString::fromStdString(editor_.Refusal());
    else if (Magnification->value() < kEditMagnification)
        hint = QStringLiteral("View only below %1x: magnify to edit the pixels").arg(kEditMagnification);
    else
        hint = QStringLiteral("Click a pixel to toggle it, drag to paint; arrow keys move, Space toggles");
    EditHint->setText(hint);
    Sheet->viewport()->setCursor(editing ? Qt::CrossCursor : Qt::ArrowCursor);
    const fc::ui::GlyphEditor::Cursor& at = editor_.At();
    Sheet->SetCursorMark(glyphs ? at.glyph : -1, at.x, at.y);
    // A glyph under the pointer goes before the cursor's.
    ShowGlyphBytes(pointerGlyph_ >= 0 ? pointerGlyph_ : at.glyph);
}

void PreviewWindow::ShowGlyphBytes(int glyph)
{
    if (glyph < 0 || glyph >= static_cast<int>(table_->glyphs.size())) {
        GlyphBytes->clear();
        return;
    }
    const fc::DecodedGlyph& g = table_->glyphs[static_cast<std::size_t>(glyph)];
    // The bytes as the table holds them; a large glyph's first ones.
    const std::string data = fc::ui::GlyphData(*table_, static_cast<std::size_t>(glyph));
    constexpr std::size_t kShown = 32;
    std::string shown;
    std::size_t count = 0, at = 0;
    // Walks the values between the commas and counts them all, but keeps the text of the first 32.
    // A glyph of 40 bytes shows 32 values and then ",...", and the line still says 40 bytes.
    while (at < data.size()) {
        const std::size_t comma = data.find(',', at);
        const std::size_t end = comma == std::string::npos ? data.size() : comma;
        if (count < kShown) shown += (count ? "," : "") + data.substr(at, end - at);
        ++count;
        at = end + 1;
    }
    if (count > kShown) shown += ",...";
    QString character;
    if (g.code == 32) character = QStringLiteral(" (space)");
    else if (g.code > 32 && g.code < 256)
        character = QStringLiteral(" (%1)").arg(
            QString::fromStdString(fc::CodePageToUtf8(std::string(1, static_cast<char>(g.code)), CodePage())));
    GlyphBytes->setText(QStringLiteral("Code %1%2: %3 x %4 pixels, %5 byte%6: %7")
                            .arg(g.code < 0 ? QStringLiteral("?") : QStringLiteral("$") + QString::fromStdString(fc::Hex2(static_cast<std::uint32_t>(g.code))))
                            .arg(character)
                            .arg(g.width)
                            .arg(table_->height)
                            .arg(count)
                            .arg(count == 1 ? "" : "s")
                            .arg(QString::fromStdString(shown)));
}

// The position is read back from the editor, so that the mark shows what Place made of it. The
// line of bytes follows only while the pointer is on no glyph.
void PreviewWindow::PlaceCursor(int glyph, int x, int y)
{
    editor_.Place(glyph, x, y);
    const fc::ui::GlyphEditor::Cursor& at = editor_.At();
    Sheet->SetCursorMark(editor_.GlyphCount() > 0 ? at.glyph : -1, at.x, at.y);
    Sheet->ShowGlyph(at.glyph);
    if (pointerGlyph_ < 0) ShowGlyphBytes(at.glyph);
}

bool PreviewWindow::Toggle()
{
    if (!Editing()) return false;
    InStep();
    // Read after InStep, which may have given the editor a new document.
    const fc::ui::GlyphEditor::Cursor at = editor_.At();
    return Apply(editor_.Toggle(at.glyph, at.x, at.y));
}

// The pattern of the editing commands: refuse when editing is off, catch up with the text, and let
// Apply write what the editor answers. The result tells whether the text was changed.
bool PreviewWindow::ChangeWidth(int delta)
{
    if (!Editing()) return false;
    InStep();
    return Apply(editor_.ChangeWidth(editor_.At().glyph, delta));
}

bool PreviewWindow::Shift(int dx, int dy)
{
    if (!Editing()) return false;
    InStep();
    return Apply(editor_.Shift(editor_.At().glyph, dx, dy));
}

bool PreviewWindow::ClearGlyph()
{
    if (!Editing()) return false;
    InStep();
    return Apply(editor_.Clear(editor_.At().glyph));
}

// Needs no Editing, so a glyph can be copied at any magnification. ShowEditState then lets Paste
// become available.
void PreviewWindow::CopyGlyph()
{
    InStep();
    editor_.Copy(editor_.At().glyph);
    ShowEditState();
}

bool PreviewWindow::PasteGlyph()
{
    if (!Editing()) return false;
    InStep();
    return Apply(editor_.Paste(editor_.At().glyph));
}

// The Memo takes back its last change, and the table follows from reading the text again. A stroke
// still being painted is dropped first, since it belongs to the text that is about to go.
void PreviewWindow::Undo()
{
    if (!data_) return;
    editor_.CancelStroke();
    data_->Memo->undo();
    // Read at once, not after the pause typing waits for.
    Refresh();
}

void PreviewWindow::Redo()
{
    if (!data_) return;
    editor_.CancelStroke();
    data_->Memo->redo();
    Refresh();
}

// Every button gives the sheet the focus, and with it the editing keys; only the left one places
// the cursor and paints.
void PreviewWindow::SheetPress(QMouseEvent* event)
{
    Sheet->setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    int k = Sheet->GlyphAt(point);
    if (k < 0) return;
    // The glyph clicked is the one the commands act on.
    if (Editing()) {
        InStep();
        // Reading the text again may have changed the layout, so the glyph under the point is
        // looked up once more.
        k = Sheet->GlyphAt(point);
        if (k < 0) return;
    }
    const QPoint pixel = Sheet->PixelAt(k, point);
    PlaceCursor(k, pixel.x(), pixel.y());
    // Editing is asked a second time, because InStep may have brought in a table the editor
    // refuses. The cursor is then placed, but no stroke begins.
    if (!Editing() || !editor_.BeginStroke(k, pixel.x(), pixel.y())) return;
    ShowStroke();
}

// Paints into a copy and leaves table_ as it is, so that SheetRelease can go back to it. Only the
// stroke's glyph differs, so the sheet keeps the other tiles and each step redraws one.
void PreviewWindow::ShowStroke()
{
    // The stroke shows as it is painted; it becomes one edit when it ends.
    auto painted = std::make_shared<fc::DecodedTable>(*table_);
    painted->glyphs[static_cast<std::size_t>(editor_.StrokeGlyph())].pixels = editor_.StrokePixels().pixels;
    Sheet->SetTable(std::move(painted));
}

void PreviewWindow::SheetMove(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const int k = Sheet->GlyphAt(point);
    if (k != pointerGlyph_) {
        pointerGlyph_ = k;
        ShowGlyphBytes(k >= 0 ? k : editor_.At().glyph);
    }
    if (!editor_.Stroking() || !(event->buttons() & Qt::LeftButton)) return;
    // The stroke stays with the glyph it began on, even when the pointer is over another one or in
    // a gap; the pixel is counted from that first glyph.
    const int glyph = editor_.StrokeGlyph();
    const QPoint pixel = Sheet->PixelAt(glyph, point);
    if (!editor_.StrokeTo(pixel.x(), pixel.y())) return;
    PlaceCursor(glyph, pixel.x(), pixel.y());
    ShowStroke();
}

void PreviewWindow::SheetRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !editor_.Stroking()) return;
    // When the stroke ends without an edit, the sheet still shows the painted copy, so the real
    // table is put back. After an edit, ShowTable has done that already.
    if (!Apply(editor_.EndStroke())) Sheet->SetTable(table_);
}

bool PreviewWindow::SheetKey(QKeyEvent* event)
{
    // Arrow keys may carry the keypad modifier, so that one is let through. With any other
    // modifier the key is not the cursor's: Shift with an arrow moves the glyph's pixels.
    if (event->modifiers() & ~Qt::KeypadModifier) return false;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: return false;
    }
    if (editor_.GlyphCount() == 0) return false;
    editor_.Move(dx, dy, Sheet->Columns());
    const fc::ui::GlyphEditor::Cursor& at = editor_.At();
    PlaceCursor(at.glyph, at.x, at.y);
    // After a key the line of bytes follows the cursor, even if the mouse rests on another glyph.
    // PlaceCursor passed over it for that reason, so it is shown here.
    pointerGlyph_ = -1;
    ShowGlyphBytes(at.glyph);
    return true;
}

void PreviewWindow::ProblemListActivated(QListWidgetItem* item)
{
    if (item && data_) data_->GoToLine(item->data(Qt::UserRole).toInt());
}

// An empty hook brings the file dialog back.
void PreviewWindow::SetSaveFileHook(SaveFileHook hook)
{
    SaveHook() = std::move(hook);
}

// Reads the text first, so the picture shows it as it stands even when typing has not been read
// yet. A table with problems is refused with an exception, before the file is touched.
void PreviewWindow::SavePictureTo(const std::string& path)
{
    RefreshNow();
    if (!table_->Valid())
        throw fc::Error("The table has problems (see the list); a picture is drawn only of a sound table");
    // The picture is drawn and encoded in full before ReplaceFile is called, so a failure there
    // leaves an existing file as it was.
    fc::ReplaceFile(path, fc::EncodePng(ShownPicture(*table_, Sample(), DisplayWidth->value(), DisplayHeight->value(),
                                                     Magnification->value())));
}

void PreviewWindow::SavePictureClick()
{
    RunHandler(this, [this] {
        RefreshNow();
        // The table's name is proposed only if IdentifierText leaves it unchanged; an empty name,
        // or one it alters, gives "Preview.png".
        const std::string name = table_->name.empty() || fc::IdentifierText(table_->name) != table_->name
                                     ? std::string("Preview")
                                     : table_->name;
        const QString proposed = QDir(lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_)
                                     .filePath(QString::fromStdString(name) + QStringLiteral(".png"));
        QString path;
        if (SaveHook()) {
            path = SaveHook()(proposed);
        } else {
            QFileDialog dialog(this, QStringLiteral("Save Picture"), proposed, QStringLiteral("PNG pictures (*.png)"));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDefaultSuffix(QStringLiteral("png"));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                path = dialog.selectedFiles().front();
        }
        // An empty path means that the person cancelled: nothing is written or reported.
        if (path.isEmpty()) return;
        // A name typed without an extension is a PNG picture.
        if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".png");
        SavePictureTo(FileNameToStd(path));
        // Reached only when the saving did not throw, so a failed attempt does not change the
        // folder proposed next time.
        lastFolder_ = QFileInfo(path).path();
        emit Saved(QStringLiteral("Picture saved to %1").arg(QDir::toNativeSeparators(path)));
    });
}
