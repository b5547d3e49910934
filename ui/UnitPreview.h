// The preview window: the table in the data window, read back from its text
// and drawn from the decoded bytes. Hand edits show as they are typed; what
// the reader finds wrong is listed by line, and a double-click on a problem
// takes the data window to that line.
#pragma once

#include "preview/Picture.h"
#include "writer/Reader.h"

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSpinBox;
class QTimer;
class TFormData;

// A picture as a Qt image, pixel for pixel.
class QImage;
QImage ToImage(const fc::Picture& picture);

class TFormPreview : public QWidget {
    Q_OBJECT
public:
    // Shows the table of data's text box; created by the data window, which owns it.
    explicit TFormPreview(TFormData* data, QWidget* parent = nullptr);

    // Reads the data window's text again and redraws (done by itself on
    // every change while the window is shown).
    void Refresh();
    const fc::DecodedTable& Table() const { return table_; }
    // A refresh is waiting to be made.
    bool Pending() const;

    // ---- event handlers ----
    void ProblemListActivated(QListWidgetItem* item);
    void SavePictureClick();
    // Writes the --preview picture of the current table; throws fc::Error
    // when the table has problems or the file cannot be written.
    void SavePictureTo(const std::string& path);

    // ---- controls ----
    QLabel* SummaryLabel;
    QListWidget* ProblemList;
    QSpinBox* Magnification;
    QSpinBox* DisplayWidth;
    QSpinBox* DisplayHeight;
    QLineEdit* SampleText;
    QLabel* SheetView;
    QLabel* DisplayView;
    QPushButton* SavePictureButton;
    QTimer* RefreshTimer;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Redraw();

    // The code page of the data window's 8-bit text.
    int CodePage() const;
    TFormData* data_;
    fc::DecodedTable table_;
};
