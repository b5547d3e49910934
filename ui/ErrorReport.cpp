#include "ui/ErrorReport.h"

#include <QApplication>
#include <QMessageBox>

namespace {

ErrorReportHook& Hook()
{
    static ErrorReportHook hook;
    return hook;
}

} // namespace

QString ErrorReportText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void SetErrorReportHook(ErrorReportHook hook)
{
    Hook() = std::move(hook);
}

void ShowErrorReport(const std::string& message, QWidget* parent)
{
    const QString text = ErrorReportText(QString::fromUtf8(message));
    if (Hook()) {
        Hook()(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok, parent);
    box.exec();
}
