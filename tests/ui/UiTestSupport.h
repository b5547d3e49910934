// What the desktop program's tests share: the three windows created and shown
// as the program does it, the error report captured instead of a modal box,
// and a run driven tick by tick.
#pragma once

#include "core/Text.h"
#include "run/Run.h"
#include "ui/ConflictDialog.h"
#include "ui/Controls.h"
#include "ui/ErrorReport.h"
#include "ui/FontNameLabel.h"
#include "ui/QtAdapters.h"
#include "ui/DataWindow.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/PreviewWindow.h"
#include "ui/RangeDialog.h"
#include "ui/model/MainModel.h"

#include <QClipboard>
#include <QSettings>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStringList>
#include <QTextCursor>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

// How long a test waits for something the program does in the background (a
// conversion, a preview redrawn, a window activated). Qt's QTRY_* wait 5 s,
// which a loaded machine running the sanitizer builds side by side overruns;
// a wait ends as soon as its condition holds, so a long limit costs nothing
// when all is well.
inline constexpr int kUiWaitMs = 60000;
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kUiWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kUiWaitMs)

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

// The dialogs answered by the test: each answer is a function the test
// sets; one not set answers Cancel (and an error report is recorded).
class TestDialogs : public Dialogs {
public:
    std::function<QString()> openFontFile;  // Open Font File
    std::function<QString()> openIncludeFile;  // Open Include File
    std::function<QString(const QString& proposed)> saveTable;  // Save As (the table)
    std::function<QString(const QString& proposed)> savePicture;  // Save Picture
    std::function<bool(const QString& question)> discard;  // true: Discard
    std::function<SaveAnswer(const QString& question, const QString& detail)> save;
    std::function<void(const QString& text)> error;
    std::function<int(RangeDialog& dialog)> range;  // after clicking its buttons, its result
    std::function<QString()> openGlyphFont;  // the glyph-sources dialog's Browse...
    std::function<QString()> openProgram;  // the range dialog's From a Program...
    std::function<int(QDialog& dialog)> modal;  // any other dialog of the program's own, as range
    std::function<QString()> openProject;  // Open Project
    std::function<QString(const QString& proposed)> saveProject;  // Save Project As
    std::function<int(ConflictDialog& dialog)> conflicts;  // the fixes that no longer fit, as range

    QString OpenFileName(QWidget*, const QString& title, const QString&, const QString&) override
    {
        const auto& answer = title.contains(QStringLiteral("Include"))   ? openIncludeFile
                             : title.contains(QStringLiteral("Glyph"))   ? openGlyphFont
                             : title.contains(QStringLiteral("Program")) ? openProgram
                             : title.contains(QStringLiteral("Project")) ? openProject
                                                                         : openFontFile;
        return answer ? answer() : QString();
    }
    QString SaveFileName(QWidget*, const QString& title, const QString& proposed, const QString&,
                         const QString&) override
    {
        const auto& answer = title.contains(QStringLiteral("Picture"))   ? savePicture
                             : title.contains(QStringLiteral("Project")) ? saveProject
                                                                         : saveTable;
        return answer ? answer(proposed) : QString();
    }
    bool AskDiscard(QWidget*, const QString& question, const QString& detail) override
    {
        details.push_back(detail);
        return discard && discard(question);
    }
    SaveAnswer AskSave(QWidget*, const QString& question, const QString& detail) override
    {
        return save ? save(question, detail) : SaveAnswer::Cancel;
    }
    void ShowError(QWidget*, const QString& text) override
    {
        if (error) error(text);
    }
    int RunModal(QDialog& dialog) override
    {
        if (auto* conflict = dynamic_cast<ConflictDialog*>(&dialog)) {
            if (!conflicts) return QDialog::Rejected;
            dialog.show();
            const int result = conflicts(*conflict);
            dialog.hide();
            return result;
        }
        auto* shown = dynamic_cast<RangeDialog*>(&dialog);
        if (shown ? !range : !modal) return QDialog::Rejected;
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        const int result = shown ? range(*shown) : modal(dialog);
        dialog.hide();
        return result;
    }
    QStringList details;  // what each discard question said of the table
};

// The model and the three windows as the program makes them, the main one
// shown and active. Every Program starts without stored settings unless
// keepSettings says so.
class Program {
public:
    explicit Program(bool keepSettings = false)
    {
        IsolateSettings(keepSettings);
        dialogs.error = [this](const QString& text) { reports.push_back(text); };
        // The question before an edited table goes: recorded, and answered as `discard` says.
        dialogs.discard = [this](const QString& question) {
            questions.push_back(question);
            return discard;
        };
        model = std::make_unique<fc::ui::MainModel>(fc::LibraryHostLink(), clipboard);
        range = std::make_unique<RangeDialog>();
        data = std::make_unique<DataWindow>(*model, dialogs);
        main = std::make_unique<MainWindow>(*model, *range, *data, dialogs);
    }
    ~Program()
    {
        // The program's end asks nothing more of the test.
        dialogs.save = [](const QString&, const QString&) { return Dialogs::SaveAnswer::Discard; };
        main.reset();
        data.reset();
        range.reset();
        model.reset();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Shows the main window and waits until it is active (its first activation sets the options).
    bool Start()
    {
        main->show();
        main->activateWindow();
        return QTest::qWaitForWindowActive(main.get(), kUiWaitMs);
    }

    // The status bar's text, as the user reads it.
    QString Status() const { return main->StatusPanel->text(); }

    // Chooses entries as a click in the drop-down list would, without applying anything.
    void Choose(AutoComboBox* box, const QString& text) { box->SetItemIndex(box->IndexOfNoCase(text)); }

    // Types into a box key by key as the user does (the text replaces what
    // is selected), without finishing: nothing is applied yet.
    static void TypeOnly(AutoComboBox* box, const QString& text)
    {
        box->setFocus(Qt::MouseFocusReason);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box, text);
    }
    // Types and presses Enter, which applies what the box shows.
    static void Type(AutoComboBox* box, const QString& text)
    {
        TypeOnly(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Ticks the conversion timer until the run ends; the status after each tick.
    QStringList RunTicks(int limit = 1000)
    {
        QStringList statuses;
        while (main->ConvertTimer->isActive() && statuses.size() < limit) {
            main->ConvertNextGlyph();
            statuses.push_back(Status());
        }
        return statuses;
    }

    // Converts with the settings as they stand, tick by tick, up to the delivery.
    void Convert()
    {
        QTest::mouseClick(main->ConvertButton, Qt::LeftButton);
        RunTicks();
    }
    // Types text at the end of the data window's table, as the person does.
    void EditTable(const QString& text)
    {
        data->show();
        data->TableBox->moveCursor(QTextCursor::End);
        data->TableBox->setFocus();
        QTest::keyClicks(data->TableBox, text);
    }

    QtClipboard clipboard;
    TestDialogs dialogs;
    std::unique_ptr<fc::ui::MainModel> model;
    std::unique_ptr<RangeDialog> range;
    std::unique_ptr<DataWindow> data;
    std::unique_ptr<MainWindow> main;
    QStringList reports;
    QStringList questions;
    bool discard = false;
};

inline QString FromCp1252(const std::string& text)
{
    return QString::fromStdString(fc::Cp1252ToUtf8(text));
}

inline QString ClipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// The options as a start sets them.
inline fc::Options DefaultOptions()
{
    return fc::Options{};
}
inline fc::Options CdataOptions(bool fixedWidth = false)
{
    fc::Options options;
    options.form = fc::TableForm::Cdata;
    options.fixedWidth = fixedWidth;
    return options;
}

// A request through the one settings parser, as the window's boxes give it.
inline fc::ConversionRequest Request(const std::string& font, const std::string& style, const std::string& size,
                                     const fc::Options& options, const std::string& range,
                                     int codePage = fc::kDefaultCodePage, const std::string& fontFile = {})
{
    fc::TypedSettings typed;
    typed.font = font;
    typed.fontFile = fontFile;
    typed.style = style;
    typed.size = size;
    typed.range = range;
    typed.codePage = std::to_string(codePage);
    typed.dpi = std::to_string(ScreenDpi());
    typed.options = options;
    fc::ParsedSettings parsed = fc::ParseSettings(typed);
    if (!parsed.Ok()) throw fc::Error(parsed.FirstError());
    return *parsed.request;
}

// What the command line writes for these settings: 8-bit bytes.
inline std::string CommandLineBytes(const std::string& font, const std::string& style, const std::string& size,
                                    const fc::Options& options, const std::string& range,
                                    int codePage = fc::kDefaultCodePage, const std::string& fontFile = {})
{
    return fc::Convert(Request(font, style, size, options, range, codePage, fontFile)).text;
}

// The same as Unicode text.
inline QString CommandLineText(const std::string& font, const std::string& style, const std::string& size,
                               const fc::Options& options, const std::string& range,
                               int codePage = fc::kDefaultCodePage)
{
    return QString::fromStdString(
        fc::CodePageToUtf8(CommandLineBytes(font, style, size, options, range, codePage), codePage));
}
