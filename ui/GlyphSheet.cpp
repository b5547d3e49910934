/*
 * Draws a decoded table as a scrolling grid of glyph tiles and translates between viewport points
 * and glyph pixels. Tiles are drawn when first needed and cached by glyph index; SetTable keeps
 * the unchanged ones and SetMagnification drops them all. Both then run Relayout, which draws the
 * widest glyph's tile to learn the tile size, the margin and the box's top. Hit testing, scrolling
 * and painting all rest on those measures, so they must be up to date first. Mouse and key events
 * go to the callbacks, if set.
 */
#include "ui/GlyphSheet.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

// The picture's spacing between glyph boxes.
constexpr int kGap = 6;

// Compares what a tile shows of its glyph, the code in the label included; the table's height is
// compared by the caller.
bool SameGlyph(const fc::DecodedGlyph& a, const fc::DecodedGlyph& b)
{
    return a.code == b.code && a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

}  // namespace

QImage ToImage(const fc::Picture& picture)
{
    QImage image(picture.width, picture.height, QImage::Format_RGB888);
    // Copied row by row because QImage pads its rows to 4 bytes while the picture's are packed: at
    // 5 pixels wide, 15 bytes against 16.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y), picture.pixels.data() + static_cast<std::size_t>(y) * picture.width,
                    static_cast<std::size_t>(picture.width) * 3);
    return image;
}

GlyphSheet::GlyphSheet(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held too, so that MouseMoved can follow the pointer.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Qt then does not erase the viewport before painting, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // An empty table stands in for none, here and in SetTable, so table_ is never null and is read
    // unchecked.
    table_ = std::make_shared<const fc::DecodedTable>();
}

void GlyphSheet::SetTable(std::shared_ptr<const fc::DecodedTable> table)
{
    if (!table) table = std::make_shared<const fc::DecodedTable>();
    // A glyph that did not change keeps its tile: an edit redraws its own glyph only.
    std::vector<QImage> kept(table->glyphs.size());
    // Glyphs are matched by index, so one inserted in front shifts the rest and they are redrawn
    // unless equal to their new neighbour. This must run before table_ is replaced.
    for (std::size_t k = 0; k < kept.size() && k < tiles_.size() && k < table_->glyphs.size(); ++k)
        if (table->height == table_->height && SameGlyph(table->glyphs[k], table_->glyphs[k]))
            kept[k] = std::move(tiles_[k]);
    table_ = std::move(table);
    tiles_ = std::move(kept);
    // Reset before Relayout, which may itself draw a tile that counts.
    drawn_ = 0;
    Relayout();
    viewport()->update();
}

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

// Besides filling the cache this sets margin_ and boxTop_. The reference points into tiles_ and
// holds until SetTable or SetMagnification replaces its contents.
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
    // Stopping at half the width ends the search even in a picture with nothing drawn.
    int margin = 0;
    while (margin < picture.width / 2 && blank(margin)) ++margin;
    margin_ = margin;
    // The box's top edge: the first row of its edge's colour in that column.
    for (int y = margin; y < picture.height; ++y)
        if (picture.At(margin, y) == fc::kBoxEdge) {
            boxTop_ = y - margin;
            break;
        }
    tile = ToImage(picture).copy(margin, margin, picture.width - 2 * margin, picture.height - 2 * margin);
    ++drawn_;
    return tile;
}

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
            if (table_->glyphs[static_cast<std::size_t>(k)].width >
                table_->glyphs[static_cast<std::size_t>(widest)].width)
                widest = k;
        // Must come before margin_ is read below, as drawing the tile may change it.
        tile_ = Tile(widest).size();
        // One gap is added because the last column has none after it. A viewport of 400, margin 8
        // and tiles 60 wide give 390 / 66 = 5 columns; a sixth would need 390 of the 384 there
        // are.
        const int room = viewport()->width() - 2 * margin_ + kGap;
        columns_ = std::clamp(room / (tile_.width() + kGap), 1, n);
    }
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, SheetHeight() - viewport()->height()));
    bar->setPageStep(viewport()->height());
    bar->setSingleStep(std::max(1, (tile_.height() + kGap) / 4));
}

QPoint GlyphSheet::TileAt(int k) const
{
    return {margin_ + (k % columns_) * (tile_.width() + kGap), margin_ + (k / columns_) * (tile_.height() + kGap)};
}

int GlyphSheet::SheetHeight() const
{
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0) return 0;
    // Rounds up: 11 glyphs in 5 columns take 3 rows.
    const int rows = (n + columns_ - 1) / columns_;
    return 2 * margin_ + rows * (tile_.height() + kGap) - kGap;
}

void GlyphSheet::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Relayout();
}

int GlyphSheet::Top() const
{
    return verticalScrollBar()->value();
}

int GlyphSheet::GlyphAt(QPoint point) const
{
    const int n = static_cast<int>(table_->glyphs.size());
    if (n == 0 || tile_.isEmpty()) return -1;
    const QPoint at = point + QPoint(0, Top()) - QPoint(margin_, margin_);
    // Tested before dividing, because division rounds toward zero and would put a point in the
    // margin into the first row or column.
    if (at.x() < 0 || at.y() < 0) return -1;
    const int column = at.x() / (tile_.width() + kGap);
    const int row = at.y() / (tile_.height() + kGap);
    // A point in the gap between tiles belongs to no glyph.
    if (column >= columns_ || at.x() % (tile_.width() + kGap) >= tile_.width() ||
        at.y() % (tile_.height() + kGap) >= tile_.height())
        return -1;
    const int k = row * columns_ + column;
    return k < n ? k : -1;
}

QPoint GlyphSheet::PixelAt(int k, QPoint point) const
{
    const QPoint at = point + QPoint(0, Top()) - TileAt(k) - QPoint(1, boxTop_ + 1);
    // Rounds down for negative values as well. At magnification 4, -1 and -4 give -1 and -5 gives
    // -2, where plain division would turn -1 into pixel 0.
    const auto down = [m = magnification_](int v) { return v >= 0 ? v / m : -((-v + m - 1) / m); };
    return {down(at.x()), down(at.y())};
}

QRect GlyphSheet::PixelRect(int k, int x, int y) const
{
    // The inverse of PixelAt; the 1 steps over the box's edge line in both.
    const QPoint corner = TileAt(k) + QPoint(1 + x * magnification_, boxTop_ + 1 + y * magnification_);
    return QRect(corner - QPoint(0, Top()), QSize(magnification_, magnification_));
}

void GlyphSheet::ShowGlyph(int k)
{
    if (k < 0 || k >= static_cast<int>(table_->glyphs.size())) return;
    const int top = TileAt(k).y();
    const int bottom = top + tile_.height();
    QScrollBar* bar = verticalScrollBar();
    // A tile already in view moves nothing. Otherwise a margin is left beyond it, and the bar
    // limits the value to its range.
    if (top < bar->value())
        bar->setValue(top - margin_);
    else if (bottom > bar->value() + viewport()->height())
        bar->setValue(bottom + margin_ - viewport()->height());
}

void GlyphSheet::SetCursorMark(int glyph, int x, int y)
{
    // An unchanged mark costs no repaint. The glyph index is not checked here; paintEvent does
    // that, since the table may shrink later.
    if (glyph == cursorGlyph_ && x == cursorX_ && y == cursorY_) return;
    cursorGlyph_ = glyph;
    cursorX_ = x;
    cursorY_ = y;
    viewport()->update();
}

void GlyphSheet::mousePressEvent(QMouseEvent* event)
{
    if (MousePressed)
        MousePressed(event);
    else
        QAbstractScrollArea::mousePressEvent(event);
}

void GlyphSheet::mouseMoveEvent(QMouseEvent* event)
{
    if (MouseMoved)
        MouseMoved(event);
    else
        QAbstractScrollArea::mouseMoveEvent(event);
}

void GlyphSheet::mouseReleaseEvent(QMouseEvent* event)
{
    if (MouseReleased)
        MouseReleased(event);
    else
        QAbstractScrollArea::mouseReleaseEvent(event);
}

void GlyphSheet::leaveEvent(QEvent* event)
{
    QAbstractScrollArea::leaveEvent(event);
    if (PointerLeft) PointerLeft();
}

void GlyphSheet::keyPressEvent(QKeyEvent* event)
{
    // A key the callback does not handle goes on to the base class, which scrolls with it.
    if (KeyPressed && KeyPressed(event)) return;
    QAbstractScrollArea::keyPressEvent(event);
}

void GlyphSheet::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The cursor's colour depends on the focus, so gaining or losing it needs a repaint.
    viewport()->update();
}

void GlyphSheet::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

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
    // Limits drawing to the exposed rows. With pitch 50, margin 8 and the sheet scrolled by 100, a
    // viewport 200 high covers 100 to 299, which is rows 1 to 5. Rows past the last glyph end at
    // the break below.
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
        // The box is the glyph plus an edge line on each side, and the frame lies 2 pixels outside
        // it, hence 6 more: a glyph 5 wide at magnification 4 gets 20 + 2 + 4 = 26.
        const QRect box(TileAt(cursorGlyph_) + QPoint(-2, boxTop_ - 2) - QPoint(0, top),
                        QSize(std::max(0, g.width) * magnification_ + 6, table_->height * magnification_ + 6));
        canvas.setPen(QPen(colour, 1));
        canvas.drawRect(box.adjusted(0, 0, -1, -1));
        // A glyph without width has no pixel to mark, so it gets the thin frame alone.
        if (g.width > 0 && table_->height > 0) {
            canvas.setPen(QPen(colour, 2));
            canvas.drawRect(PixelRect(cursorGlyph_, cursorX_, cursorY_).adjusted(-1, -1, 0, 0));
        }
    }
}
