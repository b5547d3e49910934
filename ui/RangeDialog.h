// The range dialog: edits the text that selects which character codes
// become glyphs ("32 - 126" unless the user changes it). Under the box it
// says, as the person types, how many codes the text selects, or what in it
// does not select what it seems to (the same words as the command line's
// warnings); the text is taken as typed all the same.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class RangeDialog : public QDialog {
    Q_OBJECT
public:
    explicit RangeDialog(QWidget* parent = nullptr);
    ~RangeDialog() override;

    // The range text the dialog opens with, and after Ok the one typed (UTF-8).
    std::string RangeText;

    // Shows the dialog modally; returns QDialog::Accepted for Ok.
    int ShowModal();
    // Tests stand in for the modal loop: the hook gets the shown dialog and
    // returns its result (typically after clicking one of its buttons).
    using ShowModalHook = std::function<int(RangeDialog& dialog)>;
    static void SetShowModalHook(ShowModalHook hook);

    QLabel* RangeLabel;
    QLineEdit* EditRange;
    QLabel* RangeNote;  // the warnings, or how many codes the text selects
    QFrame* ButtonBevel;
    QPushButton* Ok;
    QPushButton* Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void OkClick();
    void EditRangeChange();
};

