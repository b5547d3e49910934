// The font-name preview: the chosen family's name shown in its own face on
// the white band beside the two lines, for two seconds after each apply.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPixmap>

class QTimer;

class FontNameLabel : public QLabel {
public:
    // `band` is the white band the name shows on; `lines` the two lines it
    // stays clear of; `designLeft` where the layout puts it at the latest.
    FontNameLabel(QWidget* parent, QWidget* band, QLabel* fontLine, QLabel* sizeLine, int designPixels, int designLeft);

    // Shows the name in its face (an empty name leaves the face as it was)
    // and hides it again TimerHint's two seconds later. The face of a font
    // file (`fontFile`) is drawn by the converter's own font backend, never
    // by the toolkit: the file is not the window's to map, and its family
    // must not change the window's own text. A file that cannot be drawn
    // shows its name in the window's face.
    void ShowFontPreview(const QString& name, const QString& fontFile = QString());
    // Places the shown name right of the longer line, shrinking its face
    // to fit the band and cutting it with an ellipsis when even that is too long.
    void Place();
    // TimerHint's tick: the preview goes.
    void TimerHintTimer();

    QTimer* TimerHint;

private:
    QWidget* band_;
    QLabel* fontLine_;
    QLabel* sizeLine_;
    int designPixels_;
    int designLeft_;
    QString name_;  // the name as shown, before any cut
    QString fontFile_;  // the font file the name is drawn with; empty: a family's face

    // The name drawn from the font file to fit `room` x `height`; a null
    // pixmap when the file cannot be drawn.
    QPixmap FilePicture(int room, int height) const;
};
