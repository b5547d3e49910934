// Every question and file dialog the windows put to the person, behind one
// interface: the program shows the system's dialogs, and tests answer them.
#pragma once

#include <QString>

class QDialog;
class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A file to open; empty for Cancel.
    virtual QString OpenFileName(QWidget* over, const QString& title, const QString& folder, const QString& filter) = 0;
    // Where to save, `proposed` offered; a name typed without an extension
    // gets `suffix`. Empty for Cancel.
    virtual QString SaveFileName(QWidget* over, const QString& title, const QString& proposed, const QString& filter,
                                 const QString& suffix) = 0;
    // True to discard the edited table, false to keep it.
    virtual bool AskDiscard(QWidget* over, const QString& question, const QString& detail) = 0;
    enum class SaveAnswer { Save, Discard, Cancel };
    // Before the program ends with an edited table.
    virtual SaveAnswer AskSave(QWidget* over, const QString& question, const QString& detail) = 0;
    // The error report, its text as shown (ErrorReportText).
    virtual void ShowError(QWidget* over, const QString& text) = 0;
    // Runs a dialog of the program's own modally; its result.
    virtual int RunModal(QDialog& dialog) = 0;
};

// The system's dialogs.
Dialogs& SystemDialogs();
