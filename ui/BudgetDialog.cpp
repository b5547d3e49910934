/*
 * Asks for a flash budget in bytes and hands it back as text. Ask fills Budget and LastTable
 * before the dialog is shown, because showEvent copies the one into the edit box and ShowHint
 * builds the note from the other. Ok runs the typed text through WithoutDigitGroups and then
 * BudgetTextProblem; only text without a problem is stored in Budget and closes the dialog. The
 * note under the box is shared by the hint and the error.
 */
#include "ui/BudgetDialog.h"

#include "core/Text.h"

#include "ui/Controls.h"
#include "ui/DialogParts.h"
#include "ui/Dialogs.h"
#include "ui/model/DisplayChoices.h"

#include <QRegularExpression>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

BudgetDialog::BudgetDialog(QWidget* parent) : QDialog(parent)
{
    const LayoutScale s = SetUpDialog(*this, QStringLiteral("FormBudget"), QStringLiteral("Flash Budget"));

    BudgetLabel = new QLabel(QStringLiteral("Flash &budget (bytes):"), this);
    BudgetLabel->setObjectName(QStringLiteral("BudgetLabel"));
    EditBudget = new QLineEdit(this);
    EditBudget->setObjectName(QStringLiteral("EditBudget"));
    EditBudget->setPlaceholderText(QStringLiteral("none"));
    BudgetLabel->setBuddy(EditBudget);

    const DialogFoot foot = MakeDialogFoot(*this, s, QStringLiteral("Note"));
    Note = foot.note;
    ButtonBevel = foot.bevel;
    Ok = foot.ok;
    Cancel = foot.cancel;

    auto* edit = new QHBoxLayout;
    edit->setSpacing(s(6));
    edit->addWidget(BudgetLabel);
    edit->addWidget(EditBudget, 1);
    QVBoxLayout* layout = StartDialogLayout(*this, s);
    layout->addLayout(edit);
    EndDialogLayout(layout, foot, s, 340);

    setTabOrder(EditBudget, Ok);
    setTabOrder(Ok, Cancel);

    connect(Ok, &QPushButton::clicked, this, &BudgetDialog::AcceptBudget);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited comes from the person's typing and not from setText, so the first keystroke after
    // an error brings the hint back, and showEvent has to call ShowHint itself.
    connect(EditBudget, &QLineEdit::textEdited, this, &BudgetDialog::ShowHint);
}

BudgetDialog::~BudgetDialog() = default;

int BudgetDialog::ShowModal(Dialogs& dialogs)
{
    // The layout's size first, so the middle of the screen is the dialog's.
    adjustSize();
    FitWindowToScreen(this, ScreenFit::Center);
    return dialogs.RunModal(*this);
}

void BudgetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored;
    // filling the box again would lose what was typed.
    if (event->spontaneous()) return;
    EditBudget->setText(QString::fromStdString(Budget));
    EditBudget->selectAll();
    EditBudget->setFocus(Qt::OtherFocusReason);
    ShowHint();
}

void BudgetDialog::ShowHint()
{
    QString text = QStringLiteral("A table that takes more bytes in flash is not delivered; empty for no budget.");
    if (!LastTable.empty()) text += QLatin1Char(' ') + QString::fromStdString(LastTable);
    ShowDialogNote(Note, text, false);
}

QString BudgetDialog::WithoutDigitGroups(const QString& text)
{
    // "1,741" as the size line writes it, or "1 741", "1.741": groups of three
    // digits after the first, one separator throughout, are the number.
    static const QRegularExpression grouped(
        QStringLiteral("^[0-9]{1,3}(([,. '\\x{00A0}\\x{202F}])[0-9]{3})(\\2[0-9]{3})*$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = grouped.match(trimmed);
    if (!match.hasMatch()) return trimmed;
    return QString(trimmed).remove(match.captured(2));
}

void BudgetDialog::AcceptBudget()
{
    const std::string typed = WithoutDigitGroups(EditBudget->text()).toStdString();
    if (const std::string problem = fc::ui::BudgetTextProblem(typed); !problem.empty()) {
        ShowDialogNote(Note, QString::fromStdString(problem), true);
        EditBudget->selectAll();
        EditBudget->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Set only once the text has passed, so Budget keeps its old value after an error or Cancel.
    Budget = typed;
    accept();
}

std::optional<std::string> BudgetDialog::Ask(QWidget* parent, Dialogs& dialogs, const std::string& budget,
                                             std::optional<std::size_t> lastTableBytes)
{
    BudgetDialog dialog(parent);
    dialog.Budget = budget;
    // Tests whether there is a value, not its size, so a count of 0 would still be mentioned.
    if (lastTableBytes) dialog.LastTable = "The last table took " + fc::GroupedNumber(*lastTableBytes) + " bytes.";
    // The comparison is made on the joined text: typing "1,000" over a budget of "1000" counts as
    // no change.
    if (dialog.ShowModal(dialogs) != QDialog::Accepted || dialog.Budget == budget) return std::nullopt;
    return dialog.Budget;
}
