/*
 * Shows glyph fixes that clash with the font's present drawing and collects a keep-or-replace
 * choice for each. ConflictDialog's constructor builds one box per conflict, with a GlyphPairView
 * beside two radio buttons, and appends the widgets to vectors that stay in the order of the
 * conflicts. Choices reads the answers back from those buttons, so it needs the dialog still
 * alive, and the caller has to look at the dialog's result to tell Convert from Cancel.
 * GlyphPairView computes its layout from the pictures, the scale and the widget's font, and
 * painting and size hint use the same rectangles.
 */
#include "ui/ConflictDialog.h"

#include "core/Text.h"
#include "ui/DialogParts.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGap = 16;  // between the two pictures
constexpr int kMost = 160;  // the most pixels a picture is high, however many rows

QString DrawnCaption()
{
    return QStringLiteral("Drawn now");
}
QString FixedCaption()
{
    return QStringLiteral("Your fix");
}

}  // namespace

GlyphPairView::GlyphPairView(fc::ConflictPictures pictures, QWidget* parent)
    : QWidget(parent), pictures_(std::move(pictures))
{
    // Read from the member, since the parameter has been moved from; at least 1, so that an empty
    // picture does not divide by zero.
    const int rows = std::max(1, pictures_.fixed.height);
    // Whole screen pixels per glyph pixel: 20 rows give 8 and 40 give 4, while 9 rows would give
    // 17 and are held to 10. Above 53 rows the lower bound of 3 applies.
    scale_ = std::clamp(kMost / rows, 3, 10);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int GlyphPairView::CaptionHeight() const
{
    return QFontMetrics(font()).height() + 4;
}

QRect GlyphPairView::DrawnRect() const
{
    const QFontMetrics metrics(font());
    // At least as wide as the caption, so the text over a narrow glyph is not cut off or run into
    // the next picture.
    const int width = std::max(pictures_.drawn.width * scale_, metrics.horizontalAdvance(DrawnCaption()));
    // Takes the height of the fixed picture, as FixedRect does, so both areas are the same height
    // and start level.
    return QRect(0, CaptionHeight(), width, pictures_.fixed.height * scale_);
}

QRect GlyphPairView::FixedRect() const
{
    const QFontMetrics metrics(font());
    const int width = std::max(pictures_.fixed.width * scale_, metrics.horizontalAdvance(FixedCaption()));
    // QRect::right() is the last column inside the rectangle, hence the + 1: a drawn area 100 wide
    // ends at 99, and this one starts at 116.
    return QRect(DrawnRect().right() + 1 + kGap, CaptionHeight(), width, pictures_.fixed.height * scale_);
}

QSize GlyphPairView::sizeHint() const
{
    const QRect fixed = FixedRect();
    // right() and bottom() are inclusive, so this leaves one spare pixel at the right and two
    // below the grid.
    return QSize(fixed.right() + 2, fixed.bottom() + 3);
}

void GlyphPairView::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    const auto draw = [&](const fc::GlyphPixels& pixels, const QRect& area, const QString& caption) {
        canvas.setPen(palette().color(QPalette::WindowText));
        canvas.drawText(QRect(area.left(), 0, area.width(), CaptionHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                        caption);
        // The grid has the picture's own size and may be narrower than the area, which the caption
        // can widen.
        const QRect grid(area.left(), area.top(), pixels.width * scale_, pixels.height * scale_);
        // Paper and ink are fixed white and black, while the caption follows the palette and stays
        // readable in a dark theme.
        canvas.fillRect(grid, Qt::white);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.Ink(x, y))
                    canvas.fillRect(grid.left() + x * scale_, grid.top() + y * scale_, scale_, scale_, Qt::black);
        // The pixels' grid, faint, where a pixel is large enough to show it.
        if (scale_ >= 5) {
            canvas.setPen(QColor(0xD8, 0xD8, 0xD8));
            for (int x = 1; x < pixels.width; ++x)
                canvas.drawLine(grid.left() + x * scale_, grid.top(), grid.left() + x * scale_, grid.bottom());
            for (int y = 1; y < pixels.height; ++y)
                canvas.drawLine(grid.left(), grid.top() + y * scale_, grid.right(), grid.top() + y * scale_);
        }
        canvas.setPen(QColor(0x80, 0x80, 0x80));
        // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so it is
        // shrunk by one to stay on the grid.
        canvas.drawRect(grid.adjusted(0, 0, -1, -1));
        // The baseline: under the last row above it, a little past both edges.
        canvas.setPen(QPen(QColor(0x20, 0x60, 0xD0), 2));
        const int y = grid.top() + pictures_.baseline * scale_;
        canvas.drawLine(grid.left() - 3, y, grid.right() + 3, y);
    };
    // A drawn picture without rows gets no caption, but its area still keeps its place and the
    // fixed picture does not move.
    draw(pictures_.drawn, DrawnRect(), pictures_.drawn.height > 0 ? DrawnCaption() : QString());
    draw(pictures_.fixed, FixedRect(), FixedCaption());
}

ConflictDialog::ConflictDialog(const std::vector<fc::FixConflict>& conflicts, int codePage, QWidget* parent)
    : QDialog(parent)
{
    const LayoutScale s =
        SetUpDialog(*this, QStringLiteral("ConflictDialog"), QStringLiteral("Fixes That No Longer Fit"));

    Intro = new QLabel(this);
    Intro->setObjectName(QStringLiteral("Intro"));
    Intro->setWordWrap(true);
    Intro->setText(conflicts.size() == 1
                       ? QStringLiteral("The font draws this glyph otherwise than when you fixed it. Keep your fix, "
                                        "or take the new drawing and drop the fix from the project?")
                       : QStringLiteral("The font draws these %1 glyphs otherwise than when you fixed them. For each, "
                                        "keep your fix, or take the new drawing and drop the fix from the project.")
                             .arg(conflicts.size()));

    // Made without a parent; the scroll area takes ownership in setWidget below.
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(s(4), s(4), s(4), s(4));
    rows->setSpacing(s(8));
    for (const fc::FixConflict& conflict : conflicts) {
        auto* box = new QGroupBox(GlyphName(conflict.fix.code, codePage), content);
        auto* pictures = new GlyphPairView(fc::PicturesOf(conflict), box);
        QString why = QString::fromStdString(conflict.reason);
        // An empty reason has no first character to change, so it is tested first.
        if (!why.isEmpty()) why[0] = why[0].toUpper();
        auto* reason = new QLabel(why + QLatin1Char('.'), box);
        reason->setWordWrap(true);
        auto* keep = new QRadioButton(QStringLiteral("&Keep my fix"), box);
        auto* fresh = new QRadioButton(QStringLiteral("Take the &new drawing"), box);
        // Kept unless the person says otherwise: nothing they made goes by default.
        keep->setChecked(true);
        // The group makes the two buttons exclusive within their own conflict. Its parent is the
        // box, so it is deleted along with it.
        auto* group = new QButtonGroup(box);
        group->addButton(keep);
        group->addButton(fresh);
        auto* choice = new QVBoxLayout;
        choice->addWidget(reason);
        choice->addWidget(keep);
        choice->addWidget(fresh);
        choice->addStretch(1);
        auto* row = new QHBoxLayout(box);
        row->addWidget(pictures, 0, Qt::AlignTop);
        row->addSpacing(s(12));
        row->addLayout(choice, 1);
        rows->addWidget(box);
        // The three vectors grow together: index i is conflict i in each, and Choices relies on
        // that order.
        Pictures.push_back(pictures);
        KeepButtons.push_back(keep);
        NewButtons.push_back(fresh);
    }
    rows->addStretch(1);

    List = new QScrollArea(this);
    List->setObjectName(QStringLiteral("List"));
    List->setWidget(content);
    List->setWidgetResizable(true);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as the glyphs, up to about three of them; more scroll.
    content->adjustSize();
    // Horizontal scrolling is off, so the list must be wide enough for the content and the
    // vertical scroll bar together, or the right edge would be hidden.
    List->setMinimumWidth(content->sizeHint().width() + List->verticalScrollBar()->sizeHint().width() + 4);
    List->setMinimumHeight(std::min(content->sizeHint().height() + 4, s(520)));

    KeepAllButton = DialogButton(QStringLiteral("Keep &All Fixes"), s, this);
    NewAllButton = DialogButton(QStringLiteral("Take All New &Drawings"), s, this);
    ConvertButton = DialogButton(QStringLiteral("&Convert"), s, this);
    CancelButton = DialogButton(QStringLiteral("Cancel"), s, this);
    // Enter converts with the choices as they stand, which at the start means that every fix is
    // kept.
    ConvertButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(KeepAllButton);
    buttons->addWidget(NewAllButton);
    buttons->addStretch(1);
    buttons->addWidget(ConvertButton);
    buttons->addWidget(CancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(s(8), s(8), s(8), s(8));
    layout->setSpacing(s(8));
    layout->addWidget(Intro);
    layout->addWidget(List, 1);
    layout->addLayout(buttons);
    setMinimumWidth(s(460));

    connect(KeepAllButton, &QPushButton::clicked, this, [this] {
        // Checking one button of a pair unchecks the other through its group, so setting one side
        // is enough here and for the new drawings.
        for (QRadioButton* b : KeepButtons) b->setChecked(true);
    });
    connect(NewAllButton, &QPushButton::clicked, this, [this] {
        for (QRadioButton* b : NewButtons) b->setChecked(true);
    });
    connect(ConvertButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Without conflicts there is no first button, and front() on an empty vector is undefined.
    if (!KeepButtons.empty()) KeepButtons.front()->setFocus(Qt::OtherFocusReason);
}

ConflictDialog::~ConflictDialog() = default;

std::vector<bool> ConflictDialog::Choices() const
{
    std::vector<bool> keep;
    // The keep button alone tells the answer, as exactly one of each pair is checked.
    for (const QRadioButton* b : KeepButtons) keep.push_back(b->isChecked());
    return keep;
}

QString ConflictDialog::GlyphName(int code, int codePage)
{
    QString name = QStringLiteral("Code %1").arg(code);
    const QString character =
        QString::fromStdString(fc::CodePageToUtf8(std::string(1, static_cast<char>(code)), codePage));
    // A character that prints, not a control or a blank.
    if (character.size() >= 1 && character.front().isPrint() && !character.front().isSpace())
        name += QStringLiteral(" (%1)").arg(character);
    return name;
}
