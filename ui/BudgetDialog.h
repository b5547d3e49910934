// Options > Flash Budget: the most bytes the table may take in flash, as
// the command line's --budget takes it; empty for none. A table over it is
// not delivered. The parser's message keeps the dialog open.
#pragma once

#include <QDialog>

#include <cstddef>
#include <optional>
#include <string>

class Dialogs;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class BudgetDialog : public QDialog {
    Q_OBJECT
public:
    explicit BudgetDialog(QWidget* parent = nullptr);
    ~BudgetDialog() override;

    // The budget the dialog opens with, and after Ok the one typed.
    std::string Budget;
    // What the last table took, said under the box ("" before a run).
    std::string LastTable;

    int ShowModal(Dialogs& dialogs);
    // The typed text with its digit groups joined ("1,000" is 1000), as
    // the program itself writes sizes; any other text as typed, trimmed.
    static QString WithoutDigitGroups(const QString& text);
    // The dialog over `parent` on `budget`, saying what the last table took
    // when there was one: the budget Ok takes, or nothing when it is
    // cancelled or the budget is as it was.
    static std::optional<std::string> Ask(QWidget* parent, Dialogs& dialogs, const std::string& budget,
                                          std::optional<std::size_t> lastTableBytes);

    QLabel* BudgetLabel;
    QLineEdit* EditBudget;
    QLabel* Note;
    QFrame* ButtonBevel;
    QPushButton* Ok;
    QPushButton* Cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AcceptBudget();
    void ShowHint();
};
