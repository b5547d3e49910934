// Font Converter: the desktop program.
#include "ui/ErrorReport.h"
#include "ui/UnitData.h"
#include "ui/UnitMain.h"
#include "ui/UnitSetRange.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));

    // The three windows in this order: showing the main window uses the range dialog.
    TMainForm mainForm;
    TFormSetRange formSetRange;
    TFormData formData;
    QApplication::setWindowIcon(mainForm.windowIcon());

    mainForm.show();
    return app.exec();
}
