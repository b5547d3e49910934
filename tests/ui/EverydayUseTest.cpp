// The desktop program through a person's day: a table edited by hand is
// never discarded without asking, the focus stays where the person left it,
// the keys and the menus' letters reach every command, the window says
// which codes have no glyph and which family really draws the name, the
// range dialog says what a text selects as it is typed, and the data window
// keeps the code page its text was converted in.
#include "UiTestSupport.h"

#include "core/Range.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";  // 12 px: 9 pt at 96 dpi
const QString kKept = QStringLiteral(" Settings not applied: your changes to the table are kept");

QAction* CodePage(MainWindow& w, int page)
{
    return w.CodePageMenu->findChild<QAction*>(QStringLiteral("CodePage%1").arg(page));
}

// The settings as the model holds them, to tell whether an apply took them.
struct State {
    int points;
    fc::FontStyle style;
    int codePage;
    std::string range;
    bool fixedWidth;
    std::string fontFile;
    QString font, styleBox, size;
    bool operator==(const State&) const = default;
};
State StateOf(MainWindow& w)
{
    const fc::ui::MainModel& m = w.Model();
    return {m.CanvasPoints(),
            m.CanvasStyle(),
            m.CodePage(),
            m.RangeText(),
            m.Options().fixedWidth,
            m.FontFile(),
            w.FontBox->currentText(),
            w.StyleBox->currentText(),
            w.SizeBox->currentText()};
}

}  // namespace

class EverydayUseTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle)); }

    // Every step that applies the settings, or starts a run, asks before it
    // discards a table the person edited; Cancel leaves everything as it was.
    void editedTableIsAskedFor_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("discard");
        for (const char* step :
             {"size box", "style box", "font box", "range dialog", "code page", "fixed width", "font file", "F5"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, Discard").arg(QLatin1String(step))))
                << QString::fromLatin1(step) << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, Cancel").arg(QLatin1String(step))))
                << QString::fromLatin1(step) << false;
        }
    }

    void editedTableIsAskedFor()
    {
        QFETCH(QString, step);
        QFETCH(bool, discard);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.model->SetRangeText("65, 66");
        p.Convert();
        p.EditTable(QStringLiteral("' mine"));
        QVERIFY(p.model->TableEdited());
        const std::string table = p.data->TableBox->Text();
        const State before = StateOf(w);
        p.discard = discard;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, kUiWaitMs));

        if (step == "size box") {
            Program::Type(w.SizeBox, QStringLiteral("12"));
        } else if (step == "style box") {
            Program::Type(w.StyleBox, QStringLiteral("Bold"));
        } else if (step == "font box") {
            Program::Type(w.FontBox, QStringLiteral("DejaVu Serif"));
        } else if (step == "range dialog") {
            p.dialogs.range = [](RangeDialog& dialog) {
                dialog.EditRange->setText(QStringLiteral("65 - 90"));
                QTest::mouseClick(dialog.Ok, Qt::LeftButton);
                return dialog.result();
            };
            w.SetRangeItem->trigger();
        } else if (step == "code page") {
            CodePage(w, 1251)->trigger();
        } else if (step == "fixed width") {
            w.FixedWidthItem->trigger();
        } else if (step == "font file") {
            // The fixture has one size; the box shows it before the file is opened.
            p.Choose(w.SizeBox, QStringLiteral("9"));
            p.dialogs.openFontFile = [] { return QString::fromStdString(kFixture); };
            w.OpenFontFileItem->trigger();
        } else {
            QTest::keyClick(&w, Qt::Key_F5);
        }

        QCOMPARE(p.questions, QStringList{QString::fromLatin1(MainWindow::kDiscardQuestion)});
        QVERIFY(p.reports.isEmpty());
        if (discard) {
            // Gone, and replaced by what the step makes: nothing, or the new run's table.
            QVERIFY(!p.data->TableBox->toPlainText().contains(QStringLiteral("' mine")));
            QVERIFY(!p.model->TableEdited());
            QVERIFY(!(StateOf(w) == before) || step == "F5");
            if (step == "F5") QVERIFY(w.ConvertTimer->isActive());
            return;
        }
        // Kept: the text, the settings, the boxes and the menus as they were, and the reason said.
        QCOMPARE(p.data->TableBox->Text(), table);
        QVERIFY(p.model->TableEdited());
        QVERIFY(StateOf(w) == before);
        QVERIFY(CodePage(w, 1252)->isChecked());
        QVERIFY(!w.FixedWidthItem->isChecked());
        QVERIFY(!w.ConvertTimer->isActive());
        QCOMPARE(p.Status(), kKept);
        // The entry an opened file would have added is not left behind.
        QCOMPARE(w.FontBox->findText(QStringLiteral("Fc Fixture")), -1);
    }

    // What the program wrote itself is no edit; undone edits are none
    // either, nor is a table saved since; a failed apply asks nothing and
    // keeps the table.
    void onlyRealEditsAreAskedFor()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.model->SetRangeText("65");
        p.Convert();
        QVERIFY(!p.model->TableEdited());
        Program::Type(w.SizeBox, QStringLiteral("11"));
        QVERIFY(p.questions.isEmpty());
        QVERIFY(p.data->TableBox->Lines().empty());  // not edited: emptied without a word

        // Undo is on for the person's typing, and undoing it all is no edit.
        p.Convert();
        p.EditTable(QStringLiteral("' x"));
        QVERIFY(p.model->TableEdited());
        QVERIFY(p.model->Document().CanUndo());
        QTest::keyClick(p.data->TableBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!p.data->TableBox->toPlainText().contains(QStringLiteral("' x")));
        QVERIFY(!p.model->TableEdited());
        QTest::keyClick(p.data->TableBox, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(p.data->TableBox->toPlainText().contains(QStringLiteral("' x")));
        QVERIFY(p.model->TableEdited());
        // The program's own text cannot be undone away.
        for (int i = 0; i < 5; ++i) QTest::keyClick(p.data->TableBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(p.data->TableBox->toPlainText().contains(QStringLiteral("Code for A")));

        // A failed apply asks nothing and keeps the table.
        p.EditTable(QStringLiteral("' y"));
        const std::string table = p.data->TableBox->Text();
        Program::Type(w.SizeBox, QStringLiteral("abc"));
        QCOMPARE(p.reports, QStringList{"Size: 'abc' is not a valid integer value."});
        QVERIFY(p.questions.isEmpty());
        QCOMPARE(p.data->TableBox->Text(), table);
        QVERIFY(p.model->TableEdited());

        // Saved, the edits are kept in the file: nothing to ask about.
        QTemporaryDir folder;
        p.dialogs.saveTable = [&](const QString&) { return folder.filePath(QStringLiteral("t.inc")); };
        QVERIFY(p.data->SaveAs());
        QVERIFY(!p.model->TableEdited());
        Program::Type(w.SizeBox, QStringLiteral("12"));
        QVERIFY(p.questions.isEmpty());
        QCOMPARE(w.Model().CanvasPoints(), 12);
    }

    // After a dialog or a menu command the focus is back where the person left it.
    void focusReturns_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("command");
        for (const char* where : {"size box", "style box", "grid", "Convert"})
            for (const char* command :
                 {"Ctrl+R, Ok", "Ctrl+R, Cancel", "code page", "fixed width", "Ctrl+O, Cancel", "Ctrl+S"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(where), QLatin1String(command))))
                    << QString::fromLatin1(where) << QString::fromLatin1(command);
    }

    void focusReturns()
    {
        QFETCH(QString, where);
        QFETCH(QString, command);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QWidget* target = where == "size box"    ? static_cast<QWidget*>(w.SizeBox)
                          : where == "style box" ? static_cast<QWidget*>(w.StyleBox)
                          : where == "grid"      ? static_cast<QWidget*>(w.Grid)
                                                 : static_cast<QWidget*>(w.ConvertButton);
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        p.dialogs.range = [&](RangeDialog& dialog) {
            dialog.activateWindow();
            if (!QTest::qWaitForWindowActive(&dialog, kUiWaitMs)) return int(QDialog::Rejected);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("65 - 90"));
            QTest::keyClick(QApplication::focusWidget(), command.endsWith("Ok") ? Qt::Key_Return : Qt::Key_Escape);
            return dialog.result();
        };
        p.dialogs.openFontFile = [] { return QString(); };

        if (command.startsWith("Ctrl+R"))
            QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        else if (command == "Ctrl+O, Cancel")
            QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
        else if (command == "Ctrl+S")
            QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);  // no table yet: said
        else if (command == "code page")
            CodePage(w, 1250)->trigger();
        else
            w.FixedWidthItem->trigger();

        QTRY_VERIFY(w.isActiveWindow());
        QVERIFY2(target->hasFocus(), qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                                            : QStringLiteral("no focus")));
        if (command == "Ctrl+R, Ok") QCOMPARE(p.model->RangeText(), std::string("65 - 90"));
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Arial"));
    }

    // The person's day: in the size box, Set Range... and OK, then "14"
    // typed and Enter sets the size, and renames nothing.
    void typingGoesOnAfterTheRangeDialog()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        w.SizeBox->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.SizeBox->lineEdit()->selectedText(), QStringLiteral("10"));
        p.dialogs.range = [](RangeDialog& dialog) {
            QTest::mouseClick(dialog.Ok, Qt::LeftButton);
            return dialog.result();
        };
        QTest::keyClick(&w, Qt::Key_R, Qt::ControlModifier);
        QTRY_VERIFY(w.isActiveWindow());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("14"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.Model().CanvasPoints(), 14);
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Arial"));
        QCOMPARE(w.Model().CanvasFontName(), std::string("Arial"));
    }

    // Tab goes along the boxes left to right, down to the grid, then Convert
    // and Close; the grid shows the focus on its frame; Enter on the focused
    // Convert converts.
    void tabOrderAndFocusMarks()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        const QColor grey(0x80, 0x80, 0x80);
        QCOMPARE(w.CellFrame->EdgeColour(), w.palette().color(QPalette::Highlight));  // the grid has it at the start
        w.FontBox->setFocus(Qt::TabFocusReason);
        QCOMPARE(w.CellFrame->EdgeColour(), grey);
        QList<QWidget*> stops;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            while (focused && !focused->isWindow() && focused->focusProxy()) focused = focused->focusProxy();
            stops << (focused && focused->parentWidget() && qobject_cast<QComboBox*>(focused->parentWidget())
                          ? focused->parentWidget()
                          : focused);
            if (stops.back() == w.Grid) QCOMPARE(w.CellFrame->EdgeColour(), w.palette().color(QPalette::Highlight));
        }
        QCOMPARE(stops, (QList<QWidget*>{w.StyleBox, w.SizeBox, w.Grid, w.ConvertButton, w.CloseButton, w.FontBox}));
        QCOMPARE(w.CellFrame->EdgeColour(), grey);

        w.ConvertButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w.ConvertButton, Qt::Key_Return);
        QVERIFY(w.ConvertTimer->isActive());
        p.RunTicks();
        QVERIFY(w.ConvertButton->hasFocus());
    }

    // The commands by their keys, and by the menus' underlined letters.
    void keys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("effect");
        QTest::newRow("F5") << "F5"
                            << "run";
        QTest::newRow("Alt+F, C") << "Alt+F C"
                                  << "run";
        QTest::newRow("Ctrl+O") << "Ctrl+O"
                                << "open";
        QTest::newRow("Alt+F, O") << "Alt+F O"
                                  << "open";
        QTest::newRow("Ctrl+R") << "Ctrl+R"
                                << "range";
        QTest::newRow("Alt+O, R") << "Alt+O R"
                                  << "range";
        QTest::newRow("Ctrl+S") << "Ctrl+S"
                                << "save";
        QTest::newRow("Alt+F, S") << "Alt+F S"
                                  << "save";
        QTest::newRow("Alt+V, T") << "Alt+V T"
                                  << "table text";
        QTest::newRow("Alt+V, P") << "Alt+V P"
                                  << "preview";
        QTest::newRow("Alt+O, F") << "Alt+O F"
                                  << "fixed width";
    }

    void keys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, effect);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        bool opened = false, ranged = false;
        p.dialogs.openFontFile = [&] {
            opened = true;
            return QString();
        };
        p.dialogs.range = [&](RangeDialog&) {
            ranged = true;
            return int(QDialog::Rejected);
        };
        w.Grid->setFocus();
        const QStringList strokes = keys.split(QLatin1Char(' '));
        QTest::keySequence(&w, QKeySequence(strokes.front()));
        if (strokes.size() > 1) {
            // The menu the first stroke opened takes the letter.
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
            QTest::keyClick(menu, QKeySequence(strokes.back())[0].key());
        }
        if (effect == "run") QTRY_VERIFY(w.ConvertTimer->isActive());
        if (effect == "open") QTRY_VERIFY(opened);
        if (effect == "range") QTRY_VERIFY(ranged);
        if (effect == "save")
            QTRY_COMPARE(p.reports, QStringList{"There is no table to save yet: press Convert first."});
        if (effect == "table text") QTRY_VERIFY(p.data->isVisible());
        if (effect == "preview") QTRY_VERIFY(p.data->Preview->isVisible());
        if (effect == "fixed width") QTRY_VERIFY(w.Model().Options().fixedWidth);
        if (effect != "save") QVERIFY(p.reports.isEmpty());
        p.RunTicks();
    }

    // Codes of the range that the font has no glyph for, and a family drawn
    // by a substitute, are said where the person looks.
    void missingGlyphsAreSaid()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        p.model->SetRangeText("161 - 251");
        CodePage(w, 874)->trigger();
        const fc::Measurement reference =
            fc::Measure(Request("DejaVu Sans", "Regular", "10", DefaultOptions(), "161 - 251", 874));
        const std::size_t missing = reference.missing.size();
        QVERIFY(missing > 10);
        const QString said = QStringLiteral("%1 codes of the range have no glyph in this font").arg(missing);
        QCOMPARE(p.Status(), QLatin1Char(' ') + said);
        // In full, with the codes, where the pointer rests on it.
        QCOMPARE(w.StatusPanel->toolTip(), QString::fromStdString(fc::MeasureWarnings(reference).front()));
        // The run's delivery says it again; the table is what the command line writes.
        p.Convert();
        QCOMPARE(p.Status(), QStringLiteral(" Font data copied to clipboard; ") + said);
        QCOMPARE(ClipboardText(), CommandLineText("DejaVu Sans", "Regular", "10", DefaultOptions(), "161 - 251", 874));
        // A range the font draws in full: nothing to say.
        p.model->SetRangeText("65 - 90");
        CodePage(w, 1252)->trigger();
        QCOMPARE(p.Status(), QStringLiteral(" Ready"));
        QCOMPARE(w.StatusPanel->toolTip(), QString());
    }

    void aGoneFontFileIsSaidToBeDrawnBySomethingElse()
    {
        if (!fc::HasFontList()) QSKIP("no font list in this build");
        // What a session left that opened a font file deleted since.
        IsolateSettings();
        {
            QtSettingsStore store;
            fc::ui::StoredSettings left;
            left.fontName = "Fc Gone Fixture";
            left.fontFile = "/no/such/folder/fixture.bdf";
            left.style = "Regular";
            left.size = "9";
            fc::ui::SaveSettings(store, left);
            store.Sync();
        }
        Program p(true);
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        // The stored name stands, drawn by a substitute: the font line and the status bar say so.
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Fc Gone Fixture"));
        QVERIFY(p.model->FontFile().empty());
        const fc::ServedFont served = fc::ServedFamily("Fc Gone Fixture", fc::FontStyle::Regular);
        QCOMPARE(served.kind, fc::ServedFont::Kind::Substitute);
        const QString family = QString::fromStdString(served.family);
        QCOMPARE(w.LabelFont->text(), QStringLiteral("Fc Gone Fixture - drawn with ") + family);
        QVERIFY(p.Status().startsWith(QStringLiteral(" 'Fc Gone Fixture' is not installed; drawn with ") + family));
        QVERIFY(p.reports.isEmpty());
    }

    // The range dialog says, as the person types, what the text selects or
    // what in it does not select what it seems to; the text is taken as typed.
    void rangeDialogSaysWhatATextSelects_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("warning");
        QTest::newRow("blanks around the dash") << "32 - 126"
                                                << "Selects 95 codes." << false;
        QTest::newRow("one code") << "65"
                                  << "Selects 1 code." << false;
        QTest::newRow("no blanks") << "32-126"
                                   << "is read as one number and selects nothing: write '32 - 126'" << true;
        QTest::newRow("a word") << "abc"
                                << "'abc' is not a number: it selects nothing" << true;
        QTest::newRow("high to low") << "126 - 32"
                                     << "selects only 32 and 126: write '32 - 126'" << true;
        QTest::newRow("en dash") << QString::fromUtf8("32 \u2013 126") << "is not the range's dash" << true;
        QTest::newRow("two dots") << "32 .. 126"
                                  << "'..' is not the range's dash" << true;
        QTest::newRow("beyond 255") << "0 - 300"
                                    << "reaches beyond the codes 32 to 255" << true;
    }

    void rangeDialogSaysWhatATextSelects()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(bool, warning);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QStringList notes;
        QColor colour;
        bool labelClear = false;
        p.dialogs.range = [&](RangeDialog& dialog) {
            // Nothing of the label hides under the box.
            labelClear =
                dialog.RangeLabel->geometry().right() < dialog.EditRange->geometry().left() &&
                QFontMetrics(dialog.RangeLabel->font()).horizontalAdvance(dialog.RangeLabel->text().remove('&')) <=
                    dialog.RangeLabel->contentsRect().width();
            dialog.EditRange->selectAll();
            dialog.EditRange->setFocus();
            QTest::keyClick(dialog.EditRange, Qt::Key_Delete);
            notes << dialog.RangeNote->text();  // the empty text
            // Key by key; a character no key gives comes as an input method puts it.
            for (const QChar c : typed) {
                if (c.unicode() < 128)
                    QTest::keyClicks(dialog.EditRange, QString(c));
                else
                    dialog.EditRange->insert(QString(c));
            }
            notes << dialog.RangeNote->text();
            colour = dialog.RangeNote->palette().color(QPalette::WindowText);
            QTest::keyClick(dialog.EditRange, Qt::Key_Return);
            return dialog.result();
        };
        w.SetRangeItem->trigger();
        QVERIFY(labelClear);
        QCOMPARE(notes.size(), 2);
        QVERIFY2(notes[0].contains(QStringLiteral("The range is empty: it selects every code from 32 to 255")),
                 qPrintable(notes[0]));
        QVERIFY2(notes[1].contains(said), qPrintable(notes[1]));
        QCOMPARE(colour != p.range->palette().color(QPalette::WindowText), warning);
        // Taken as typed all the same, and said again in the status bar.
        QCOMPARE(QString::fromStdString(p.model->RangeText()), typed);
        if (warning) QVERIFY2(p.Status().contains(said), qPrintable(p.Status()));
    }

    // A change of code page applies the settings again; the data window's
    // text keeps the code page it was converted in until it is replaced.
    void codePageChangeKeepsTheConvertedText()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        CodePage(w, 1251)->trigger();
        p.model->SetRangeText("192 - 193");
        p.Convert();
        const QString cyrillic = QString::fromUtf8("' Code for \u0410");
        QVERIFY(p.data->TableBox->toPlainText().contains(cyrillic));
        p.EditTable(QStringLiteral("' mine"));
        const std::string bytes = p.data->TableBox->Text();
        QVERIFY(bytes.find("' Code for \xC0") != std::string::npos);

        // Cancel: nothing changes, and the text still reads in 1251.
        CodePage(w, 1252)->trigger();
        QCOMPARE(p.questions.size(), 1);
        QVERIFY(CodePage(w, 1251)->isChecked());
        QCOMPARE(w.Model().CodePage(), 1251);
        QCOMPARE(p.data->TableBox->CodePage(), 1251);
        QCOMPARE(p.data->TableBox->Text(), bytes);
        QVERIFY(p.data->TableBox->toPlainText().contains(cyrillic));

        // Discard: measured in 1252, and the emptied window takes its code page.
        p.discard = true;
        CodePage(w, 1252)->trigger();
        QCOMPARE(w.Model().CodePage(), 1252);
        QVERIFY(CodePage(w, 1252)->isChecked());
        QVERIFY(p.data->TableBox->Lines().empty());
        QCOMPARE(p.data->TableBox->CodePage(), 1252);
        QCOMPARE(w.Model().GlyphSetMeasured()->Items.front().Char, char32_t(0xC0));
    }

    // The boxes carry names, the lines are cut with an ellipsis, and the
    // style is spelt as the list spells it.
    void namesAndLines()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QCOMPARE(w.FontBox->accessibleName(), QStringLiteral("Font"));
        QCOMPARE(w.StyleBox->accessibleName(), QStringLiteral("Style"));
        QCOMPARE(w.SizeBox->accessibleName(), QStringLiteral("Size"));
        QCOMPARE(w.windowTitle(), QString::fromLatin1(kApplicationTitle));

        Program::Type(w.StyleBox, QStringLiteral("bold italic"));
        QCOMPARE(w.LabelFont->text(), QStringLiteral("Arial (Bold Italic)"));
        QVERIFY(!w.LabelFont->Elided());

        // A name the window widens for is shown whole; one wider than the
        // screen's room is cut with an ellipsis.
        const QString fits = QStringLiteral("Zz A Family Name Too Long For The Line Under The Grid");
        Program::Type(w.FontBox, fits);
        QVERIFY(w.LabelFont->text().startsWith(fits));
        QVERIFY(!w.LabelFont->Elided());
        QVERIFY(w.frameGeometry().right() <= w.screen()->availableGeometry().right());
        QString name = QStringLiteral("Zz A Family Name Far Too Long For The Line Under The Grid Of The Window");
        while (QFontMetrics(w.LabelFont->font()).horizontalAdvance(name) < w.screen()->availableGeometry().width())
            name += QStringLiteral(" And More");
        Program::Type(w.FontBox, name);
        QVERIFY(w.LabelFont->text().startsWith(name));
        QVERIFY(w.LabelFont->Elided());
        const QString shown = w.LabelFont->ShownText();
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QVERIFY(name.startsWith(shown.chopped(1)));
        QVERIFY(QFontMetrics(w.LabelFont->font()).horizontalAdvance(shown) <= w.LabelFont->contentsRect().width());
    }
};

QTEST_MAIN(EverydayUseTest)
#include "EverydayUseTest.moc"
