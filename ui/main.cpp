// Font Converter: the desktop program.
#include "ui/ErrorReport.h"
#include "ui/QtAdapters.h"
#include "ui/DataWindow.h"
#include "ui/MainWindow.h"
#include "ui/RangeDialog.h"
#include "ui/model/MainModel.h"

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include "platform/Windows.h"
#endif

#ifndef FC_VERSION
#define FC_VERSION "unknown"
#endif
#ifndef FC_APP_ID
#define FC_APP_ID "font-converter"
#endif

namespace {

constexpr const char* kProgramName = "font-converter";

constexpr const char* kUsageText = R"(Usage: font-converter [options] [PROJECT.fcproj]
Starts the Font Converter window: choose a font, a style and a size, press
Convert, and the bitmap-font include file goes to the clipboard or to the
host IDE. font-converter-cli makes the same bytes from the command line.
A project file named is opened at start (as a file manager opens one).

  -h, --help     this text
  --version      the version

Qt's own options are accepted too, for example -platform offscreen.
)";

// --help and --version are answered before the window system is touched, so
// they work without a display (in a build container, over ssh).
bool Asked(int argc, char** argv, const char* longName, const char* shortName)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], longName) == 0 || (shortName && std::strcmp(argv[i], shortName) == 0)) return true;
    return false;
}

// The text of --help or --version on standard output. A Windows GUI
// program has no console of its own: its standard output works when it
// was redirected (font-converter --help > help.txt); else the text goes to
// the console of the command prompt it was started from, and without one
// into a message box.
void Say(const std::string& text)
{
#ifdef _WIN32
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE || ::GetFileType(out) == FILE_TYPE_UNKNOWN) {
        const std::wstring wide = fc::win::Widen(text).value_or(L"");
        if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
            const HANDLE console =
                ::CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            DWORD written = 0;
            // The prompt came back when the program started: a line break first.
            const std::wstring shown = L"\r\n" + wide;
            if (console != INVALID_HANDLE_VALUE &&
                ::WriteConsoleW(console, shown.c_str(), static_cast<DWORD>(shown.size()), &written, nullptr)) {
                ::CloseHandle(console);
                return;
            }
            if (console != INVALID_HANDLE_VALUE) ::CloseHandle(console);
        }
        ::MessageBoxW(nullptr, wide.c_str(), L"Font Converter", MB_OK | MB_ICONINFORMATION);
        return;
    }
#endif
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (Asked(argc, argv, "--help", "-h")) {
        Say(kUsageText);
        return 0;
    }
    if (Asked(argc, argv, "--version", nullptr)) {
        Say(std::string(kProgramName) + " " + FC_VERSION + "\n");
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    QApplication::setApplicationVersion(QStringLiteral(FC_VERSION));
    // Lets the desktop match the window to the installed menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(FC_APP_ID));

    // The model first, then the windows over it; the main window is given
    // the range dialog and the data window it works with.
    QtClipboard clipboard;
    fc::ui::MainModel model(fc::LibraryHostLink(), clipboard);
    RangeDialog formSetRange;
    DataWindow formData(model);
    MainWindow mainForm(model, formSetRange, formData);
    QApplication::setWindowIcon(mainForm.windowIcon());

    mainForm.show();
    // Qt has taken its own options out: what is left is a project to open.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) mainForm.OpenProject(arguments.at(1));
    return app.exec();
}
