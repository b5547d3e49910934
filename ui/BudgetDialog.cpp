#include "ui/BudgetDialog.h"

#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/model/DisplayChoices.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

BudgetDialog::BudgetDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormBudget"));
    setWindowTitle(QStringLiteral("Flash Budget"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    // Laid out as the range dialog: 96 dpi with a text height of 13.
    const LayoutScale s(QStringLiteral("Tahoma"), 11, 96, 13, ScreenDpi());
    setFont(s.Font());

    BudgetLabel = new QLabel(QStringLiteral("Flash &budget (bytes):"), this);
    BudgetLabel->setObjectName(QStringLiteral("BudgetLabel"));
    EditBudget = new QLineEdit(this);
    EditBudget->setObjectName(QStringLiteral("EditBudget"));
    EditBudget->setPlaceholderText(QStringLiteral("none"));
    BudgetLabel->setBuddy(EditBudget);

    Note = new QLabel(this);
    Note->setObjectName(QStringLiteral("Note"));
    Note->setWordWrap(true);
    Note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Note->setMinimumHeight(QFontMetrics(font()).lineSpacing() * 3);
    Note->setTextInteractionFlags(Qt::TextSelectableByMouse);

    ButtonBevel = new QFrame(this);
    ButtonBevel->setFrameShape(QFrame::HLine);
    ButtonBevel->setFrameShadow(QFrame::Sunken);

    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setDefault(true);
    Ok->setAutoDefault(true);
    Ok->setMinimumSize(s(75), s(25));
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setAutoDefault(false);
    Cancel->setMinimumSize(s(75), s(25));

    auto* edit = new QHBoxLayout;
    edit->setSpacing(s(6));
    edit->addWidget(BudgetLabel);
    edit->addWidget(EditBudget, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Ok);
    buttons->addWidget(Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(s(8), s(8), s(8), s(6));
    layout->setSpacing(s(6));
    layout->addLayout(edit);
    layout->addWidget(Note);
    layout->addWidget(ButtonBevel);
    layout->addLayout(buttons);
    setFixedWidth(s(340));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(EditBudget, Ok);
    setTabOrder(Ok, Cancel);

    connect(Ok, &QPushButton::clicked, this, &BudgetDialog::AcceptBudget);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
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
    if (event->spontaneous()) return;
    EditBudget->setText(QString::fromStdString(Budget));
    EditBudget->selectAll();
    EditBudget->setFocus(Qt::OtherFocusReason);
    ShowHint();
}

void BudgetDialog::ShowHint()
{
    Note->setPalette(palette());
    QString text = QStringLiteral("A table that takes more bytes in flash is not delivered; empty for no budget.");
    if (!LastTable.empty()) text += QLatin1Char(' ') + QString::fromStdString(LastTable);
    Note->setText(text);
}

void BudgetDialog::AcceptBudget()
{
    const std::string typed = EditBudget->text().trimmed().toStdString();
    if (const std::string problem = fc::ui::BudgetTextProblem(typed); !problem.empty()) {
        QPalette note = palette();
        note.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x00));
        Note->setPalette(note);
        Note->setText(QString::fromStdString(problem));
        EditBudget->selectAll();
        EditBudget->setFocus(Qt::OtherFocusReason);
        return;
    }
    Budget = typed;
    accept();
}
