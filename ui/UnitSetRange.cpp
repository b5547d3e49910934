/*
 * Lets the user edit the range text and hands it back through RangeText. ShowModal centres the
 * dialog and runs it, or hands it to a test's hook; either way the show event fills the edit box
 * from RangeText. Ok writes the box back to RangeText before the dialog ends, while Cancel leaves
 * RangeText as it was.
 */
#include "ui/UnitSetRange.h"

#include "core/Range.h"
#include "ui/Controls.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {

TFormSetRange::ShowModalHook& Hook()
{
    static TFormSetRange::ShowModalHook hook;
    return hook;
}

} // namespace

TFormSetRange::TFormSetRange(QWidget* parent) : QDialog(parent), RangeText(fc::kDefaultRangeText)
{
    setObjectName(QStringLiteral("FormSetRange"));
    setWindowTitle(QStringLiteral("Range"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(true);

    // Laid out at 96 dpi with a text height of 13.
    const LayoutScale s(QStringLiteral("Tahoma"), 11, 96, 13, ScreenDpi());
    setFont(s.Font());
    setFixedSize(s(264), s(95));

    RangeLabel = new QLabel(QStringLiteral("ASCII Range : "), this);
    RangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    RangeLabel->setGeometry(s(8), s(12), s(72), s(13));

    EditRange = new QLineEdit(this);
    EditRange->setObjectName(QStringLiteral("EditRange"));
    EditRange->setGeometry(s(80), s(8), s(180), s(21));

    // Only the top line of the bevel shows.
    ButtonBevel = new QFrame(this);
    ButtonBevel->setObjectName(QStringLiteral("ButtonBevel"));
    ButtonBevel->setFrameShape(QFrame::HLine);
    ButtonBevel->setFrameShadow(QFrame::Sunken);
    // Needs the size fixed above: at a scale of 1 the line lies at 95 - 38 = 57, above the buttons
    // at 64.
    ButtonBevel->setGeometry(0, height() - s(38), width(), 2);

    Ok = new QPushButton(QStringLiteral("Ok"), this);
    Ok->setObjectName(QStringLiteral("Ok"));
    Ok->setGeometry(s(104), s(64), s(75), s(25));
    Ok->setDefault(true);
    Ok->setAutoDefault(true);

    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    Cancel->setObjectName(QStringLiteral("Cancel"));
    Cancel->setGeometry(s(184), s(64), s(75), s(25));
    // Otherwise Cancel would become the default button on getting the focus, and Enter would
    // cancel.
    Cancel->setAutoDefault(false);

    // The edit box first: the dialog opens for typing, Enter is Ok, Escape Cancel.
    setTabOrder(EditRange, Ok);
    setTabOrder(Ok, Cancel);

    connect(Ok, &QPushButton::clicked, this, &TFormSetRange::OkClick);
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSetRange::~TFormSetRange() = default;

void TFormSetRange::SetShowModalHook(ShowModalHook hook)
{
    Hook() = std::move(hook);
}

int TFormSetRange::ShowModal()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    if (Hook()) {
        // Clears the result an earlier showing left. The dialog is shown before the hook runs, so
        // the hook finds the box filled.
        setResult(QDialog::Rejected);
        show();
        const int result = Hook()(*this);
        hide();
        return result;
    }
    return exec();
}

void TFormSetRange::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, such as on restoring a minimized window;
    // refilling the box then would lose what was typed.
    if (!event->spontaneous()) FormShow();
}

void TFormSetRange::FormShow()
{
    EditRange->setText(QString::fromStdString(RangeText));
    // Typing replaces the whole range at once.
    EditRange->selectAll();
    EditRange->setFocus(Qt::OtherFocusReason);
}

void TFormSetRange::OkClick()
{
    // Stored before accept, which ends the modal loop and lets the caller read it. The text is
    // taken as typed, even when empty.
    RangeText = EditRange->text().toStdString();
    accept();
}
