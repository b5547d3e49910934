// The project in the window, used as a person uses it: a table made and its
// glyphs fixed in the Preview with the mouse, the project saved, the program
// started again and the project opened, its range changed and a glyph added;
// the window's table is then the command line's --project table, byte for
// byte. Fixes that no longer fit are shown with both pictures and chosen
// glyph by glyph; a project with changes is asked for before it goes; a bad
// project file is reported with its line and changes nothing.
#include "UiTestSupport.h"

#include "run/Project.h"

#include <QMenu>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QRadioButton>

namespace {

// Where a glyph's pixel is on screen, the glyph scrolled into view.
QPoint PixelPoint(PreviewWindow& preview, int glyph, int x, int y)
{
    preview.Sheet->ShowGlyph(glyph);
    return preview.Sheet->PixelRect(glyph, x, y).center();
}

// The Preview shown, the table read.
PreviewWindow& ShownPreview(Program& p)
{
    p.main->PreviewItem->trigger();
    PreviewWindow& preview = *p.data->Preview;
    static_cast<void>(QTest::qWaitFor([&] { return !preview.Pending() && preview.isVisible(); }, kUiWaitMs));
    return preview;
}

// A click on a glyph's pixel in the Preview.
void ClickPixel(PreviewWindow& preview, int code, int x, int y)
{
    const int glyph = preview.Table().Find(code);
    QVERIFY(glyph >= 0);
    QTest::mouseClick(preview.Sheet->viewport(), Qt::LeftButton, {}, PixelPoint(preview, glyph, x, y));
}

fc::GlyphPixels Glyph(const std::string& text, int code)
{
    const fc::DecodedTable table = fc::ReadIncludeFile(text);
    const int index = table.Find(code);
    return index < 0 ? fc::GlyphPixels() : fc::GlyphPixels::Of(table.glyphs[static_cast<std::size_t>(index)]);
}

// A glyph's rows from its first ink to its last: the same glyph in cells
// that start and end at other rows.
std::vector<std::string> InkRows(const fc::GlyphPixels& glyph)
{
    std::vector<std::string> rows;
    for (int y = 0; y < glyph.height; ++y) {
        std::string row;
        for (int x = 0; x < glyph.width; ++x) row += glyph.Ink(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    const auto blank = [](const std::string& row) { return row.find('#') == std::string::npos; };
    while (!rows.empty() && blank(rows.front())) rows.erase(rows.begin());
    while (!rows.empty() && blank(rows.back())) rows.pop_back();
    return rows;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The command line's table of a project, on its standard output.
QByteArray CommandLine(const QStringList& args)
{
    QProcess cli;
    cli.start(QStringLiteral(FC_CLI_PATH), args);
    if (!cli.waitForFinished(kUiWaitMs)) return "(did not finish)";
    if (cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0)
        return "(failed) " + cli.readAllStandardError();
    return cli.readAllStandardOutput();
}

}  // namespace

class ProjectWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle)); }

    // The whole way, from a new table to the command line's.
    void aFixedTableSavedAndChangedIsTheCommandLinesTable()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("clock.fcproj"));
        std::string fixedD;
        {
            Program p;
            QVERIFY(p.Start());
            MainWindow& w = *p.main;
            QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter"));
            p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
            Program::Type(w.SizeBox, QStringLiteral("12"));
            p.Convert();
            const std::string converted = p.model->Document().Text();
            QVERIFY(fc::ReadIncludeFile(converted).Valid());

            // Two pixels of "D" clicked in the Preview: fixes of the project not saved yet.
            PreviewWindow& preview = ShownPreview(p);
            QVERIFY(preview.Editing());
            ClickPixel(preview, 'D', 0, 0);
            ClickPixel(preview, 'D', 1, 0);
            QCOMPARE(w.Project().Fixes().size(), std::size_t(1));
            QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter - new project*"));
            fixedD = p.model->Document().Text();
            QVERIFY(fixedD != converted);

            // Saved where the person says, from the Preview's own File menu; the title names it.
            QString proposed;
            p.dialogs.saveProject = [&](const QString& offered) {
                proposed = offered;
                return path;
            };
            QVERIFY(preview.FileMenu->actions().contains(preview.SaveProjectAction));
            preview.SaveProjectAction->trigger();
            QVERIFY(p.reports.isEmpty());
            QCOMPARE(proposed, QStringLiteral("DejaVuSans_12.fcproj"));
            QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter - clock.fcproj"));
            QVERIFY(ReadAll(path).contains("\nfont = DejaVu Sans\n"));
            QVERIFY(ReadAll(path).contains("\n[fix 68]\n"));
            // Nothing to ask at the end: the fixes are in the file.
            int asked = 0;
            p.dialogs.save = [&](const QString&, const QString&) {
                ++asked;
                return Dialogs::SaveAnswer::Cancel;
            };
            QVERIFY(w.close());
            QCOMPARE(asked, 0);
        }

        // The program again: the project opened, its range changed, a degree sign added.
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.dialogs.openProject = [&] { return path; };
        w.OpenProjectItem->trigger();
        QVERIFY(p.reports.isEmpty());
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("12"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter - clock.fcproj"));
        QCOMPARE(w.Project().Fixes().size(), std::size_t(1));
        // The same table as before it was saved, fixes and all.
        p.Convert();
        QCOMPARE(p.model->Document().Text(), fixedD);

        p.dialogs.range = [](RangeDialog& dialog) {
            dialog.EditRange->setText(QStringLiteral("32, 48 - 58, 65 - 90"));
            QTest::mouseClick(dialog.Ok, Qt::LeftButton);
            return dialog.result();
        };
        w.SetRangeItem->trigger();
        p.model->SetGlyphs({"176=U+00B0"});
        p.Convert();
        QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter - clock.fcproj*"));
        const std::string window = p.model->Document().Text();
        // The fixed "D" stands as it was made, in a cell that starts and ends elsewhere.
        QVERIFY(Glyph(window, 'D').height != Glyph(fixedD, 'D').height);
        QCOMPARE(InkRows(Glyph(window, 'D')), InkRows(Glyph(fixedD, 'D')));
        QVERIFY(Glyph(window, 176).width > 0);
        QVERIFY(p.Status().contains(QStringLiteral("1 fixed glyph drawn in (code 68)")));
        w.SaveProjectItem->trigger();
        QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter - clock.fcproj"));
        QVERIFY(ReadAll(path).contains("\nglyph = 176=U+00B0\n"));

        // The command line makes the same bytes of the project file, the fix
        // of "D" in them where a plain conversion has the font's.
        const QByteArray cli = CommandLine({QStringLiteral("--project"), path});
        QCOMPARE(cli, QByteArray::fromStdString(window));
        const std::string plain =
            CommandLineBytes("DejaVu Sans", "Regular", "12", DefaultOptions(), "32, 48 - 58, 65 - 90, 176");
        QVERIFY(!(Glyph(plain, 'D') == Glyph(window, 'D')));
        QCOMPARE(InkRows(Glyph(plain, 'E')), InkRows(Glyph(window, 'E')));
    }

    // Another size: both pictures of each glyph, a choice for each.
    void fixesThatNoLongerFitAreChosenGlyphByGlyph()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        Program::Type(w.SizeBox, QStringLiteral("12"));
        p.model->SetRangeText("65 - 70");
        p.Convert();
        PreviewWindow& preview = ShownPreview(p);
        ClickPixel(preview, 'A', 0, 0);
        ClickPixel(preview, 'B', 0, 0);
        QCOMPARE(w.Project().Fixes().size(), std::size_t(2));

        // Cancel: nothing converted, the fixes and the table's size as they were.
        Program::Type(w.SizeBox, QStringLiteral("14"));
        QVERIFY(p.questions.isEmpty());  // the table's edits are fixes: no question before it goes
        int shown = 0;
        p.dialogs.conflicts = [&](ConflictDialog& dialog) {
            ++shown;
            QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
            return dialog.result();
        };
        p.Convert();
        QCOMPARE(shown, 1);
        QVERIFY(!p.model->Running());
        QCOMPARE(p.Status(), QStringLiteral(" Not converted: 2 fixes conflict with these settings"));
        QCOMPARE(w.Project().Fixes().size(), std::size_t(2));

        // Keep "A", take the new "B".
        p.dialogs.conflicts = [&](ConflictDialog& dialog) {
            ++shown;
            if (dialog.Pictures.size() != 2) return int(QDialog::Rejected);
            for (GlyphPairView* view : dialog.Pictures) {
                const fc::ConflictPictures& pictures = view->Pictures();
                if (pictures.drawn.height == 0 || pictures.fixed.height != pictures.drawn.height)
                    return int(QDialog::Rejected);
                if (!view->isVisible() || view->width() < pictures.fixed.width * view->Scale())
                    return int(QDialog::Rejected);
            }
            if (!dialog.KeepButtons[0]->isChecked() || !dialog.KeepButtons[1]->isChecked())
                return int(QDialog::Rejected);
            const auto* box = qobject_cast<QGroupBox*>(dialog.Pictures[0]->parentWidget());
            if (!box || box->title() != QStringLiteral("Code 65 (A)")) return int(QDialog::Rejected);
            QTest::mouseClick(dialog.NewAllButton, Qt::LeftButton);
            // On its round mark, where a person clicks.
            QTest::mouseClick(dialog.KeepButtons[0], Qt::LeftButton, {},
                              QPoint(6, dialog.KeepButtons[0]->height() / 2));
            QTest::mouseClick(dialog.ConvertButton, Qt::LeftButton);
            return dialog.result();
        };
        p.Convert();
        QCOMPARE(shown, 2);
        QVERIFY(p.reports.isEmpty());
        const std::string kept = p.model->Document().Text();
        QVERIFY(!kept.empty());
        QCOMPARE(w.Project().Fixes().size(), std::size_t(1));
        QCOMPARE(w.Project().Fixes().front().code, 65);
        const std::string plain = CommandLineBytes("DejaVu Sans", "Regular", "14", DefaultOptions(), "65 - 70");
        QCOMPARE(Glyph(kept, 'B'), Glyph(plain, 'B'));
        QVERIFY(!(Glyph(kept, 'A') == Glyph(plain, 'A')));
        // Kept at this size, it is not asked for again.
        p.Convert();
        QCOMPARE(shown, 2);
        QCOMPARE(p.model->Document().Text(), kept);
    }

    // A fix kept at another size is saved made anew over the new drawing:
    // the command line converts the saved project without asking, to the
    // window's bytes, as it converts its own --keep-fixes project.
    void aKeptFixIsSavedSoTheProjectConvertsAgain()
    {
        QTemporaryDir folder;
        const QString p10 = folder.filePath(QStringLiteral("p.fcproj"));
        const QString p14 = folder.filePath(QStringLiteral("p14.fcproj"));
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        Program::Type(w.SizeBox, QStringLiteral("10"));
        p.model->SetRangeText("65 - 66");
        p.Convert();
        ClickPixel(ShownPreview(p), 'A', 0, 0);
        QCOMPARE(w.Project().Fixes().size(), std::size_t(1));
        p.dialogs.saveProject = [&](const QString&) { return p10; };
        w.SaveProjectItem->trigger();

        Program::Type(w.SizeBox, QStringLiteral("14"));
        int shown = 0;
        p.dialogs.conflicts = [&](ConflictDialog& dialog) {
            ++shown;
            QTest::mouseClick(dialog.ConvertButton, Qt::LeftButton);  // every fix kept
            return dialog.result();
        };
        p.Convert();
        QCOMPARE(shown, 1);
        QVERIFY(p.reports.isEmpty());
        const QByteArray kept = QByteArray::fromStdString(p.model->Document().Text());
        p.dialogs.saveProject = [&](const QString&) { return p14; };
        w.SaveProjectAsItem->trigger();
        QVERIFY(ReadAll(p14).contains("\nsize = 14\n"));

        QCOMPARE(CommandLine({QStringLiteral("--project"), p14}), kept);
        QCOMPARE(CommandLine({QStringLiteral("--project"), p10, QStringLiteral("--size"), QStringLiteral("14"),
                              QStringLiteral("--keep-fixes")}),
                 kept);
        // Opened again, it converts without a question.
        Program again;
        QVERIFY(again.Start());
        again.dialogs.openProject = [&] { return p14; };
        again.dialogs.conflicts = [&](ConflictDialog& dialog) {
            ++shown;
            return dialog.result();
        };
        again.main->OpenProjectItem->trigger();
        again.Convert();
        QCOMPARE(shown, 1);
        QCOMPARE(QByteArray::fromStdString(again.model->Document().Text()), kept);
    }

    // A project with changes is asked for before the program ends; a table
    // edit that is no fix is asked for on its own.
    void quittingWithAProjectNotSavedAsks()
    {
        QTemporaryDir folder;
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        p.model->SetRangeText("65 - 70");
        p.Convert();
        ClickPixel(ShownPreview(p), 'C', 0, 0);
        QStringList asked;
        Dialogs::SaveAnswer answer = Dialogs::SaveAnswer::Cancel;
        p.dialogs.save = [&](const QString& question, const QString&) {
            asked << question;
            return answer;
        };
        QVERIFY(!w.close());
        QCOMPARE(asked, QStringList{QString::fromLatin1(MainWindow::kProjectQuestion)});
        QVERIFY(w.isVisible());

        // A comment typed: the table is asked for first, then the project.
        p.EditTable(QStringLiteral("' mine"));
        asked.clear();
        QVERIFY(!w.close());
        QCOMPARE(asked, QStringList{QString::fromLatin1(MainWindow::kQuitQuestion)});
        answer = Dialogs::SaveAnswer::Discard;
        asked.clear();
        const QString path = folder.filePath(QStringLiteral("p.fcproj"));
        p.dialogs.save = [&](const QString& question, const QString&) {
            asked << question;
            return question == QString::fromLatin1(MainWindow::kProjectQuestion) ? Dialogs::SaveAnswer::Save
                                                                                 : Dialogs::SaveAnswer::Discard;
        };
        p.dialogs.saveProject = [&](const QString&) { return path; };
        QVERIFY(w.close());
        QCOMPARE(asked, (QStringList{QString::fromLatin1(MainWindow::kQuitQuestion),
                                     QString::fromLatin1(MainWindow::kProjectQuestion)}));
        QVERIFY(ReadAll(path).contains("\n[fix 67]\n"));
    }

    void aBadProjectFileIsReportedWithItsLineAndChangesNothing()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bad.fcproj"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("font-converter-project 1\nsize = 12\nsize = 14\n");
        }
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        const QString size = w.SizeBox->currentText();
        QVERIFY(!w.OpenProject(path));
        QCOMPARE(p.reports.size(), 1);
        QVERIFY2(
            p.reports.front().contains(QStringLiteral("bad.fcproj: line 3: size is given twice (first on line 2)")),
            qPrintable(p.reports.front()));
        QCOMPARE(w.SizeBox->currentText(), size);
        QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter"));
        QVERIFY(w.Project().Path().empty());
    }
};

QTEST_MAIN(ProjectWindowTest)
#include "ProjectWindowTest.moc"
