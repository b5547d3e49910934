// Font Converter: the desktop program.
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"
#include "ui/UnitData.h"
#include "ui/UnitMain.h"
#include "ui/UnitSetRange.h"
#include "ui/model/MainModel.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

#ifndef FC_VERSION
#define FC_VERSION "unknown"
#endif
#ifndef FC_APP_ID
#define FC_APP_ID "font-converter"
#endif

namespace {

constexpr const char* kProgramName = "font-converter";

constexpr const char* kUsageText = R"(Usage: font-converter [options]
Starts the Font Converter window: choose a font, a style and a size, press
Convert, and the bitmap-font include file goes to the clipboard or to the
host IDE. font-converter-cli makes the same bytes from the command line.

  -h, --help     this text
  --version      the version

Qt's own options are accepted too, for example -platform offscreen.
)";

// --help and --version are answered before the window system is touched, so
// they work without a display (in a build container, over ssh).
bool Asked(int argc, char** argv, const char* longName, const char* shortName)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], longName) == 0 || (shortName && std::strcmp(argv[i], shortName) == 0))
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (Asked(argc, argv, "--help", "-h")) {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    if (Asked(argc, argv, "--version", nullptr)) {
        std::printf("%s %s\n", kProgramName, FC_VERSION);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(FC_VERSION));
    // Lets the desktop match the window to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(FC_APP_ID));

    // The model first, then the windows over it; the main window is given
    // the range dialog and the data window it works with.
    TClipboard clipboard;
    fc::ui::MainModel model(fc::LibraryHostLink(), clipboard);
    TFormSetRange formSetRange;
    TFormData formData(model);
    TMainForm mainForm(model, formSetRange, formData);
    QApplication::setWindowIcon(mainForm.windowIcon());

    mainForm.show();
    return app.exec();
}
