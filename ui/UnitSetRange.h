// The range dialog: edits the text that selects which character codes
// become glyphs ("32 - 126" unless the user changes it).
#pragma once

#include <QDialog>

#include <functional>
#include <string>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TFormSetRange : public QDialog {
    Q_OBJECT
public:
    explicit TFormSetRange(QWidget* parent = nullptr);
    ~TFormSetRange() override;

    // The range text the dialog opens with, and after Ok the one typed (UTF-8).
    std::string RangeText;

    // Shows the dialog modally; returns QDialog::Accepted for Ok.
    int ShowModal();
    // Tests stand in for the modal loop: the hook gets the shown dialog and
    // returns its result (typically after clicking one of its buttons).
    using ShowModalHook = std::function<int(TFormSetRange& dialog)>;
    static void SetShowModalHook(ShowModalHook hook);

    QLabel* RangeLabel;
    QLineEdit* EditRange;
    QFrame* ButtonBevel;
    QPushButton* Ok;
    QPushButton* Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void OkClick();
};

