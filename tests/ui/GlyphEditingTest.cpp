// Editing a table's pixels in the Preview window, as a person does it: with
// the mouse and the keys on the glyph sheet, over the data window's text,
// which stays the document and keeps the one undo history of both windows;
// opening an include file, saving it, and the size in flash.
#include "UiTestSupport.h"

#include "../support/Conversions.h"
#include "ui/PreviewWindow.h"
#include "session/GlyphEditor.h"
#include "writer/TableEdit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextDocument>

#include <fstream>
#include <random>
#include <sstream>

namespace {

const std::string kFonts = FC_TEST_FONTS;
const std::string kGolden = FC_CLI_GOLDEN;
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string ReadFile(const QString& path)
{
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const QString& path, const std::string& bytes)
{
    std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::binary);
    out << bytes;
}

std::vector<fc::GlyphPixels> PixelsOf(const fc::DecodedTable& table)
{
    std::vector<fc::GlyphPixels> all;
    for (const fc::DecodedGlyph& g : table.glyphs) all.push_back(fc::GlyphPixels::Of(g));
    return all;
}

// The data window holding a table as a run leaves it, the Preview shown on it and read.
PreviewWindow& ShowTable(Program& p, const std::string& text)
{
    p.data->TableBox->ClearForCodePage(fc::kDefaultCodePage);
    p.data->TableBox->Append(text);
    p.data->ShowPreview();
    PreviewWindow& preview = *p.data->Preview;
    // The caller's QVERIFY(!preview.Pending()) reports a table never read.
    static_cast<void>(QTest::qWaitFor([&] { return !preview.Pending(); }, kUiWaitMs));
    return preview;
}

// Where a glyph's pixel is on screen, the glyph scrolled into view.
QPoint PixelPoint(PreviewWindow& preview, int glyph, int x, int y)
{
    preview.Sheet->ShowGlyph(glyph);
    return preview.Sheet->PixelRect(glyph, x, y).center();
}

// The mouse moved with the left button held, as a drag sends it.
void DragTo(QWidget* viewport, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

QRgb SheetPixel(PreviewWindow& preview, QPoint at)
{
    return preview.Sheet->viewport()->grab().toImage().pixel(at);
}

const QRgb kInk = qRgb(0, 0, 0);

std::vector<fc::test::TableCase> Tables()
{
    using fc::Scan;
    using fc::TableForm;
    using fc::test::With;
    return {
        {"fixture columns", fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32 - 126")},
        {"fixture rows cdata", fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32 - 126", "Bold",
                                                      With(TableForm::Cdata, Scan::Rows, false))},
        {"DejaVu 20 rows",
         fc::test::FileSettings(kDejaVu, "20", "65 - 75", "Italic", With(TableForm::Code, Scan::Rows, false))},
        {"DejaVu 10 fixed",
         fc::test::FileSettings(kDejaVu, "10", "48 - 57", "Regular", With(TableForm::Code, Scan::Columns, true))},
        {"DejaVu 12 columns", fc::test::FileSettings(kDejaVu, "12", "33 - 47, 97 - 110")},
    };
}

}  // namespace

class GlyphEditingTest : public QObject {
    Q_OBJECT
private slots:
    // Random edits made as a person makes them - a click, the arrow keys and
    // Space, a drag, + and -, Shift and an arrow, Delete, Ctrl+C and Ctrl+V -
    // leave the data window's text a sound table holding exactly the pixels
    // edited, shown at once. Ctrl+Z, pressed in the two windows by turns,
    // gives back every text before, byte for byte, down to the converted
    // one; Ctrl+Y goes forward again to the last.
    void randomEditsUndoAndRedoInBothWindows_data()
    {
        QTest::addColumn<int>("table");
        const std::vector<fc::test::TableCase> tables = Tables();
        for (std::size_t i = 0; i < tables.size(); ++i) QTest::newRow(tables[i].label) << int(i);
    }

    void randomEditsUndoAndRedoInBothWindows()
    {
        QFETCH(int, table);
        const std::string original = fc::test::ConvertText(Tables()[static_cast<std::size_t>(table)].typed);
        Program p;
        QVERIFY(p.Start());
        PreviewWindow& preview = ShowTable(p, original);
        QVERIFY(!preview.Pending());
        TableTextBox* memo = p.data->TableBox;
        QWidget* sheet = preview.Sheet;
        QWidget* viewport = preview.Sheet->viewport();
        QVERIFY2(preview.Editing(), qPrintable(QString::fromStdString(preview.Editor().Refusal())));
        QVERIFY(!p.model->TableEdited());

        std::vector<fc::GlyphPixels> expected = PixelsOf(preview.Table());
        const int n = static_cast<int>(expected.size());
        std::mt19937 random(77 + static_cast<unsigned>(table));
        const auto pick = [&](int count) {
            return static_cast<int>(random() % static_cast<unsigned>(std::max(1, count)));
        };
        std::vector<std::string> texts{memo->Text()};
        QCOMPARE(texts.front(), original);
        int copied = -1;

        for (int step = 0; step < 40; ++step) {
            const fc::DecodedTable now = fc::ReadIncludeFile(texts.back());
            const bool widths = !now.fixedWidth;
            const int inkColumns = fc::InkColumns(now);
            const int k = pick(n);
            fc::GlyphPixels want = expected[static_cast<std::size_t>(k)];
            const int x = pick(want.width), y = pick(want.height);
            sheet->setFocus();
            QString what;
            switch (pick(7)) {
            case 0:
                what = "click";
                want.Set(x, y, !want.Ink(x, y));
                QTest::mouseClick(viewport, Qt::LeftButton, {}, PixelPoint(preview, k, x, y));
                break;
            case 1: {
                what = "keys";
                // From the glyph's top left to the pixel by the arrows, then Space.
                preview.PlaceCursor(k, 0, 0);
                for (int i = 0; i < x; ++i) QTest::keyClick(sheet, Qt::Key_Right);
                for (int i = 0; i < y; ++i) QTest::keyClick(sheet, Qt::Key_Down);
                QCOMPARE(preview.Editor().At(), (fc::GlyphEditor::Cursor{k, x, y}));
                want.Set(x, y, !want.Ink(x, y));
                QTest::keyClick(sheet, Qt::Key_Space);
                break;
            }
            case 2: {
                what = "drag";
                const bool ink = !want.Ink(x, y);
                want.Set(x, y, ink);
                QTest::mousePress(viewport, Qt::LeftButton, {}, PixelPoint(preview, k, x, y));
                int px = x, py = y;
                for (int i = pick(6); i > 0; --i) {
                    px = std::clamp(px + pick(3) - 1, 0, want.width - 1);
                    py = std::clamp(py + pick(3) - 1, 0, want.height - 1);
                    if (px < inkColumns) want.Set(px, py, ink);
                    DragTo(viewport, PixelPoint(preview, k, px, py));
                }
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, PixelPoint(preview, k, px, py));
                if (x >= inkColumns) want = expected[static_cast<std::size_t>(k)];
                break;
            }
            case 3: {
                what = "width";
                const int delta = pick(2) ? 1 : -1;
                const int width = want.width + delta;
                if (widths && width >= fc::MinGlyphWidth(now) && width <= fc::MaxGlyphWidth(now))
                    want = fc::WithWidth(want, width);
                preview.PlaceCursor(k, 0, 0);
                QTest::keyClick(sheet, delta > 0 ? Qt::Key_Plus : Qt::Key_Minus);
                break;
            }
            case 4: {
                what = "shift";
                static constexpr int kMoves[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
                static constexpr Qt::Key kKeys[4] = {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up};
                const int m = pick(4);
                want = fc::Shifted(want, kMoves[m][0], kMoves[m][1]);
                preview.PlaceCursor(k, 0, 0);
                QTest::keyClick(sheet, kKeys[m], Qt::ShiftModifier);
                break;
            }
            case 5:
                what = "clear";
                want = fc::Cleared(want);
                preview.PlaceCursor(k, 0, 0);
                QTest::keyClick(sheet, Qt::Key_Delete);
                break;
            default: {
                what = "copy and paste";
                const int from = pick(n);
                preview.PlaceCursor(from, 0, 0);
                QTest::keyClick(sheet, Qt::Key_C, Qt::ControlModifier);
                copied = from;
                want = fc::Pasted(expected[static_cast<std::size_t>(copied)], want, widths);
                if (want.width > fc::MaxGlyphWidth(now)) want = fc::WithWidth(want, fc::MaxGlyphWidth(now));
                preview.PlaceCursor(k, 0, 0);
                QTest::keyClick(sheet, Qt::Key_V, Qt::ControlModifier);
                break;
            }
            }
            for (int yy = 0; yy < want.height; ++yy)
                for (int xx = inkColumns; xx < want.width; ++xx) want.Set(xx, yy, false);
            const QByteArray where = QStringLiteral("step %1, %2 on glyph %3").arg(step).arg(what).arg(k).toUtf8();
            const std::string text = memo->Text();
            const bool changed = want != expected[static_cast<std::size_t>(k)];
            QVERIFY2((text != texts.back()) == changed, where.constData());
            if (!changed) continue;
            expected[static_cast<std::size_t>(k)] = want;
            texts.push_back(text);
            // The text reads back sound with the pixels expected, and the
            // window shows them already, without a reading.
            const fc::DecodedTable read = fc::ReadIncludeFile(text);
            QVERIFY2(read.Valid(), where.constData());
            QVERIFY2(PixelsOf(read) == expected, where.constData());
            QVERIFY2(PixelsOf(preview.Table()) == expected, where.constData());
            QCOMPARE(preview.Table().dataBytes, read.dataBytes);
            QCOMPARE(preview.Editor().Text(), text);
            QVERIFY(p.model->TableEdited());
        }
        const std::size_t steps = texts.size() - 1;
        QVERIFY(steps >= 20);
        QVERIFY(preview.UndoAction->isEnabled());
        QVERIFY(p.data->UndoItem->isEnabled());

        // One step back for each edit, in the Preview window and in the data window by turns.
        for (std::size_t i = steps; i > 0; --i) {
            if (i % 2 == 0)
                QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier);
            else
                QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(memo->Text() == texts[i - 1], qPrintable(QStringLiteral("undo %1").arg(i)));
        }
        QCOMPARE(memo->Text(), original);
        QVERIFY(!memo->document()->isUndoAvailable());
        // All of it undone is no edit: a Convert would not ask.
        QVERIFY(!p.model->TableEdited());
        QTRY_VERIFY(!preview.Pending());
        QVERIFY(PixelsOf(preview.Table()) == PixelsOf(fc::ReadIncludeFile(original)));

        // And forward again with Ctrl+Y, by turns too.
        for (std::size_t i = 1; i <= steps; ++i) {
            if (i % 2 == 0)
                QTest::keyClick(sheet, Qt::Key_Y, Qt::ControlModifier);
            else
                QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
            QVERIFY2(memo->Text() == texts[i], qPrintable(QStringLiteral("redo %1").arg(i)));
        }
        QVERIFY(!memo->document()->isRedoAvailable());
        QVERIFY(p.model->TableEdited());
        QTRY_VERIFY(!preview.Pending());
        QVERIFY(PixelsOf(preview.Table()) == expected);
        QVERIFY(p.reports.isEmpty());
    }

    // A drag is one step; a click shows at once on the sheet; what the
    // person types between pixel edits has steps of its own in the same history.
    void aDragIsOneStepAndTypingHasItsOwn()
    {
        Program p;
        QVERIFY(p.Start());
        const std::string original =
            fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65"));
        PreviewWindow& preview = ShowTable(p, original);
        QVERIFY(!preview.Pending());
        QWidget* viewport = preview.Sheet->viewport();
        TableTextBox* memo = p.data->TableBox;
        // Across the top row of "A" (glyph 2), with the first pixel's new state.
        const fc::GlyphPixels before = fc::GlyphPixels::Of(preview.Table().glyphs[2]);
        const bool ink = !before.Ink(0, 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, PixelPoint(preview, 2, 0, 0));
        for (int x = 1; x < 4; ++x) DragTo(viewport, PixelPoint(preview, 2, x, 0));
        // Painting shows as it goes; the text is written once, when the drag ends.
        QCOMPARE(SheetPixel(preview, PixelPoint(preview, 2, 3, 0)) == kInk, ink);
        QCOMPARE(memo->Text(), original);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, PixelPoint(preview, 2, 3, 0));
        const std::string painted = memo->Text();
        QVERIFY(painted != original);
        for (int x = 0; x < 4; ++x) QCOMPARE(preview.Table().glyphs[2].Ink(x, 0), ink);

        // A typed comment is a step of its own between two pixel edits.
        p.EditTable(QStringLiteral("' mine"));
        const std::string typed = memo->Text();
        QTRY_VERIFY(!preview.Pending());
        const bool bang = preview.Table().glyphs[1].Ink(0, 0);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, PixelPoint(preview, 1, 0, 0));
        // Shown at once, drawn from the pixels written.
        QCOMPARE(preview.Table().glyphs[1].Ink(0, 0), !bang);
        QCOMPARE(SheetPixel(preview, PixelPoint(preview, 1, 0, 0)) == kInk, !bang);
        QVERIFY(memo->Text() != typed);
        QTest::keyClick(preview.Sheet, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->Text(), typed);
        QTest::keyClick(preview.Sheet, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->Text(), painted);
        QTest::keyClick(preview.Sheet, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->Text(), original);
    }

    // Below 4x the sheet is for looking only, and says so; a table with
    // problems is not edited, and the hint says why.
    void viewOnlyWhenSmallOrDamaged()
    {
        Program p;
        QVERIFY(p.Start());
        const std::string original =
            fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65"));
        PreviewWindow& preview = ShowTable(p, original);
        QVERIFY(!preview.Pending());
        QWidget* viewport = preview.Sheet->viewport();
        QVERIFY(preview.Editing());
        QCOMPARE(preview.EditHint->text(),
                 QStringLiteral("Click a pixel to toggle it, drag to paint; arrow keys move, Space toggles"));
        preview.Magnification->setValue(3);
        QVERIFY(!preview.Editing());
        QCOMPARE(preview.EditHint->text(), QStringLiteral("View only below 4x: magnify to edit the pixels"));
        QVERIFY(!preview.ToggleAction->isEnabled());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, PixelPoint(preview, 2, 1, 1));
        preview.Sheet->setFocus();
        QTest::keyClick(preview.Sheet, Qt::Key_Space);
        QTest::keyClick(preview.Sheet, Qt::Key_Delete);
        QCOMPARE(p.data->TableBox->Text(), original);
        // The click still chose the glyph whose bytes are shown.
        QCOMPARE(preview.Editor().At().glyph, 2);
        preview.Magnification->setValue(4);
        QVERIFY(preview.Editing());

        // A broken index: listed, and the sheet is view-only with the reason.
        std::string damaged = original;
        damaged.replace(damaged.find("$0C,$00"), 7, "$0D,$00");
        ShowTable(p, damaged);
        QCOMPARE(preview.ProblemList->count(), 1);
        QVERIFY(!preview.Editing());
        QCOMPARE(preview.EditHint->text(),
                 QStringLiteral("View only: ") + QString::fromStdString(fc::EditRefusal(fc::ReadIncludeFile(damaged))));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, PixelPoint(preview, 2, 1, 1));
        QCOMPARE(p.data->TableBox->Text(), damaged);
    }

    // The bytes of the glyph under the pointer, as the table holds them; the
    // cursor's glyph when the pointer is off the sheet.
    void showsTheBytesOfTheGlyphUnderThePointer()
    {
        Program p;
        QVERIFY(p.Start());
        const std::string text =
            fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65"));
        PreviewWindow& preview = ShowTable(p, text);
        QVERIFY(!preview.Pending());
        QWidget* viewport = preview.Sheet->viewport();
        QTest::mouseMove(viewport, PixelPoint(preview, 2, 1, 1));
        QTRY_VERIFY(preview.GlyphBytes->text().startsWith(QStringLiteral("Code $41 (A): ")));
        // The same bytes as the glyph's line in the text, after its comment.
        const fc::DecodedTable table = fc::ReadIncludeFile(text);
        const std::vector<std::string_view> lines = fc::TextLines(text);
        std::string line(lines[static_cast<std::size_t>(table.glyphs[2].line - 1)]);
        line = line.substr(line.find('$'));
        while (!line.empty() && (line.back() == '_' || line.back() == ',' || line.back() == ' ')) line.pop_back();
        const int bytes = table.glyphs[2].elements;
        QCOMPARE(preview.GlyphBytes->text(), QStringLiteral("Code $41 (A): %1 x %2 pixels, %3 bytes: %4")
                                                 .arg(table.glyphs[2].width)
                                                 .arg(table.height)
                                                 .arg(bytes)
                                                 .arg(QString::fromStdString(line)));
        // An edit shows its new bytes.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, PixelPoint(preview, 2, 0, 0));
        QVERIFY(preview.GlyphBytes->text() != QString());
        QCOMPARE(preview.GlyphBytes->text().section(QStringLiteral(": "), 2),
                 QString::fromStdString(fc::GlyphData(preview.Table(), 2)));
        QVERIFY(preview.GlyphBytes->text().section(QStringLiteral(": "), 2) != QString::fromStdString(line));
        // Off the sheet, the cursor's glyph: "!" after a key moves it there.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(preview.Sheet, &leave);
        preview.PlaceCursor(1, 0, 0);
        preview.Sheet->setFocus();
        QTest::keyClick(preview.Sheet, Qt::Key_Down);
        QVERIFY(preview.GlyphBytes->text().startsWith(QStringLiteral("Code $21 (!): 2 x ")));
    }

    // File > Open Include File: every golden file opens into the data
    // window as it is, the Preview on it, editable; saved, it is the same
    // file; Save As proposes the opened file in its folder.
    void opensAndSavesEveryGoldenFileUnchanged_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"code-columns-proportional.inc", "code-columns-fixed.inc", "code-rows-proportional.inc",
              "cdata-columns-proportional.inc", "cdata-rows-fixed.inc"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void opensAndSavesEveryGoldenFileUnchanged()
    {
        QFETCH(QString, name);
        Program p;
        QVERIFY(p.Start());
        const QString golden = QString::fromStdString(kGolden) + QLatin1Char('/') + name;
        const std::string bytes = ReadFile(golden);
        QVERIFY(!bytes.empty());
        p.dialogs.openIncludeFile = [&] { return golden; };
        p.main->OpenIncludeFileItem->trigger();
        QVERIFY(p.reports.isEmpty());
        QCOMPARE(p.data->TableBox->Text(), bytes);
        QCOMPARE(p.Status(), QStringLiteral(" Opened ") + golden);
        // As if a run had just written it: nothing to undo, no edit.
        QVERIFY(!p.model->Document().CanUndo());
        QVERIFY(!p.model->TableEdited());
        PreviewWindow& preview = *p.data->Preview;
        QVERIFY(preview.isVisible());
        QTRY_VERIFY(!preview.Pending());
        QCOMPARE(preview.ProblemList->count(), 0);
        QCOMPARE(preview.SummaryLabel->text(), QString::fromStdString(fc::Summary(fc::ReadIncludeFile(bytes))));
        QVERIFY(preview.Editing());

        QTemporaryDir dir;
        QString proposed;
        p.dialogs.saveTable = [&](const QString& offered) {
            proposed = offered;
            return dir.filePath(name);
        };
        QVERIFY(p.data->SaveAs());
        QCOMPARE(proposed, golden);
        QCOMPARE(ReadFile(dir.filePath(name)), bytes);
    }

    // A file with LF line ends opens as well and is saved with CR LF; a
    // damaged one opens with its problems and no editing; a file too large
    // for an include file is refused unread; an edited table is asked for.
    void opensLfDamagedAndOversizeFiles()
    {
        Program p;
        QVERIFY(p.Start());
        QTemporaryDir dir;
        const std::string crlf = ReadFile(QString::fromStdString(kGolden) + "/code-rows-proportional.inc");
        std::string lf;
        for (const char c : crlf)
            if (c != '\r') lf += c;
        const QString lfPath = dir.filePath(QStringLiteral("lf.inc"));
        WriteFile(lfPath, lf);
        QVERIFY(p.main->OpenIncludeFile(lfPath));
        PreviewWindow& preview = *p.data->Preview;
        QTRY_VERIFY(!preview.Pending());
        QCOMPARE(preview.ProblemList->count(), 0);
        QVERIFY(preview.Editing());
        p.dialogs.saveTable = [&](const QString&) { return dir.filePath(QStringLiteral("saved.inc")); };
        QVERIFY(p.data->SaveAs());
        QCOMPARE(ReadFile(dir.filePath(QStringLiteral("saved.inc"))), crlf);

        // Damaged: its index entry off by one.
        std::string damaged = crlf;
        const std::size_t at = damaged.find("  $");
        QVERIFY(at != std::string::npos);
        damaged[at + 3] = damaged[at + 3] == '0' ? '1' : '0';
        const QString damagedPath = dir.filePath(QStringLiteral("damaged.inc"));
        WriteFile(damagedPath, damaged);
        QVERIFY(p.main->OpenIncludeFile(damagedPath));
        QTRY_VERIFY(!preview.Pending());
        QVERIFY(preview.ProblemList->count() > 0);
        QVERIFY(!preview.Editing());
        QVERIFY(preview.EditHint->text().startsWith(QStringLiteral("View only: ")));
        QVERIFY(!preview.Toggle());
        QCOMPARE(p.data->TableBox->Text(), damaged);

        // Too large: refused with the reason, the text stays.
        const QString largePath = dir.filePath(QStringLiteral("large.inc"));
        WriteFile(largePath, std::string(fc::kMaxIncludeFileBytes + 1, ' '));
        QVERIFY(!p.main->OpenIncludeFile(largePath));
        QCOMPARE(p.reports.size(), 1);
        QVERIFY(p.reports.front().contains(QStringLiteral("larger than 4194304 bytes")));
        QCOMPARE(p.data->TableBox->Text(), damaged);
        p.reports.clear();

        // An edited table is asked for; kept, nothing is opened.
        QVERIFY(p.main->OpenIncludeFile(lfPath));
        QTRY_VERIFY(!preview.Pending());
        QVERIFY(preview.Toggle());
        const std::string edited = p.data->TableBox->Text();
        p.discard = false;
        QVERIFY(!p.main->OpenIncludeFile(damagedPath));
        QCOMPARE(p.questions.size(), 1);
        QCOMPARE(p.data->TableBox->Text(), edited);
        QCOMPARE(p.Status(), QStringLiteral(" Not opened: your changes to the table are kept"));
        p.discard = true;
        QVERIFY(p.main->OpenIncludeFile(damagedPath));
        QCOMPARE(p.questions.size(), 2);
        QCOMPARE(p.data->TableBox->Text(), damaged);
    }

    // A person fixes a glyph of an opened file with the mouse and the keys,
    // undoes a step, saves; the saved table is sound with the edited pixels;
    // a Convert after an edit asks first.
    void fixAGlyphAndSave()
    {
        Program p;
        QVERIFY(p.Start());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Fixture_9.inc"));
        WriteFile(path, fc::test::ConvertText(fc::test::FileSettings(kFonts + "/fixture.bdf", "9", "32, 33, 65")));
        QVERIFY(p.main->OpenIncludeFile(path));
        PreviewWindow& preview = *p.data->Preview;
        QTRY_VERIFY(!preview.Pending());
        QVERIFY(preview.Sheet->hasFocus() || !QApplication::activeWindow());
        const fc::GlyphPixels a = fc::GlyphPixels::Of(preview.Table().glyphs[2]);

        // The mouse: a pixel of "A" toggled.
        QTest::mouseClick(preview.Sheet->viewport(), Qt::LeftButton, {}, PixelPoint(preview, 2, 0, 0));
        // The keys: one to the right, Space; then a column more.
        preview.Sheet->setFocus();
        QTest::keyClick(preview.Sheet, Qt::Key_Right);
        QTest::keyClick(preview.Sheet, Qt::Key_Space);
        QTest::keyClick(preview.Sheet, Qt::Key_Plus);
        QCOMPARE(preview.Table().glyphs[2].width, a.width + 1);
        // Undo the width.
        QTest::keyClick(preview.Sheet, Qt::Key_Z, Qt::ControlModifier);
        fc::GlyphPixels want = a;
        want.Set(0, 0, !a.Ink(0, 0));
        want.Set(1, 0, !a.Ink(1, 0));
        QCOMPARE(fc::GlyphPixels::Of(fc::ReadIncludeFile(p.data->TableBox->Text()).glyphs[2]), want);
        QVERIFY(p.model->TableEdited());

        // Saved where it was opened; read back sound with the pixels edited.
        QString proposed;
        p.dialogs.saveTable = [&](const QString& offered) {
            proposed = offered;
            return offered;
        };
        QTest::keyClick(&preview, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(proposed, path);
        const fc::DecodedTable saved = fc::ReadIncludeFile(ReadFile(path));
        QVERIFY(saved.Valid());
        QCOMPARE(fc::GlyphPixels::Of(saved.glyphs[2]), want);
        QVERIFY(!p.model->TableEdited());

        // Edited again, a Convert asks before the run discards it.
        QVERIFY(preview.Toggle());
        p.discard = false;
        QTest::mouseClick(p.main->ConvertButton, Qt::LeftButton);
        QCOMPARE(p.questions, QStringList{QString::fromLatin1(MainWindow::kDiscardQuestion)});
        QVERIFY(!p.model->Running());
    }

    // After a run the size line ends with the table's size in flash, the
    // same figure the Preview's summary gives.
    void theSizeLineGivesTheFlashSizeAfterARun()
    {
        Program p;
        QVERIFY(p.Start());
        // The fixture has one size, 12 pixels: 9 points at 96 dpi.
        Program::Type(p.main->SizeBox, QStringLiteral("9"));
        p.model->SetRangeText("32, 33, 65");
        QVERIFY(p.main->OpenFontFile(QString::fromStdString(kFonts + "/fixture.bdf")));
        const QString before = p.main->LabelSize->text();
        QVERIFY(!before.endsWith(QStringLiteral("bytes")));
        p.Convert();
        const fc::DecodedTable table = fc::ReadIncludeFile(p.data->TableBox->Text());
        QCOMPARE(p.main->LabelSize->text(),
                 before + QStringLiteral(", %1 bytes").arg(QString::fromStdString(fc::GroupedNumber(table.dataBytes))));
    }
};

QTEST_MAIN(GlyphEditingTest)
#include "GlyphEditingTest.moc"
