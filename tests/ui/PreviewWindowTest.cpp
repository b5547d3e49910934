// The preview window over the data window's text: it decodes what the text
// box holds, hand edits included, lists problems by line and saves the same
// picture as the command line's --preview.
#include "UiTestSupport.h"

#include "ui/UnitPreview.h"

#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <fstream>
#include <iterator>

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
void TypeOver(TMemo* memo, const QString& what, const QString& with)
{
    QTextCursor found = memo->document()->find(what);
    QVERIFY(!found.isNull());
    memo->setTextCursor(found);
    memo->setFocus();
    QTest::keyClicks(memo, with);
}

QRgb SheetPixel(const TFormPreview& preview, int x, int y)
{
    return preview.SheetView->pixmap().toImage().pixel(x, y);
}

const QRgb kInk = qRgb(0, 0, 0);
const QRgb kBlank = qRgb(fc::kGlyphBox.r, fc::kGlyphBox.g, fc::kGlyphBox.b);

} // namespace

class PreviewWindowTest : public QObject {
    Q_OBJECT
private slots:
    void decodesTheDataWindowAsItIsEdited()
    {
        Program p;
        QVERIFY(p.Start());
        TMemo* memo = p.data->Memo;
        memo->Clear();
        memo->Append(FixtureText());

        p.main->PreviewItem->trigger();
        TFormPreview& preview = *p.data->Preview;
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.SummaryLabel->text(), QStringLiteral("3 glyphs, codes 32-33, 65, height 8, column scan, Code table, 21 bytes"));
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
        QCOMPARE(preview.ProblemList->item(0)->text(),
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
    }

    void listsTheFirstProblemsAndCountsTheRest()
    {
        Program p;
        QVERIFY(p.Start());
        std::string text = FixtureText();
        for (int i = 0; i < 150; ++i) text += "Print " + std::to_string(i) + "\r\n";
        p.data->Memo->Clear();
        p.data->Memo->Append(text);
        p.main->PreviewItem->trigger();
        TFormPreview& preview = *p.data->Preview;
        QCOMPARE(preview.ProblemList->count(), 101);
        QCOMPARE(preview.ProblemList->item(99)->text(), QStringLiteral("Line 121: unexpected line: 'Print 99'"));
        QCOMPARE(preview.ProblemList->item(100)->text(), QStringLiteral("... and 50 more"));
        QVERIFY(preview.SummaryLabel->text().endsWith(QStringLiteral("150 problems, double-click one to see its line")));
    }

    void savesTheCommandLinesPictureAndDrawsTheDisplayFrame()
    {
        Program p;
        QVERIFY(p.Start());
        p.data->Memo->Clear();
        p.data->Memo->Append(FixtureText());
        QTest::mouseClick(p.data->PreviewButton, Qt::LeftButton);
        TFormPreview& preview = *p.data->Preview;
        QVERIFY(preview.isVisible());

        QTemporaryDir dir;
        const std::string path = dir.filePath(QStringLiteral("f.png")).toStdString();
        preview.SavePictureTo(path);
        std::ifstream in(path, std::ios::binary);
        const std::string saved((std::istreambuf_iterator<char>(in)), {});
        // What font-converter-cli --preview draws: the converted text, read back.
        QVERIFY(saved == fc::EncodePng(fc::DrawPreview(fc::ReadIncludeFile(FixtureText()))));

        // The display frame: 128 x 64 pixels by default, outlined, at the magnification.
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
};

QTEST_MAIN(PreviewWindowTest)
#include "PreviewWindowTest.moc"
