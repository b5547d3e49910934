// The range dialog: edits the text that selects which character codes
// become glyphs ("32 - 126" unless the user changes it). Under the box it
// says, as the person types, how many codes the text selects, or what in it
// does not select what it seems to (the same words as the command line's
// warnings); the text is taken as typed all the same. "From a Program..."
// joins the characters of a BASIC program's string literals to the text,
// and says what of them the code page lacks; a large program is read off
// the window's thread, the dialog answering meanwhile.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class Dialogs;
class QFrame;
class QTimer;
namespace fc::ui {
struct ProgramRange;
}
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
    // The code page a program's characters are read in ("From a program...").
    int CodePage = 1252;

    // Shows the dialog modally, in the middle of the screen, through the
    // dialogs; returns QDialog::Accepted for Ok.
    int ShowModal(Dialogs& dialogs);

    QLabel* RangeLabel;
    QLineEdit* EditRange;
    QLabel* RangeNote;  // the warnings, or how many codes the text selects
    QFrame* ButtonBevel;
    // Joins a BASIC program's characters (its string literals) to the range.
    QPushButton* FromProgram;
    QPushButton* Ok;
    QPushButton* Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowRange();
    void AcceptRange();
    void DescribeRange();
    void AddProgram();
    // Takes what reading a program gave: its codes joined to the range, or its failure.
    void TakeProgram(const fc::ui::ProgramRange& added, const std::string& error);
    // A large program is read off the window's thread; this polls for its end.
    void PollProgram();

    Dialogs* dialogs_ = nullptr;
    struct ProgramJob;
    std::shared_ptr<ProgramJob> job_;  // the program being read, shared with its thread
    QTimer* jobTimer_ = nullptr;
    // What reading the program said, shown above the range's own words
    // until the person types in the box.
    QStringList programNotes_;
};
