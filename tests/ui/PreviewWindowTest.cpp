// The preview window over the data window's text: it decodes what the text
// box holds, hand edits included, lists problems by line and saves the same
// picture as the command line's --preview.
#include "UiTestSupport.h"

#include "ui/PreviewWindow.h"

#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";

std::string FixtureText()
{
    fc::TypedSettings typed;
    typed.fontFile = kFixture;
    typed.size = "9";
    typed.range = "32, 33, 65";
    return fc::Convert(*fc::ParseSettings(typed).request).text;
}

// Selects the first occurrence of `what` in the text box and types `with` over it.
void TypeOver(TableTextBox* memo, const QString& what, const QString& with)
{
    QTextCursor found = memo->document()->find(what);
    QVERIFY(!found.isNull());
    memo->setTextCursor(found);
    memo->setFocus();
    QTest::keyClicks(memo, with);
}

// A pixel of the glyph sheet as the window shows it, scrolled to the top.
QRgb SheetPixel(const PreviewWindow& preview, int x, int y)
{
    return preview.Sheet->viewport()->grab().toImage().pixel(x, y);
}

const QRgb kInk = qRgb(0, 0, 0);
const QRgb kBlank = qRgb(fc::kGlyphBox.r, fc::kGlyphBox.g, fc::kGlyphBox.b);

// A conversion's text, as a run leaves it in the data window.
std::string TableText(const std::string& font, const std::string& range, int codePage = fc::kDefaultCodePage)
{
    return CommandLineBytes(font, "Regular", "10", DefaultOptions(), range, codePage);
}

std::string ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void WriteFile(const QString& path, const std::string& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void ShowTable(Program& p, const std::string& text, int codePage = fc::kDefaultCodePage)
{
    p.data->TableBox->ClearForCodePage(codePage);
    p.data->TableBox->Append(text);
    p.data->ShowPreview();
}

}  // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The magnification chosen stays when the window is opened again, in
    // this run or the next.
    void keepsItsMagnification()
    {
        {
            Program p;
            QVERIFY(p.Start());
            ShowTable(p, FixtureText());
            PreviewWindow& preview = *p.data->Preview;
            QCOMPARE(preview.Magnification->value(), 4);
            preview.Magnification->setValue(6);
            preview.close();
            p.data->ShowPreview();
            QCOMPARE(preview.Magnification->value(), 6);
        }
        Program p(true);
        QVERIFY(p.Start());
        ShowTable(p, FixtureText());
        PreviewWindow& preview = *p.data->Preview;
        QCOMPARE(preview.Magnification->value(), 6);
        QTRY_COMPARE(preview.Sheet->Magnification(), 6);
        QTRY_VERIFY(preview.Editing());
    }

    void decodesTheDataWindowAsItIsEdited()
    {
        Program p;
        QVERIFY(p.Start());
        TableTextBox* memo = p.data->TableBox;
        memo->Clear();
        memo->Append(FixtureText());

        p.main->PreviewItem->trigger();
        PreviewWindow& preview = *p.data->Preview;
        QVERIFY(preview.isVisible());
        // Read on a thread of its own: the window shows the table when it is read.
        QTRY_COMPARE(preview.SummaryLabel->text(),
                     QStringLiteral("3 glyphs, codes 32-33, 65, height 8, column scan, Code table, 21 bytes"));
        QCOMPARE(preview.ProblemList->count(), 0);

        // At 4x each glyph cell is 26 wide and 6 apart after an 8-pixel
        // margin; "!" (the second) has its box at x 40, y 20. Row r of its
        // only ink column sits at (42, 22 + 4r).
        QCOMPARE(preview.Magnification->value(), 4);
        for (int r = 0; r < 8; ++r) QCOMPARE(SheetPixel(preview, 42, 22 + 4 * r), kInk);

        // A hand edit shows as it is typed: "$FF" to "$0F" keeps rows 0-3.
        TypeOver(memo, QStringLiteral("$02,$FF"), QStringLiteral("$02,$0F"));
        QTRY_COMPARE(SheetPixel(preview, 42, 22 + 4 * 4), kBlank);
        QCOMPARE(SheetPixel(preview, 42, 22 + 4 * 3), kInk);
        QCOMPARE(preview.ProblemList->count(), 0);

        // A broken index is listed by line; activating it takes the data window there.
        TypeOver(memo, QStringLiteral("$0C,$00,_ ' 3"), QStringLiteral("$0D,$00,_ ' 3"));
        QTRY_COMPARE(preview.ProblemList->count(), 1);
        QCOMPARE(
            preview.ProblemList->item(0)->text(),
            QStringLiteral("Line 7: index entry 3 (glyph $41) holds the offset 13; the glyphs before it end at 12"));
        QVERIFY(preview.SummaryLabel->text().endsWith(QStringLiteral("1 problem, double-click one to see its line")));
        memo->moveCursor(QTextCursor::End);
        emit preview.ProblemList->itemActivated(preview.ProblemList->item(0));
        QCOMPARE(memo->textCursor().blockNumber(), 6);
        QVERIFY(p.data->isVisible());

        // No picture of a table with problems.
        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("f.png")).toStdString();
        bool refused = false;
        try {
            preview.SavePictureTo(path);
        } catch (const fc::Error&) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(!QFile::exists(QString::fromStdString(path)));

        // Emptied, as an apply of new settings empties it: no table, and
        // nothing wrong with one.
        memo->Clear();
        QTRY_COMPARE(preview.SummaryLabel->text(), QString::fromUtf8(fc::PreviewModel::kNoTable));
        QCOMPARE(preview.ProblemList->count(), 0);
    }

    void listsTheFirstProblemsAndCountsTheRest()
    {
        Program p;
        QVERIFY(p.Start());
        std::string text = FixtureText();
        for (int i = 0; i < 150; ++i) text += "Print " + std::to_string(i) + "\r\n";
        p.data->TableBox->Clear();
        p.data->TableBox->Append(text);
        p.main->PreviewItem->trigger();
        PreviewWindow& preview = *p.data->Preview;
        QTRY_COMPARE(preview.ProblemList->count(), 101);
        QCOMPARE(preview.ProblemList->item(99)->text(), QStringLiteral("Line 121: unexpected line: 'Print 99'"));
        QCOMPARE(preview.ProblemList->item(100)->text(), QStringLiteral("... and 50 more"));
        QVERIFY(
            preview.SummaryLabel->text().endsWith(QStringLiteral("150 problems, double-click one to see its line")));
    }

    void savesTheShownPictureAndDrawsTheDisplayFrame()
    {
        Program p;
        QVERIFY(p.Start());
        p.data->TableBox->Clear();
        p.data->TableBox->Append(FixtureText());
        QTest::mouseClick(p.data->PreviewButton, Qt::LeftButton);
        PreviewWindow& preview = *p.data->Preview;
        QVERIFY(preview.isVisible());
        QTRY_VERIFY(!preview.Pending());

        // Save Picture proposes the table's name, adds ".png" to a name typed
        // without one, and the main window's status bar says where it went.
        QTemporaryDir dir;
        QString proposed;
        p.dialogs.savePicture = [&](const QString& name) {
            proposed = name;
            return dir.filePath(QStringLiteral("picture"));
        };
        preview.DisplayWidth->setValue(20);
        preview.DisplayHeight->setValue(10);
        QTest::mouseClick(preview.SavePictureButton, Qt::LeftButton);
        p.dialogs.savePicture = nullptr;
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("FcFixture_9.png"));
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        QCOMPARE(p.Status(), QStringLiteral(" Picture saved to ") + QDir::toNativeSeparators(path));
        QVERIFY(p.reports.isEmpty());

        // On top, the glyph sheet exactly as font-converter-cli --preview draws it.
        const QImage saved = QImage(path).convertToFormat(QImage::Format_RGB888);
        QVERIFY(!saved.isNull());
        const fc::DecodedTable table = fc::ReadIncludeFile(FixtureText());
        const QImage sheet = ToImage(fc::DrawGlyphSheet(table, fc::AutoMagnification(table)));
        QCOMPARE(saved.copy(0, 0, sheet.width(), sheet.height()), sheet);
        // Below it, the sample the window shows in the display it shows: 20 x
        // 10 display pixels outlined at real size, then at the magnification.
        const QRgb edge = qRgb(fc::kFrameEdge.r, fc::kFrameEdge.g, fc::kFrameEdge.b);
        const int m = preview.Magnification->value();
        const QRect real(8, sheet.height(), 20 + 2, 10 + 2);
        const QRect big(8, real.bottom() + 1 + 6, 20 * m + 2, 10 * m + 2);
        for (const QRect& frame : {real, big}) {
            QCOMPARE(saved.pixel(frame.topLeft()), edge);
            QCOMPARE(saved.pixel(frame.bottomRight()), edge);
            QVERIFY(saved.pixel(frame.bottomRight() + QPoint(1, 0)) != edge);
        }
        // The fixture has few of the usual sentence's characters: the sample is its own, "!A".
        QCOMPARE(preview.SampleText->text(), QStringLiteral("!A"));
        QCOMPARE(saved.pixel(real.left() + 1, real.top() + 1), kInk);  // "!" row 0
        QCOMPARE(preview.SampleNote->text(), QString());

        // The display frame: 128 x 64 pixels by default, outlined, at the magnification.
        preview.DisplayWidth->setValue(128);
        preview.DisplayHeight->setValue(64);
        QCOMPARE(preview.DisplayView->pixmap().size(), QSize(128 * 4 + 2, 64 * 4 + 2));
        preview.Magnification->setValue(2);
        preview.DisplayWidth->setValue(10);
        QCOMPARE(preview.DisplayView->pixmap().size(), QSize(10 * 2 + 2, 64 * 2 + 2));
        // "A!" in a frame 10 wide: "A" (6) and "!" (2) share the first line.
        preview.SampleText->setText(QStringLiteral("A!"));
        const QImage frame = preview.DisplayView->pixmap().toImage();
        QCOMPARE(frame.pixel(1 + 6 * 2, 1), kInk);  // "!" row 0, right after "A"
        preview.SampleText->setText(QStringLiteral("AA"));
        QCOMPARE(preview.DisplayView->pixmap().toImage().pixel(1 + 0, 1 + 8 * 2 + 2 * 2), kInk);  // wrapped "A", row 2
    }

    // Save Picture never replaces a file the table came from: the font file
    // it was converted from (under any name), a glyph's font file, the
    // project its settings came from, or the include file it was opened
    // from. The person is told which, and the file stays as it was.
    void savePictureNeverReplacesAnInput()
    {
        Program p;
        QVERIFY(p.Start());
        QTemporaryDir dir;
        const QString font = dir.filePath(QStringLiteral("font.bdf"));
        const QString icons = dir.filePath(QStringLiteral("icons.bdf"));
        const QString project = dir.filePath(QStringLiteral("p.fcproj"));
        QVERIFY(QFile::copy(QString::fromStdString(kFixture), font));
        QVERIFY(QFile::copy(QString::fromStdString(std::string(FC_TEST_FONTS) + "/display-icons.bdf"), icons));
        QVERIFY(QFile::link(font, dir.filePath(QStringLiteral("link.bdf"))));
        WriteFile(project, "font-converter-project 1\nfont-file = font.bdf\nsize = 9\nrange = 33, 65\n"
                           "glyph = 128=icons.bdf:U+E000\n");
        const std::string fontBytes = ReadFile(font), iconBytes = ReadFile(icons), projectBytes = ReadFile(project);
        p.dialogs.openProject = [&] { return project; };
        p.main->OpenProjectItem->trigger();
        p.Convert();
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
        PreviewWindow& preview = *p.data->Preview;
        p.data->ShowPreview();
        QTRY_VERIFY(!preview.Pending());
        const struct {
            QString target, input;
        } cases[] = {
            {font, QStringLiteral("the input font file '%1'").arg(font)},
            {dir.filePath(QStringLiteral("link.bdf")), QStringLiteral("the input font file '%1'").arg(font)},
            {icons, QStringLiteral("the glyph font file '%1'").arg(icons)},
            {project, QStringLiteral("the project file '%1'").arg(project)},
        };
        for (const auto& c : cases) {
            p.dialogs.savePicture = [&](const QString&) { return c.target; };
            QTest::mouseClick(preview.SavePictureButton, Qt::LeftButton);
            QCOMPARE(p.reports.size(), 1);
            QCOMPARE(p.reports.takeFirst(), QStringLiteral("Cannot write '%1': it is %2").arg(c.target, c.input));
        }
        QCOMPARE(ReadFile(font), fontBytes);
        QCOMPARE(ReadFile(icons), iconBytes);
        QCOMPARE(ReadFile(project), projectBytes);

        const QString opened = dir.filePath(QStringLiteral("table.inc"));
        const std::string table = TableText(kFixture, "33, 65");
        WriteFile(opened, table);
        p.dialogs.openIncludeFile = [&] { return opened; };
        p.main->OpenIncludeFileItem->trigger();
        QTRY_VERIFY(!preview.Pending());
        p.dialogs.savePicture = [&](const QString&) { return opened; };
        QTest::mouseClick(preview.SavePictureButton, Qt::LeftButton);
        QCOMPARE(p.reports.size(), 1);
        QCOMPARE(p.reports.takeFirst(),
                 QStringLiteral("Cannot write '%1': it is the opened include file '%1'").arg(opened));
        QCOMPARE(ReadFile(opened), table);
        p.dialogs.savePicture = nullptr;
    }

    // The sample that opens with a table suits it: the usual sentence, or
    // the table's own characters when it holds few of the sentence's.
    void sampleSuitsTheTable_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("sample");
        QTest::newRow("the usual characters")
            << "32 - 126" << 1252 << QString::fromLatin1(fc::kSampleText.data(), int(fc::kSampleText.size()));
        QTest::newRow("digits and capitals") << "48 - 57, 65 - 90" << 1252 << "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        std::string cyrillic;
        for (int code = 192; code <= 255; ++code) cyrillic += char(code);
        QTest::newRow("Cyrillic letters")
            << "192 - 255" << 1251 << QString::fromStdString(fc::CodePageToUtf8(cyrillic, 1251));
    }

    void sampleSuitsTheTable()
    {
        QFETCH(QString, range);
        QFETCH(int, codePage);
        QFETCH(QString, sample);
        Program p;
        QVERIFY(p.Start());
        ShowTable(p, TableText("DejaVu Sans", range.toStdString(), codePage), codePage);
        PreviewWindow& preview = *p.data->Preview;
        QTRY_VERIFY(!preview.Pending());
        QCOMPARE(preview.SampleText->text(), sample);
        QCOMPARE(preview.SampleNote->text(), QString());
        // Every character of it on the display: ink in the frame.
        const QImage display = preview.DisplayView->pixmap().toImage();
        bool ink = false;
        for (int y = 0; y < display.height() && !ink; ++y)
            for (int x = 0; x < display.width() && !ink; ++x) ink = display.pixel(x, y) == kInk;
        QVERIFY(ink);

        // A sample the person typed stays with the next table, and what it lacks is said.
        preview.SampleText->selectAll();
        QTest::keyClicks(preview.SampleText, QStringLiteral("Hi 42"));
        ShowTable(p, TableText("DejaVu Sans", "48 - 57"));
        QTRY_COMPARE(preview.Table().glyphs.size(), std::size_t{10});
        QCOMPARE(preview.SampleText->text(), QStringLiteral("Hi 42"));
        QCOMPARE(preview.SampleNote->text(), QStringLiteral("Not in the table, left out of the display: H i space"));
    }

    // The sheet takes as many columns as the window's width holds, draws
    // only the glyphs in view, and draws a glyph again only when it or the
    // magnification changed.
    void sheetWrapsAndRedrawsOnlyWhatChanged()
    {
        Program p;
        QVERIFY(p.Start());
        ShowTable(p, TableText("DejaVu Sans", "32 - 255"));
        PreviewWindow& preview = *p.data->Preview;
        QTRY_VERIFY(!preview.Pending());
        GlyphSheet& sheet = *preview.Sheet;
        QCOMPARE(preview.Table().glyphs.size(), std::size_t{224});
        QCOMPARE(sheet.Magnification(), 4);

        const auto checkWrap = [&] {
            const int width = sheet.viewport()->width();
            const int columns = sheet.Columns();
            QVERIFY(columns >= 1);
            // Every tile inside the width; one column more would not be.
            for (int k = 0; k < 224; ++k) QVERIFY(sheet.TileAt(k).x() + sheet.TileSize().width() <= width);
            QVERIFY(sheet.TileAt(columns).y() > sheet.TileAt(0).y());
            QVERIFY(sheet.TileAt(columns - 1).x() + 2 * (sheet.TileSize().width() + 6) > width);
            QCOMPARE(sheet.horizontalScrollBar()->isVisible(), false);
        };
        checkWrap();
        const int wide = sheet.Columns();
        preview.resize(preview.width() - 200, preview.height());
        QTRY_VERIFY(sheet.Columns() < wide);
        checkWrap();

        // Only what is in view is drawn, each glyph once.
        sheet.viewport()->repaint();
        const int inView = sheet.TilesDrawn();
        QVERIFY(inView > 0);
        QVERIFY(inView < 224);
        sheet.viewport()->repaint();
        QCOMPARE(sheet.TilesDrawn(), inView);
        // The sample text never touches the sheet.
        QTest::keyClicks(preview.SampleText, QStringLiteral("x"));
        preview.repaint();
        QCOMPARE(sheet.TilesDrawn(), inView);
        // A new magnification draws what is in view at it, and no more.
        preview.Magnification->setValue(5);
        sheet.viewport()->repaint();
        QVERIFY(sheet.TilesDrawn() > 0);
        QVERIFY(sheet.TilesDrawn() < 224);
        // Scrolled to the end, the last glyphs are drawn in turn.
        sheet.verticalScrollBar()->setValue(sheet.verticalScrollBar()->maximum());
        sheet.viewport()->repaint();
        const QImage shown = sheet.viewport()->grab().toImage();
        QVERIFY(sheet.TilesDrawn() > 0);
        QVERIFY(!shown.isNull());
    }

    void anEditRedrawsItsGlyphOnly()
    {
        Program p;
        QVERIFY(p.Start());
        ShowTable(p, FixtureText());
        PreviewWindow& preview = *p.data->Preview;
        QTRY_VERIFY(!preview.Pending());
        preview.Sheet->viewport()->repaint();
        QCOMPARE(preview.Sheet->TilesDrawn(), 3);
        TypeOver(p.data->TableBox, QStringLiteral("$02,$FF"), QStringLiteral("$02,$0F"));
        QTRY_COMPARE(SheetPixel(preview, 42, 22 + 4 * 4), kBlank);
        QCOMPARE(preview.Sheet->TilesDrawn(), 1);
    }

    // The text is read on a thread of its own: a refresh returns at once and
    // the window shows the table when it has been read.
    void readsOffTheEventLoop()
    {
        Program p;
        QVERIFY(p.Start());
        ShowTable(p, FixtureText());
        PreviewWindow& preview = *p.data->Preview;
        QTRY_VERIFY(!preview.Pending());
        QCOMPARE(preview.Table().glyphs.size(), std::size_t{3});
        p.data->TableBox->ClearForCodePage(fc::kDefaultCodePage);
        p.data->TableBox->Append(TableText("DejaVu Sans", "32 - 255"));
        preview.Refresh();
        QVERIFY(preview.Pending());
        QCOMPARE(preview.Table().glyphs.size(), std::size_t{3});
        QTRY_COMPARE(preview.Table().glyphs.size(), std::size_t{224});
        QVERIFY(!preview.Pending());
    }
};

QTEST_MAIN(PreviewWindowTest)
#include "PreviewWindowTest.moc"
