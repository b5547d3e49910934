#include "ui/ErrorReport.h"

QString ErrorReportText(const QString& message)
{
    QString text = message;
    // The messages the command line shares start in lower case after its
    // name ("font-converter-cli: cannot read ..."); here each is a sentence.
    if (!text.isEmpty() && text.front() >= QLatin1Char('a') && text.front() <= QLatin1Char('z'))
        text.front() = text.front().toUpper();
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) text += QLatin1Char('.');
    return text;
}

void ShowErrorReport(Dialogs& dialogs, const std::string& message, QWidget* parent)
{
    dialogs.ShowError(parent, ErrorReportText(QString::fromUtf8(message)));
}
