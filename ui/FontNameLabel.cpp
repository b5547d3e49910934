/*
 * Shows a font family's name in its own face, then hides it when a timer fires. ShowFontPreview
 * keeps the uncut name, sets the face, lets Place fit it into the band and starts the timer. Place
 * works from the kept name and the design size, not from what is on screen, so it can be run again
 * at any time.
 */
#include "ui/FontNameLabel.h"

#include <QFontMetrics>
#include <QTimer>

#include <algorithm>

FontNameLabel::FontNameLabel(QWidget* parent, QWidget* band, QLabel* fontLine, QLabel* sizeLine, int designPixels,
                             int designLeft)
    : QLabel(parent), TimerHint(new QTimer(this)), band_(band), fontLine_(fontLine), sizeLine_(sizeLine),
      designPixels_(designPixels), designLeft_(designLeft)
{
    TimerHint->setObjectName(QStringLiteral("TimerHint"));
    TimerHint->setInterval(2000);
    connect(TimerHint, &QTimer::timeout, this, &FontNameLabel::TimerHintTimer);
    hide();
}

void FontNameLabel::ShowFontPreview(const QString& name)
{
    name_ = name;
    setText(name);
    if (!name.isEmpty()) {
        // The family must be set before Place, which measures with the label's current font.
        QFont face = font();
        face.setFamily(name);
        setFont(face);
    }
    Place();
    TimerHint->stop();
    TimerHint->start();
    show();
}

void FontNameLabel::Place()
{
    const int margin = fontLine_->x();
    const int gap = QFontMetrics(sizeLine_->font()).horizontalAdvance(QLatin1Char(' ')) * 2;
    const int linesEnd = margin + std::max(QFontMetrics(fontLine_->font()).horizontalAdvance(fontLine_->text()),
                                           QFontMetrics(sizeLine_->font()).horizontalAdvance(sizeLine_->text()));
    const QRect band = band_->geometry().adjusted(1, 1, -1, -1);
    const int left = std::max(designLeft_, linesEnd + gap);
    const int room = std::max(0, band.right() - margin - left);
    QFont face = font();
    int pixels = designPixels_;
    // Shrinking starts from the design size at each call, so a short name after a long one is
    // large again. It stops at 9 pixels, where the ellipsis takes over.
    face.setPixelSize(pixels);
    while (pixels > 9 &&
           (QFontMetrics(face).horizontalAdvance(name_) > room || QFontMetrics(face).height() > band.height()))
        face.setPixelSize(--pixels);
    setFont(face);
    const QFontMetrics metrics(face);
    setText(metrics.elidedText(name_, Qt::ElideRight, room));
    const int height = std::min(metrics.height(), band.height());
    setGeometry(left, band.top() + (band.height() - height) / 2, room, height);
}

void FontNameLabel::TimerHintTimer()
{
    hide();
    // The timer repeats until stopped.
    TimerHint->stop();
}
