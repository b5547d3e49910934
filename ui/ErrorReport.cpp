#include "ui/ErrorReport.h"

QString ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ShowErrorReport(Dialogs& dialogs, const std::string& message, QWidget* parent)
{
    dialogs.ShowError(parent, ErrorReportText(QString::fromUtf8(message)));
}
