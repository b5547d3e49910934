// The question a Convert puts when fixes of the project no longer fit the
// font's drawing (another size, another font, another letter at the code):
// each such glyph with both pictures, as the font draws it now and as the
// person fixed it, level on the baseline, and a choice for each - keep the
// fix or take the new drawing - or for all at once. Convert goes on with the
// choices; Cancel converts nothing, and the fixes stay as they are.
#pragma once

#include "run/Project.h"
#include "ui/model/ProjectModel.h"

#include <QDialog>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;

// Two glyph pictures side by side on a grid of pixels, the baseline marked
// under both.
class GlyphPairView : public QWidget {
public:
    explicit GlyphPairView(fc::ConflictPictures pictures, QWidget* parent = nullptr);
    // Pixels on screen of one glyph pixel.
    int Scale() const { return scale_; }
    const fc::ConflictPictures& Pictures() const { return pictures_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Where each picture's grid lies.
    QRect DrawnRect() const;
    QRect FixedRect() const;
    int CaptionHeight() const;

    fc::ConflictPictures pictures_;
    int scale_ = 8;
};

class ConflictDialog : public QDialog {
    Q_OBJECT
public:
    // `codePage` names the characters at the codes.
    ConflictDialog(const std::vector<fc::FixConflict>& conflicts, int codePage, QWidget* parent = nullptr);
    ~ConflictDialog() override;

    // For each conflict, in order: true keeps the fix.
    std::vector<bool> Choices() const;
    // "Code 68 (D)".
    static QString GlyphName(int code, int codePage);

    QLabel* Intro;
    QScrollArea* List;
    std::vector<GlyphPairView*> Pictures;
    std::vector<QRadioButton*> KeepButtons;  // "Keep my fix", one a conflict
    std::vector<QRadioButton*> NewButtons;  // "Take the new drawing"
    QPushButton* KeepAllButton;
    QPushButton* NewAllButton;
    QPushButton* ConvertButton;
    QPushButton* CancelButton;
};
