/*
 * Puts the questions to the person through Qt's file dialogs and message boxes. Each call blocks
 * until it is answered and returns a plain value, so nothing carries over from one call to the
 * next. The two question boxes get their captions from GiveMnemonics once their buttons exist, and
 * SystemDialogs hands out one shared instance.
 */
#include "ui/Dialogs.h"

#include "ui/ErrorReport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

// The question boxes' buttons, each with its letter for Alt (Qt's own
// captions have none on most platforms).
void GiveMnemonics(QMessageBox& box)
{
    const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
        {QMessageBox::Save, "&Save"}, {QMessageBox::Discard, "&Discard"}, {QMessageBox::Cancel, "&Cancel"}};
    // button() gives null for a button the box lacks, so one table serves AskSave and also
    // AskDiscard, which has no Save.
    for (const auto& [which, caption] : captions)
        if (QAbstractButton* button = box.button(which)) button->setText(QLatin1String(caption));
}

class QtDialogs final : public Dialogs {
public:
    QString OpenFileName(QWidget* over, const QString& title, const QString& folder, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(over, title, folder, filter);
    }

    QString SaveFileName(QWidget* over, const QString& title, const QString& proposed, const QString& filter,
                         const QString& suffix) override
    {
        // A dialog object is needed because the static save call takes no default suffix.
        // `proposed` goes in as the directory; a file name at its end is preselected. With the
        // suffix "inc", a typed "table" comes back as "table.inc".
        QFileDialog dialog(over, title, proposed, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        return dialog.selectedFiles().front();
    }

    bool AskDiscard(QWidget* over, const QString& question, const QString& detail) override
    {
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), question,
                        QMessageBox::Discard | QMessageBox::Cancel, over);
        box.setInformativeText(detail);
        GiveMnemonics(box);
        // Enter keeps the table: only a deliberate choice loses it.
        box.setDefaultButton(QMessageBox::Cancel);
        // Escape and the close button answer as Cancel, so nothing but a press of Discard gives
        // true.
        return box.exec() == QMessageBox::Discard;
    }

    SaveAnswer AskSave(QWidget* over, const QString& question, const QString& detail) override
    {
        QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), question,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, over);
        box.setInformativeText(detail);
        GiveMnemonics(box);
        box.setDefaultButton(QMessageBox::Save);
        box.setEscapeButton(QMessageBox::Cancel);
        switch (box.exec()) {
        case QMessageBox::Save: return SaveAnswer::Save;
        case QMessageBox::Discard: return SaveAnswer::Discard;
        // A box closed without a choice also lands here, through the escape button.
        default: return SaveAnswer::Cancel;
        }
    }

    void ShowError(QWidget* over, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, over);
        box.exec();
    }

    int RunModal(QDialog& dialog) override { return dialog.exec(); }
};

}  // namespace

Dialogs& SystemDialogs()
{
    // Made at the first call and kept until the program ends, so callers may hold the reference
    // but must not delete it.
    static QtDialogs dialogs;
    return dialogs;
}
