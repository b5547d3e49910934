#include "ui/PreviewPanes.h"

#include "ui/Controls.h"
#include "ui/GlyphSheet.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QScrollArea* Scrolled(QLabel* view, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(view);
    area->setWidgetResizable(true);
    area->setBackgroundRole(QPalette::Base);
    return area;
}

}  // namespace

QToolBar* MakeEditBar(QWidget* parent, const std::vector<std::pair<QAction*, QString>>& buttons)
{
    auto* edits = new QToolBar(parent);
    edits->setObjectName(QStringLiteral("EditBar"));
    edits->setIconSize(QSize(1, 1));
    edits->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& [action, text] : buttons) {
        if (!action) {
            edits->addSeparator();
            continue;
        }
        edits->addAction(action);
        auto* b = qobject_cast<QToolButton*>(edits->widgetForAction(action));
        if (!b) continue;
        b->setText(text);
        b->setToolTip(action->text().remove(QLatin1Char('&')) + QStringLiteral(" (") +
                      action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
        // The keys are the keyboard's way; the buttons never take the focus from the sheet.
        b->setFocusPolicy(Qt::NoFocus);
    }
    return edits;
}

PreviewPanes::PreviewPanes(QWidget* window, QToolBar* edits, QLabel* editHint, GlyphSheet* sheet, QLabel* glyphBytes,
                           QLabel* displayView, QListWidget* problems)
    : window_(window), sheet_(sheet), displayView_(displayView), problems_(problems)
{
    auto* sheetPane = new QWidget(window);
    auto* sheetLayout = new QVBoxLayout(sheetPane);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(edits);
    sheetLayout->addWidget(editHint);
    sheetLayout->addWidget(sheet, 1);
    sheetLayout->addWidget(glyphBytes);

    auto* splitter = new QSplitter(Qt::Vertical, window);
    splitter->setObjectName(QStringLiteral("PaneSplitter"));
    splitter->addWidget(sheetPane);
    displayArea_ = Scrolled(displayView, splitter);
    displayArea_->setObjectName(QStringLiteral("DisplayArea"));
    splitter->addWidget(displayArea_);
    splitter->addWidget(problems);
    splitter->setChildrenCollapsible(false);
    // The sheet gets most of the room, the display frame the next, the
    // problems a strip, shown only when there are any: most tables have none.
    // Fit gives each what it needs once a table is shown.
    splitter->setSizes({360, 230, 90});
    problems->hide();
    // Room the window gains goes to the sheet.
    splitter->setStretchFactor(0, 1);
    splitter_ = splitter;
    sheetPane_ = sheetPane;
}

void PreviewPanes::Fit(bool glyphs)
{
    // The problem list takes room only when there are problems.
    const bool problems = problems_->count() > 0;
    if (problems_->isVisibleTo(window_) != problems) problems_->setVisible(problems);
    if (!window_->isVisible()) return;
    if (QLayout* l = window_->layout()) l->activate();

    // What each pane needs: the sheet a whole glyph at this magnification
    // (the largest tile and a margin), the display its whole frame.
    const int scrollBar = sheet_->verticalScrollBar()->sizeHint().width();
    int sheetNeed = 0, widthNeed = 0;
    if (glyphs) {
        const QSize tile = sheet_->TileSize();
        sheetNeed = sheetPane_->height() - sheet_->viewport()->height() + tile.height() + 16;
        widthNeed = window_->width() - sheet_->viewport()->width() + tile.width() + 16 + scrollBar;
    }
    const QSize picture = displayView_->pixmap().size();
    const int frame = 2 * displayArea_->frameWidth();
    int displayNeed = picture.height() + frame;
    widthNeed = std::max(widthNeed, window_->width() - displayArea_->width() + picture.width() + frame);
    const int problemRoom = problems ? std::max(problems_->height(), problems_->sizeHintForRow(0) * 4 + frame) : 0;

    const auto paneRoom = [&] {
        const QList<int> now = splitter_->sizes();
        return now.size() == 3 ? now[0] + now[1] + (problems ? now[2] : 0) : 0;
    };
    const int panes = paneRoom();
    const int wanted = sheetNeed + displayNeed + problemRoom;
    // The window grows for what is missing, as far as the screen has room.
    const QSize grown(std::max(window_->width(), widthNeed), window_->height() + std::max(0, wanted - panes));
    if (grown != window_->size()) {
        window_->resize(grown);
        FitWindowToScreen(window_);
        if (QLayout* l = window_->layout()) {
            l->invalidate();
            l->activate();
        }
    }
    const int room = paneRoom();
    const QList<int> sizes = splitter_->sizes();
    if (sizes.size() != 3 || room <= 0) return;
    if (sizes[0] >= std::min(sheetNeed, room) &&
        sizes[1] >= std::min(displayNeed, std::max(0, room - sheetNeed - problemRoom)) && (!problems || sizes[2] > 0))
        return;  // each has its room already, or the person's own split
    // The sheet first, a whole glyph being the point of the window; then the
    // display; what is left over goes to the sheet.
    const int sheet = std::min(room, sheetNeed);
    const int problemSize = std::min(problemRoom, std::max(0, room - sheet));
    const int display = std::min(displayNeed, std::max(0, room - sheet - problemSize));
    splitter_->setSizes({room - display - problemSize, display, problemSize});
}
