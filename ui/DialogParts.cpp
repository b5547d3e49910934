/*
 * Builds the shared frame, foot and layout of the small modal dialogs in steps that hand values
 * on. SetUpDialog gives the scale by which the later steps size things; MakeDialogFoot makes the
 * note, bevel and buttons; EndDialogLayout puts them under what the caller added to the layout
 * from StartDialogLayout. SetUpDialog has to come first, since the note's height is measured in
 * the font it sets. The widgets belong to the dialog, and DialogFoot only points at them.
 */
#include "ui/DialogParts.h"

#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

LayoutScale SetUpDialog(QDialog& dialog, const QString& objectName, const QString& title)
{
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(title);
    // CustomizeWindowHint turns the default hints off, so the title bar gets just the parts named
    // here.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    dialog.setModal(true);
    // Laid out at 96 dpi with a text height of 13.
    LayoutScale s(QStringLiteral("Tahoma"), 11, 96, 13, ScreenDpi());
    dialog.setFont(s.Font());
    return s;
}

QPushButton* DialogButton(const QString& text, const LayoutScale& s, QWidget* parent, const QString& objectName)
{
    auto* button = new QPushButton(text, parent);
    if (!objectName.isEmpty()) button->setObjectName(objectName);
    // A push button in a QDialog starts out auto-default and would take Enter whenever it has the
    // focus.
    button->setAutoDefault(false);
    button->setMinimumSize(s(75), s(25));
    return button;
}

DialogFoot MakeDialogFoot(QDialog& dialog, const LayoutScale& s, const QString& noteName)
{
    DialogFoot foot{};
    // Room for three lines of words, so the dialog keeps its size as they come and go.
    foot.note = new QLabel(&dialog);
    foot.note->setObjectName(noteName);
    foot.note->setWordWrap(true);
    foot.note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A minimum only: a longer note may still grow.
    foot.note->setMinimumHeight(QFontMetrics(dialog.font()).lineSpacing() * 3);
    foot.note->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Only the top line of the bevel shows.
    foot.bevel = new QFrame(&dialog);
    foot.bevel->setObjectName(QStringLiteral("ButtonBevel"));
    foot.bevel->setFrameShape(QFrame::HLine);
    foot.bevel->setFrameShadow(QFrame::Sunken);

    foot.ok = DialogButton(QStringLiteral("Ok"), s, &dialog, QStringLiteral("Ok"));
    foot.ok->setDefault(true);
    foot.ok->setAutoDefault(true);
    foot.cancel = DialogButton(QStringLiteral("Cancel"), s, &dialog, QStringLiteral("Cancel"));
    return foot;
}

void ShowDialogNote(QLabel* note, const QString& text, bool problem)
{
    // Starting from the window's palette, not the note's, lets a plain note lose the colour of an
    // earlier problem.
    QPalette colours = note->window()->palette();
    if (problem) colours.setColor(QPalette::WindowText, QColor(0xB0, 0x30, 0x00));
    note->setPalette(colours);
    note->setText(text);
}

QVBoxLayout* StartDialogLayout(QDialog& dialog, const LayoutScale& s)
{
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(s(8), s(8), s(8), s(6));
    layout->setSpacing(s(6));
    return layout;
}

void EndDialogLayout(QVBoxLayout* layout, const DialogFoot& foot, const LayoutScale& s, int designWidth, QWidget* left)
{
    auto* buttons = new QHBoxLayout;
    if (left) buttons->addWidget(left);
    buttons->addStretch(1);
    buttons->addWidget(foot.ok);
    buttons->addWidget(foot.cancel);
    layout->addWidget(foot.note);
    layout->addWidget(foot.bevel);
    // The row was made without a parent; adding it here gives it to the dialog's layout.
    layout->addLayout(buttons);
    layout->parentWidget()->setFixedWidth(s(designWidth));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
