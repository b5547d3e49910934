// The program's one way of telling the user that something failed: a modal
// message box captioned with the application title (through the Dialogs).
// Qt does not carry exceptions through its event loop, so every event
// handler catches and ends here; the handler stops at the failure and the
// timers keep running.
#pragma once

#include "ui/Dialogs.h"

#include <QString>

#include <exception>
#include <string>

class QWidget;

// The application title: the error report's caption.
inline constexpr char kApplicationTitle[] = "Font Converter";

// The message as shown: a sentence, its first letter capital, a full stop
// appended when the last character sorts above "." (so "... value" gets
// one, "... (x)" or "done." does not).
QString ErrorReportText(const QString& message);

// Shows the report for message (UTF-8) modally over parent.
void ShowErrorReport(Dialogs& dialogs, const std::string& message, QWidget* parent = nullptr);

// Runs one event handler's body; a failure becomes the error report.
template <class Body>
void RunHandler(Dialogs& dialogs, QWidget* parent, Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        ShowErrorReport(dialogs, e.what(), parent);
    }
}
