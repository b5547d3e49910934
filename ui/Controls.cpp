#include "ui/Controls.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

LayoutScale::LayoutScale(const QString& family, int designFontPixels, int designDpi, int designTextHeight,
                         int screenDpi)
    : designTextHeight_(designTextHeight)
{
    font_.setFamily(family);
    font_.setPixelSize(std::max(1, fc::MulDiv(designFontPixels, screenDpi, designDpi)));
    textHeight_ = QFontMetrics(font_).height();
    if (textHeight_ <= 0) textHeight_ = designTextHeight;
}

QFont LayoutScale::ControlFont(const QString& family, int designPixels, bool bold) const
{
    QFont font(family);
    font.setPixelSize(std::max(1, (*this)(designPixels)));
    font.setBold(bold);
    return font;
}

int ScreenDpi()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return std::max(1, qRound(screen->logicalDotsPerInchY()));
    return 96;
}

void FitWindowToScreen(QWidget* window, ScreenFit fit)
{
    const QScreen* screen = window->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // Where the window manager does not tell the frame, a title bar's worth is kept free.
    const bool framed = frame.size() != window->size();
    const QSize extra =
        framed ? frame.size() - window->size() : QSize(0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8);
    const QSize most(room.width() - extra.width(), room.height() - extra.height());
    const QSize size = (fit == ScreenFit::Fill ? most : window->size().boundedTo(most))
                           .boundedTo(window->maximumSize())
                           .expandedTo(window->minimumSize());
    if (size != window->size()) window->resize(size);
    // Once shown, moved only by a frame known: a guessed one would move the
    // window by the guess (before, the position is the frame's anyway).
    if (!framed && window->testAttribute(Qt::WA_Mapped)) return;
    // Unframed, a window is placed by its client area (X11 window managers
    // frame it around that spot): its corner is the client's, below the
    // guessed title bar, or the real one would be off the screen's top.
    const QPoint client = framed ? QPoint() : QPoint(extra.width() / 2, extra.height() - extra.width() / 2 - 4);
    QRect fitted(frame.topLeft() - client, size + extra);
    // A window never placed would be put by the window manager, which may
    // put a tall one below another where its foot is off the screen: it
    // opens in the middle of the room instead.
    if (fit == ScreenFit::Center || !window->testAttribute(Qt::WA_Moved)) fitted.moveCenter(room.center());
    if (fitted.right() > room.right()) fitted.moveRight(room.right());
    if (fitted.bottom() > room.bottom()) fitted.moveBottom(room.bottom());
    if (fitted.left() < room.left()) fitted.moveLeft(room.left());
    if (fitted.top() < room.top()) fitted.moveTop(room.top());
    const QPoint corner = fitted.topLeft() + client;
    if (corner != frame.topLeft()) window->move(corner);
}

// ---- ElidedLabel ----

QString ElidedLabel::ShownText() const
{
    return QFontMetrics(font()).elidedText(text(), Qt::ElideRight, std::max(0, contentsRect().width()));
}

bool ElidedLabel::Elided() const
{
    return ShownText() != text();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

QSize ElidedLabel::sizeHint() const
{
    return {QLabel::sizeHint().width(), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    style()->drawItemText(&canvas, contentsRect(), static_cast<int>(alignment()), palette(), isEnabled(), ShownText(),
                          foregroundRole());
}

bool ElidedLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (Elided())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

// ---- AutoComboBox ----

int AutoComboBox::PopupWidth() const
{
    // The longest entry, the list's frame and its scroll bar.
    QAbstractItemView* list = view();
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    int widest = 0;
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    const int wanted = widest + 2 * list->frameWidth() + scrollBar + 24;
    const QScreen* on = screen();
    const int room = on ? on->availableGeometry().width() : wanted;
    return std::max(width(), std::min(wanted, room));
}

void AutoComboBox::showPopup()
{
    // The list is as wide as its longest entry, as far as the screen allows.
    view()->setMinimumWidth(PopupWidth());
    QComboBox::showPopup();
}

AutoComboBox::AutoComboBox(QWidget* parent) : QComboBox(parent), pause_(new QTimer(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer would replace the typed characters by the entry's
    // spelling; ours keeps them, so "bold" typed in full stays "bold".
    setCompleter(nullptr);
    pause_->setSingleShot(true);
    pause_->setInterval(kTypingPause);
    connect(pause_, &QTimer::timeout, this, &AutoComboBox::PauseElapsed);
    connect(lineEdit(), &QLineEdit::textEdited, this, &AutoComboBox::TextEdited);
    // A name too long for the list is cut at its end, never in its middle.
    view()->setTextElideMode(Qt::ElideRight);
    // The entry the box stands on stays that entry when entries come and go
    // before it (an opened font file's family is added and removed again).
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (itemIndex_ >= first) itemIndex_ += last - first + 1;
    });
    connect(model(), &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (itemIndex_ > last)
            itemIndex_ -= last - first + 1;
        else if (itemIndex_ >= first)
            itemIndex_ = -1;
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // A pick from the list is complete by itself.
        pause_->stop();
        pending_ = false;
        itemIndex_ = index;
        emit Change();
    });
}

void AutoComboBox::SetItemIndex(int index)
{
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    if (index < 0) setEditText(QString());
    itemIndex_ = currentIndex();
}

int AutoComboBox::IndexOfNoCase(const QString& text) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void AutoComboBox::Commit()
{
    pause_->stop();
    if (!pending_) return;
    pending_ = false;
    // What is on offer is taken as it stands; the caret goes to its end.
    QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText()) edit->setCursorPosition(edit->text().size());
    emit Change();
}

void AutoComboBox::Settle()
{
    pause_->stop();
    pending_ = false;
}

void AutoComboBox::PauseElapsed()
{
    // A completed remainder is the box's guess, not the user's typing: it waits
    // for Enter, for the focus to leave, or for more keys.
    const QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText() && edit->selectionEnd() == edit->text().size()) return;
    if (WaitsAtPause && WaitsAtPause(edit->text())) return;
    Commit();
}

void AutoComboBox::keyPressEvent(QKeyEvent* event)
{
    // Enter completes the typing; it never picks an entry of another case.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (pending_) {
            // Where Enter means what was typed, the box's guess after it goes.
            QLineEdit* edit = lineEdit();
            if (EnterTakesTyped && edit->hasSelectedText() && edit->selectionEnd() == edit->text().size() &&
                edit->selectionStart() > 0) {
                const QString typed = edit->text().left(edit->selectionStart());
                {
                    const QSignalBlocker block(edit);
                    const QSignalBlocker blockBox(this);
                    edit->setText(typed);
                }
                itemIndex_ = IndexOfNoCase(typed);
            }
            Commit();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    const QString typed = event->text();
    typing_ = !typed.isEmpty() && typed.at(0).isPrint();
    QComboBox::keyPressEvent(event);
    typing_ = false;
}

void AutoComboBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit* edit = lineEdit();
    const int start = edit->selectionStart();
    const int length = edit->selectionLength();
    const int cursor = edit->cursorPosition();
    QComboBox::focusOutEvent(event);
    // A box left by Tab, or disabled, lets its selection go as Qt does; one
    // whose handler sent the focus elsewhere keeps the completed remainder.
    const bool keep = isEnabled() && event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason;
    if (keep && start >= 0 && length > 0) {
        if (cursor == start)
            edit->setSelection(start + length, -length);
        else
            edit->setSelection(start, length);
    }
    // Leaving the box completes the typing; opening its own list does not.
    if (event->reason() != Qt::PopupFocusReason) Commit();
}

void AutoComboBox::TextEdited(const QString& text)
{
    QLineEdit* edit = lineEdit();
    int found = -1;
    if (!text.isEmpty()) {
        for (int i = 0; i < count(); ++i) {
            if (itemText(i).startsWith(text, Qt::CaseInsensitive)) {
                found = i;
                break;
            }
        }
    }
    // Complete only while characters are typed at the end; deleting must
    // not bring back what was just deleted.
    if (typing_ && found >= 0 && edit->cursorPosition() == text.size()) {
        const QString entry = itemText(found);
        {
            const QSignalBlocker block(edit);
            const QSignalBlocker blockBox(this);
            setCurrentIndex(found);
            edit->setText(text + entry.mid(text.size()));
            edit->setSelection(edit->text().size(), -(edit->text().size() - text.size()));
        }
        itemIndex_ = found;
    } else {
        itemIndex_ = found >= 0 && itemText(found).compare(text, Qt::CaseInsensitive) == 0 ? found : -1;
    }
    pending_ = true;
    pause_->start();
}

// ---- PreviewGrid ----

PreviewGrid::PreviewGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PreviewGrid::Pitch PreviewGrid::DevicePitch() const
{
    const qreal ratio = devicePixelRatioF();
    return {std::max(1, static_cast<int>(cellSize_ * ratio + 1e-9)),
            std::max(1, static_cast<int>(lineWidth_ * ratio + 1e-9))};
}

int PreviewGrid::ExtentOf(int cells, int cellSize) const
{
    if (cells <= 0) return 0;
    // Whole pixels rounded down: the grid is never larger than at scale 1.
    const qreal ratio = devicePixelRatioF();
    const int cell = std::max(1, static_cast<int>(cellSize * ratio + 1e-9));
    const int line = std::max(1, static_cast<int>(lineWidth_ * ratio + 1e-9));
    return static_cast<int>(std::ceil((cells * (cell + line) - line) / ratio - 1e-9));
}

void PreviewGrid::SetCells(int cols, int rows, int cellSize)
{
    cols_ = std::max(0, cols);
    rows_ = std::max(0, rows);
    cellSize_ = cellSize;
    resize(ExtentOf(cols_, cellSize_), ExtentOf(rows_, cellSize_));
    col_ = std::min(col_, std::max(0, cols_ - 1));
    row_ = std::min(row_, std::max(0, rows_ - 1));
    update();
}

void PreviewGrid::paintEvent(QPaintEvent* event)
{
    // Painted in screen pixels, then shown one to one: at a scale factor of
    // 1.5 logical lines would come out 1 and 2 pixels wide in turn. Here a
    // cell of 8 is 12 pixels and a line 1 at that scale, every one alike.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(static_cast<int>(std::ceil(width() * ratio - 1e-9)),
                       static_cast<int>(std::ceil(height() * ratio - 1e-9)));
    if (canvas_.size() != pixels) canvas_ = QImage(pixels, QImage::Format_RGB32);
    canvas_.setDevicePixelRatio(1);
    {
        QPainter cells(&canvas_);
        // The lines are what shows between the cells.
        const Pitch p = DevicePitch();
        const int pitch = p.cell + p.line;
        const QRect dirty(
            QPoint(static_cast<int>(event->rect().left() * ratio), static_cast<int>(event->rect().top() * ratio)),
            QPoint(static_cast<int>(std::ceil((event->rect().right() + 1) * ratio)),
                   static_cast<int>(std::ceil((event->rect().bottom() + 1) * ratio))));
        cells.fillRect(dirty, kLineColor);
        const int c0 = std::max(0, dirty.left() / pitch);
        const int c1 = std::min(cols_ - 1, dirty.right() / pitch);
        const int r0 = std::max(0, dirty.top() / pitch);
        const int r1 = std::min(rows_ - 1, dirty.bottom() / pitch);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const QRect cell(c * pitch, r * pitch, p.cell, p.cell);
                if (DrawCell)
                    DrawCell(cells, c, r, cell);
                else
                    cells.fillRect(cell, Qt::white);
            }
        }
    }
    canvas_.setDevicePixelRatio(ratio);
    QPainter canvas(this);
    canvas.setClipRegion(event->region());
    canvas.drawImage(QPoint(0, 0), canvas_);
}

void PreviewGrid::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    emit FocusChanged(true);
}

void PreviewGrid::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    emit FocusChanged(false);
}

void PreviewGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Pitch d = DevicePitch();
    const qreal ratio = devicePixelRatioF();
    const QPointF p = event->position() * ratio;
    if (cols_ > 0 && rows_ > 0) {
        col_ = std::clamp(static_cast<int>(p.x()) / (d.cell + d.line), 0, cols_ - 1);
        row_ = std::clamp(static_cast<int>(p.y()) / (d.cell + d.line), 0, rows_ - 1);
    }
    emit Click();
}

void PreviewGrid::MoveTo(int col, int row)
{
    if (cols_ <= 0 || rows_ <= 0) return;
    col = std::clamp(col, 0, cols_ - 1);
    row = std::clamp(row, 0, rows_ - 1);
    if (col == col_ && row == row_) return;
    col_ = col;
    row_ = row;
    emit Click();
}

void PreviewGrid::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Left: MoveTo(col_ - 1, row_); break;
    case Qt::Key_Right: MoveTo(col_ + 1, row_); break;
    case Qt::Key_Up: MoveTo(col_, row_ - 1); break;
    case Qt::Key_Down: MoveTo(col_, row_ + 1); break;
    case Qt::Key_PageUp: MoveTo(col_, 0); break;
    case Qt::Key_PageDown: MoveTo(col_, rows_ - 1); break;
    case Qt::Key_Home: ctrl ? MoveTo(0, 0) : MoveTo(0, row_); break;
    case Qt::Key_End: ctrl ? MoveTo(cols_ - 1, rows_ - 1) : MoveTo(cols_ - 1, row_); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

// ---- OutlineBox ----

OutlineBox::OutlineBox(QWidget* parent, QColor fill) : QWidget(parent), fill_(fill)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlineBox::SetEdge(QColor colour, int width)
{
    edge_ = colour;
    edgeWidth_ = std::max(1, width);
    update();
}

void OutlineBox::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (fill_.isValid()) canvas.fillRect(rect(), fill_);
    // The outline in whole screen pixels along the edges, so none of the four
    // sides falls between pixels at a scale factor such as 1.5: each side
    // reaches to the widget's last screen pixel, whichever way that rounds.
    const qreal ratio = devicePixelRatioF();
    const int line = std::max(1, qRound(ratio)) * edgeWidth_;
    const qreal w = width() * ratio;
    const qreal h = height() * ratio;
    canvas.scale(1 / ratio, 1 / ratio);
    canvas.fillRect(QRectF(0, 0, w + 1, line), edge_);
    canvas.fillRect(QRectF(0, h - line, w + 1, line + 1), edge_);
    canvas.fillRect(QRectF(0, 0, line, h + 1), edge_);
    canvas.fillRect(QRectF(w - line, 0, line + 1, h + 1), edge_);
}
