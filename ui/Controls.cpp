#include "ui/Controls.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>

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

void AddMenuAccelerator(QWidget* window, const QKeySequence& keys, QMenuBar* bar, QMenu* menu)
{
    auto* shortcut = new QShortcut(keys, window);
    QObject::connect(shortcut, &QShortcut::activated, window, [bar, menu] {
        bar->setActiveAction(menu->menuAction());
        for (QAction* action : menu->actions()) {
            if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                menu->setActiveAction(action);
                break;
            }
        }
    });
}

// ---- TAutoComboBox ----

TAutoComboBox::TAutoComboBox(QWidget* parent) : QComboBox(parent), pause_(new QTimer(this))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer would replace the typed characters by the entry's
    // spelling; ours keeps them, so "bold" typed in full stays "bold".
    setCompleter(nullptr);
    pause_->setSingleShot(true);
    pause_->setInterval(kTypingPause);
    connect(pause_, &QTimer::timeout, this, &TAutoComboBox::PauseElapsed);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TAutoComboBox::TextEdited);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // A pick from the list is complete by itself.
        pause_->stop();
        pending_ = false;
        itemIndex_ = index;
        emit Change();
    });
}

void TAutoComboBox::SetItemIndex(int index)
{
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    if (index < 0) setEditText(QString());
    itemIndex_ = currentIndex();
}

int TAutoComboBox::IndexOfNoCase(const QString& text) const
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void TAutoComboBox::Commit()
{
    pause_->stop();
    if (!pending_) return;
    pending_ = false;
    // What is on offer is taken as it stands; the caret goes to its end.
    QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText()) edit->setCursorPosition(edit->text().size());
    emit Change();
}

void TAutoComboBox::Settle()
{
    pause_->stop();
    pending_ = false;
}

void TAutoComboBox::PauseElapsed()
{
    // A completed remainder is the box's guess, not the user's typing: it waits
    // for Enter, for the focus to leave, or for more keys.
    const QLineEdit* edit = lineEdit();
    if (edit->hasSelectedText() && edit->selectionEnd() == edit->text().size()) return;
    Commit();
}

void TAutoComboBox::keyPressEvent(QKeyEvent* event)
{
    // Enter completes the typing; it never picks an entry of another case.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (pending_) {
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

void TAutoComboBox::focusOutEvent(QFocusEvent* event)
{
    QLineEdit* edit = lineEdit();
    const int start = edit->selectionStart();
    const int length = edit->selectionLength();
    const int cursor = edit->cursorPosition();
    QComboBox::focusOutEvent(event);
    // A box left by Tab, or disabled, lets its selection go as Qt does; one
    // whose handler sent the focus elsewhere keeps the completed remainder.
    const bool keep = isEnabled() && event->reason() != Qt::TabFocusReason &&
                      event->reason() != Qt::BacktabFocusReason;
    if (keep && start >= 0 && length > 0) {
        if (cursor == start) edit->setSelection(start + length, -length);
        else edit->setSelection(start, length);
    }
    // Leaving the box completes the typing; opening its own list does not.
    if (event->reason() != Qt::PopupFocusReason) Commit();
}

void TAutoComboBox::TextEdited(const QString& text)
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

// ---- TPreviewGrid ----

TPreviewGrid::TPreviewGrid(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewGrid::SetCells(int cols, int rows, int cellSize)
{
    cols_ = std::max(0, cols);
    rows_ = std::max(0, rows);
    cellSize_ = cellSize;
    const int pitch = cellSize_ + lineWidth_;
    resize(std::max(0, cols_ * pitch - lineWidth_), std::max(0, rows_ * pitch - lineWidth_));
    col_ = std::min(col_, std::max(0, cols_ - 1));
    row_ = std::min(row_, std::max(0, rows_ - 1));
    update();
}

void TPreviewGrid::paintEvent(QPaintEvent* event)
{
    QPainter canvas(this);
    // The lines are what shows between the cells.
    canvas.fillRect(event->rect(), kLineColor);
    const int pitch = cellSize_ + lineWidth_;
    const QRect dirty = event->rect();
    const int c0 = std::max(0, dirty.left() / pitch);
    const int c1 = std::min(cols_ - 1, dirty.right() / pitch);
    const int r0 = std::max(0, dirty.top() / pitch);
    const int r1 = std::min(rows_ - 1, dirty.bottom() / pitch);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const QRect cell(c * pitch, r * pitch, cellSize_, cellSize_);
            if (DrawCell) DrawCell(canvas, c, r, cell);
            else canvas.fillRect(cell, Qt::white);
        }
    }
}

void TPreviewGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int pitch = cellSize_ + lineWidth_;
    const QPoint p = event->position().toPoint();
    if (cols_ > 0 && rows_ > 0) {
        col_ = std::clamp(p.x() / pitch, 0, cols_ - 1);
        row_ = std::clamp(p.y() / pitch, 0, rows_ - 1);
    }
    emit Click();
}

void TPreviewGrid::MoveTo(int col, int row)
{
    if (cols_ <= 0 || rows_ <= 0) return;
    col = std::clamp(col, 0, cols_ - 1);
    row = std::clamp(row, 0, rows_ - 1);
    if (col == col_ && row == row_) return;
    col_ = col;
    row_ = row;
    emit Click();
}

void TPreviewGrid::keyPressEvent(QKeyEvent* event)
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

// ---- TShape ----

TShape::TShape(QWidget* parent, QColor fill) : QWidget(parent), fill_(fill)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    if (fill_.isValid()) canvas.fillRect(rect(), fill_);
    canvas.setPen(QColor(0x80, 0x80, 0x80));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(rect().adjusted(0, 0, -1, -1));
}
