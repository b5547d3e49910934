// What the desktop program's tests share: the three windows created and shown
// as the program does it, the error report captured instead of a modal box,
// and a run driven tick by tick.
#pragma once

#include "core/Text.h"
#include "run/Run.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/UnitData.h"
#include "ui/UnitMain.h"
#include "ui/UnitSetRange.h"

#include <QClipboard>
#include <QSettings>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

// Keeps the program's stored settings in a folder of the test's own, so a
// test never reads or changes the user's; empty unless keep is asked for.
inline void IsolateSettings(bool keep = false)
{
    static QTemporaryDir folder;
    static const bool set = [] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    (void)set;
    if (!keep) {
        QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("font-converter"),
                         QStringLiteral("font-converter"));
        stored.clear();
        stored.sync();
    }
}

// The three windows in the program's order, the main one shown and active.
// Every Program starts without stored settings unless keepSettings says so.
class Program {
public:
    explicit Program(bool keepSettings = false)
    {
        IsolateSettings(keepSettings);
        SetErrorReportHook([this](const QString& text) { reports.push_back(text); });
        main = std::make_unique<TMainForm>();
        range = std::make_unique<TFormSetRange>();
        data = std::make_unique<TFormData>();
    }
    ~Program()
    {
        SetErrorReportHook(nullptr);
        TFormSetRange::SetShowModalHook(nullptr);
        TFormData::SetSaveFileHook(nullptr);
        TMainForm::SetOpenFileHook(nullptr);
        data.reset();
        range.reset();
        main.reset();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the main window and waits until it is active (its first activation sets the options).
    bool Start()
    {
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main.get());
    }

    // The status bar's text, as the user reads it.
    QString Status() const { return main->StatusPanel->text(); }

    // Chooses entries as a click in the drop-down list would, without applying anything.
    void Choose(TAutoComboBox* box, const QString& text)
    {
        box->SetItemIndex(box->IndexOfNoCase(text));
    }

    // Types into a box key by key as the user does (the text replaces what
    // is selected), without finishing: nothing is applied yet.
    static void TypeOnly(TAutoComboBox* box, const QString& text)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
    }
    // Types and presses Enter, which applies what the box shows.
    static void Type(TAutoComboBox* box, const QString& text)
    {
        TypeOnly(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Ticks the conversion timer until the run ends; the status after each tick.
    QStringList RunTicks(int limit = 1000)
    {
        QStringList statuses;
        while (main->ConvertTimer->isActive() && statuses.size() < limit) {
            main->ConvertTimerTimer();
            statuses.push_back(Status());
        }
        return statuses;
    }

    std::unique_ptr<TMainForm> main;
    std::unique_ptr<TFormSetRange> range;
    std::unique_ptr<TFormData> data;
    QStringList reports;
};

inline QString FromCp1252(const std::string& text)
{
    return QString::fromStdString(fc::Cp1252ToUtf8(text));
}

inline QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// The option flags as the first activation sets them, changed as a test says.
inline fc::Options DefaultOptions()
{
    fc::Options options;
    options.SetDefaults();
    return options;
}

// What the command line prints for these settings, as Unicode text.
inline QString CommandLineText(const std::string& font, const std::string& style, const std::string& size,
                               const fc::Options& options, const std::string& range,
                               int codePage = fc::kDefaultCodePage)
{
    fc::Settings settings;
    settings.CodePage = codePage;
    settings.FontName = font;
    settings.StyleText = style;
    settings.SizeText = size;
    settings.Dpi = ScreenDpi();
    return QString::fromStdString(fc::CodePageToUtf8(fc::ConvertToText(settings, options, range), codePage));
}
