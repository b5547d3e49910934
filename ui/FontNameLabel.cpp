/*
 * Shows a font's name in its own face beside two lines of text, and hides it again after two
 * seconds. ShowFontPreview stores the name and file, and Place fits them into the band: as a
 * picture drawn from the file, or as text when there is no file or the drawing fails. The band and
 * both lines are measured anew at each Place, so their text and geometry must be set before the
 * call.
 */
#include "ui/FontNameLabel.h"

#include "ui/QtAdapters.h"
#include "ui/model/FontNamePicture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPalette>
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

void FontNameLabel::ShowFontPreview(const QString& name, const QString& fontFile)
{
    name_ = name;
    fontFile_ = fontFile;
    if (!name.isEmpty() && fontFile.isEmpty()) {
        QFont face = font();
        face.setFamily(name);
        setFont(face);
    }
    Place();
    // Restarting gives a new name its full two seconds, even while an earlier one is still
    // showing.
    TimerHint->stop();
    TimerHint->start();
    show();
}

QPixmap FontNameLabel::FilePicture(int room, int height) const
{
    // room and height are in logical pixels, while the bitmap is in device pixels: at a ratio of
    // 2, a room of 100 holds 200 bitmap columns.
    const qreal ratio = devicePixelRatioF();
    const std::string file = FileNameToStd(fontFile_);
    const std::string name = name_.toStdString();
    try {
        // The largest size up to the design's whose drawing fits the band.
        int pixels = designPixels_;
        fc::GlyphBitmap bitmap = fc::ui::DrawFontName(file, name, qRound(pixels * ratio));
        while (pixels > 9 && (bitmap.Width() > room * ratio || bitmap.Height() > height * ratio))
            bitmap = fc::ui::DrawFontName(file, name, qRound(--pixels * ratio));
        // At 9 pixels the shrinking stops, and a name still too wide is cut at the right.
        const int width = std::min(bitmap.Width(), static_cast<int>(room * ratio));
        // A width of zero would make a null image, which Place would take for a failed drawing.
        QImage image(std::max(1, width), bitmap.Height(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        const QRgb ink = palette().color(QPalette::WindowText).rgba();
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < width; ++x)
                if (bitmap.IsInk(x, y)) image.setPixel(x, y, ink);
        QPixmap picture = QPixmap::fromImage(image);
        picture.setDevicePixelRatio(ratio);
        return picture;
    } catch (const std::exception&) {
        return QPixmap();  // shown in the window's face instead
    }
}

void FontNameLabel::Place()
{
    const int margin = fontLine_->x();
    const int gap = QFontMetrics(sizeLine_->font()).horizontalAdvance(QLatin1Char(' ')) * 2;
    const int linesEnd = margin + std::max(QFontMetrics(fontLine_->font()).horizontalAdvance(fontLine_->text()),
                                           QFontMetrics(sizeLine_->font()).horizontalAdvance(sizeLine_->text()));
    // These are coordinates in the band's parent, and setGeometry below uses them unchanged, so
    // the label needs the same parent.
    const QRect band = band_->geometry().adjusted(1, 1, -1, -1);
    // With designLeft_ 120, lines ending at 150 and a gap of 8, the name starts at 158; a
    // band.right() of 399 and a margin of 8 then leave a room of 233.
    const int left = std::max(designLeft_, linesEnd + gap);
    const int room = std::max(0, band.right() - margin - left);
    if (!fontFile_.isEmpty()) {
        const QPixmap picture = FilePicture(room, band.height());
        if (!picture.isNull()) {
            setPixmap(picture);
            // A label showing a pixmap has no text for a screen reader to speak.
            setAccessibleName(name_);
            // The pixmap's height is in device pixels: 40 at a ratio of 2 is 20 here, set 5 below
            // the top of a band 30 high.
            const int height = std::min(qRound(picture.height() / picture.devicePixelRatio()), band.height());
            setGeometry(left, band.top() + (band.height() - height) / 2, room, height);
            return;
        }
    }
    QFont face = font();
    // A font file's name that cannot be drawn shows in the window's own face.
    if (!fontFile_.isEmpty() && parentWidget()) face.setFamily(parentWidget()->font().family());
    int pixels = designPixels_;
    face.setPixelSize(pixels);
    // Starts from the design's size each time, so a long name shown before does not keep the next
    // one small. What is too wide even at 9 pixels is elided below.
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
    // The timer repeats by itself, so it is stopped after its first tick.
    TimerHint->stop();
}
