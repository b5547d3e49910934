// The desktop program as the user meets it: the windows at first show, the
// boxes, a whole run tick by tick up to the clipboard, the failures, the
// menu, the grid, the range dialog and the data window.
#include "UiTestSupport.h"

#include <QAbstractItemView>

#include "core/Range.h"
#include "core/Style.h"

#include <QAction>
#include <QApplication>
#include <QWindow>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>

namespace {

const QString kTooLarge = QStringLiteral(" Font size is too large, maximum pixels is 50 x 50");
const std::string kFixture = std::string(FC_TEST_FONTS) + "/fixture.bdf";
const bool kHaveLiberation =
    std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("(cannot be read)");
    return file.readAll();
}

// The measurement of these settings.
fc::Measurement MeasureOf(const std::string& font, const std::string& size, const std::string& range = "32 - 126")
{
    return fc::Measure(Request(font, "Regular", size, DefaultOptions(), range));
}

// The size line a measurement of these settings gives.
QString SizeLineFor(const std::string& font, const std::string& size, const std::string& range = "32 - 126")
{
    const fc::Measurement m = MeasureOf(font, size, range);
    return QStringLiteral("%1 point, maximum size will be %2 x %3 pixels")
        .arg(m.request.font.points)
        .arg(m.set.CellWidth)
        .arg(m.set.CellHeight);
}

// The status of every tick of a run over this range, then the delivery's
// (with what the delivery tells of the table).
QStringList ExpectedRunStatuses(const std::string& range,
                                const QString& delivered = QStringLiteral("Font data copied to clipboard"))
{
    std::vector<int> codes;
    for (int code = 32; code <= 255; ++code)
        if (fc::InRange(range, code)) codes.push_back(code);
    QStringList statuses;
    for (std::size_t i = 0; i + 1 < codes.size(); ++i)
        statuses.push_back(QStringLiteral(" Converting - character $%1 (%2 of %3)")
                               .arg(QString::number(codes[i], 16).toUpper().rightJustified(2, QLatin1Char('0')))
                               .arg(i + 1)
                               .arg(codes.size()));
    statuses.push_back(QLatin1Char(' ') + delivered);
    return statuses;
}

bool AllMarks(const fc::ui::MainModel& model, fc::Mark mark)
{
    const fc::GlyphSet* set = model.GlyphSetMeasured();
    if (!set) return false;
    for (int r = 0; r < set->CellHeight; ++r)
        for (int c = 0; c < set->CellWidth; ++c)
            if (model.Preview().At(c, r) != mark) return false;
    return true;
}

// The options as the menu's check marks and the model hold them: Cdata, Code, fixed width.
QList<int> Flags(const fc::Options& o)
{
    return {o.form == fc::TableForm::Cdata, o.form == fc::TableForm::Code, o.fixedWidth};
}

std::size_t GlyphCount(const fc::ui::MainModel& model)
{
    return model.GlyphSetMeasured() ? model.GlyphSetMeasured()->Items.size() : 0;
}

bool IsRed(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// The first point size at which font a fits the 50 x 50 cell and font b does not.
struct FitPair {
    QString fits, tooLarge;
    int points = 0;
};
FitPair FindFitPair()
{
    const char* fonts[] = {"DejaVu Sans",     "DejaVu Serif",     "DejaVu Sans Mono",
                           "Liberation Sans", "Liberation Serif", "Liberation Mono"};
    for (int points = 20; points <= 60; ++points) {
        std::vector<std::pair<const char*, bool>> fit;
        for (const char* font : fonts) fit.emplace_back(font, MeasureOf(font, std::to_string(points)).set.SizeOk());
        for (const auto& [a, aFits] : fit)
            for (const auto& [b, bFits] : fit)
                if (aFits && !bFits) return {QString::fromLatin1(a), QString::fromLatin1(b), points};
    }
    return {};
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle)); }

    void firstShow()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;

        // The size line reports the cell that the default settings measure to.
        const fc::GlyphSet reference = MeasureOf("Arial", "10").set;
        QVERIFY(reference.SizeOk());
        QCOMPARE(w.LabelSize->text(), QStringLiteral("10 point, maximum size will be %1 x %2 pixels")
                                          .arg(reference.CellWidth)
                                          .arg(reference.CellHeight));
        QVERIFY(!IsRed(w.LabelSize));
        QCOMPARE(p.Status(), QStringLiteral(" Ready"));

        // "Arial" shows, from the list where the list has it, else as typed.
        const auto fonts = fc::FontList();
        const bool haveArial = std::any_of(fonts.begin(), fonts.end(), [](const std::string& f) {
            return QString::fromStdString(f).compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0;
        });
        if (kHaveLiberation) {
            // Listed as Windows shows it, drawn with its metric-compatible family, and said so.
            QVERIFY(haveArial);
            if (fc::ServedFamily("Arial", fc::FontStyle::Regular).kind == fc::ServedFont::Kind::MetricAlias)
                QCOMPARE(w.FontBox->toolTip(), QStringLiteral("Arial - drawn with Liberation Sans"));
        }
        QCOMPARE(w.FontBox->ItemIndex() >= 0, haveArial);
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Arial"));
        QCOMPARE(w.LabelFont->text(), QStringLiteral("Arial"));
        QCOMPARE(w.Model().CanvasFontName(), std::string("Arial"));
        QCOMPARE(w.StyleBox->currentText(), QStringLiteral("Regular"));
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("10"));

        // The lists the boxes offer.
        QStringList listed;
        for (const auto& f : fonts) listed.push_back(QString::fromStdString(f));
        QStringList fontItems, styleItems, sizeItems, expectedSizes;
        for (int i = 0; i < w.FontBox->count(); ++i) fontItems << w.FontBox->itemText(i);
        for (int i = 0; i < w.StyleBox->count(); ++i) styleItems << w.StyleBox->itemText(i);
        for (int i = 0; i < w.SizeBox->count(); ++i) sizeItems << w.SizeBox->itemText(i);
        for (int s = 8; s <= 36; ++s) expectedSizes << QString::number(s);
        expectedSizes << QString();
        QCOMPARE(fontItems, listed);
        QCOMPARE(styleItems, (QStringList{"Regular", "Bold", "Italic", "Bold Italic"}));
        QCOMPARE(sizeItems, expectedSizes);

        // The grid shows the measured cell, unscanned, and has the keyboard.
        QCOMPARE(w.Grid->ColCount(), reference.CellWidth);
        QCOMPARE(w.Grid->RowCount(), reference.CellHeight);
        QCOMPARE(w.Grid->size(), QSize(reference.CellWidth * 9 - 1, reference.CellHeight * 9 - 1));
        QCOMPARE(w.LargestCellFrame->size(), QSize(451, 451));
        QCOMPARE(w.CellFrame->size(), w.Grid->size() + QSize(2, 2));
        QCOMPARE(w.LargestCellFrame->pos(), w.Grid->pos() - QPoint(1, 1));
        QCOMPARE(w.CellFrame->pos(), w.Grid->pos() - QPoint(1, 1));
        QVERIFY(AllMarks(w.Model(), fc::Mark::Unscanned));
        QVERIFY(w.Grid->hasFocus());

        QVERIFY(w.ConvertButton->isEnabled());
        QVERIFY(!w.ConvertTimer->isActive());
        QVERIFY(!w.FontNamePreview->isVisible());
        QCOMPARE(w.windowTitle(), QStringLiteral("Font Converter"));
        // No table before the first Convert: the data window says so without holding it as text.
        QVERIFY(p.data->TableBox->Lines().empty());
        QVERIFY(p.data->TableBox->placeholderText().contains(QStringLiteral("press Convert")));
        QVERIFY(!p.data->isVisible());

        // The options start at a column-scan Code table of proportional glyphs; the menu shows them.
        QCOMPARE(Flags(w.Model().Options()), (QList<int>{0, 1, 0}));
        QVERIFY(w.Model().Options().scan == fc::Scan::Columns);
        QVERIFY(w.AsCodeTableItem->isChecked());
        QVERIFY(!w.AsCdataTableItem->isChecked());
        QVERIFY(!w.FixedWidthItem->isChecked());
        for (QAction* scan : {w.ScanAlongXItem, w.ScanAlongYItem}) {
            QVERIFY(!scan->isVisible());
            QVERIFY(!scan->isEnabled());
        }
        QVERIFY(p.reports.isEmpty());
    }

    void styleTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");  // the box's text afterwards
        QTest::addColumn<QString>("selected");  // the completed remainder
        QTest::addColumn<QString>("applied");  // the box's text after Enter: the list's spelling
        QTest::addColumn<QString>("fontLine");
        QTest::addColumn<QString>("report");  // the error report, if any
        // Typed key by key; the completion is on offer until Enter.
        QTest::newRow("B completes to Bold") << "B"
                                             << "Bold"
                                             << "old"
                                             << "Bold"
                                             << "DejaVu Sans (Bold)"
                                             << "";
        QTest::newRow("b keeps its case") << "b"
                                          << "bold"
                                          << "old"
                                          << "Bold"
                                          << "DejaVu Sans (Bold)"
                                          << "";
        QTest::newRow("bold typed in full") << "bold"
                                            << "bold"
                                            << ""
                                            << "Bold"
                                            << "DejaVu Sans (Bold)"
                                            << "";
        QTest::newRow("Bold typed in full") << "Bold"
                                            << "Bold"
                                            << ""
                                            << "Bold"
                                            << "DejaVu Sans (Bold)"
                                            << "";
        QTest::newRow("I completes to Italic") << "I"
                                               << "Italic"
                                               << "talic"
                                               << "Italic"
                                               << "DejaVu Sans (Italic)"
                                               << "";
        QTest::newRow("Bold I completes") << "Bold I"
                                          << "Bold Italic"
                                          << "talic"
                                          << "Bold Italic"
                                          << "DejaVu Sans (Bold Italic)"
                                          << "";
        QTest::newRow("no entry") << "x"
                                  << "x"
                                  << ""
                                  << "x"
                                  << "(as before)"
                                  << "Style 'x' is not one of Regular, Bold, Italic, Bold Italic.";
    }

    void styleTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, applied);
        QFETCH(QString, fontLine);
        QFETCH(QString, report);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));

        const QString fontLineBefore = w.LabelFont->text();

        Program::TypeOnly(w.StyleBox, typed);

        // Nothing applied while typing; focus and caret stay in the box.
        QCOMPARE(w.StyleBox->currentText(), text);
        QCOMPARE(w.StyleBox->lineEdit()->selectedText(), selected);
        QVERIFY(w.StyleBox->hasFocus());
        QCOMPARE(w.LabelFont->text(), fontLineBefore);
        QVERIFY(w.Model().CanvasStyle() == fc::FontStyle::Regular);
        QVERIFY(p.data->TableBox->Lines().empty());

        QTest::keyClick(w.StyleBox, Qt::Key_Return);

        // Enter applies what the box shows, in the list's spelling; the focus is still in the box.
        QVERIFY(w.StyleBox->hasFocus());
        QCOMPARE(w.StyleBox->currentText(), applied);
        QCOMPARE(w.StyleBox->lineEdit()->cursorPosition(), applied.size());
        QCOMPARE(w.LabelFont->text(), report.isEmpty() ? fontLine : fontLineBefore);
        QCOMPARE(p.Status(), QStringLiteral(" Ready"));
        const fc::FontStyle expected = fc::ParseStyle(text.toStdString()).value_or(fc::FontStyle::Regular);
        QVERIFY(w.Model().CanvasStyle() == expected);
        QVERIFY(p.data->TableBox->Lines().empty());
        if (!report.isEmpty()) {
            // Both programs refuse the same text with the same words.
            QCOMPARE(p.reports, QStringList{report});
            QVERIFY(!w.FontNamePreview->isVisible());
            return;
        }
        // The settings were applied: the preview names the font.
        QVERIFY(w.FontNamePreview->isVisible());
        QCOMPARE(w.FontNamePreview->text(), QStringLiteral("DejaVu Sans"));
        QVERIFY(p.reports.isEmpty());
    }

    void sizeTyping()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QGuiApplication::clipboard()->setText(QStringLiteral("before the run"));

        // "1" is completed to "10" on offer, and a pause does not apply the offer.
        Program::TypeOnly(w.SizeBox, QStringLiteral("1"));
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("10"));
        QCOMPARE(w.SizeBox->lineEdit()->selectedText(), QStringLiteral("0"));
        QTest::qWait(AutoComboBox::kTypingPause + 300);
        QCOMPARE(w.Model().CanvasPoints(), 10);
        QVERIFY(w.SizeBox->hasFocus());

        // "4" replaces the offer; the pause after it applies 14, the caret still in the box.
        QTest::keyClicks(w.SizeBox, QStringLiteral("4"));
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("14"));
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Arial"));
        QTRY_COMPARE(w.Model().CanvasPoints(), 14);
        QCOMPARE(w.LabelSize->text(), SizeLineFor("Arial", "14"));
        QVERIFY(w.SizeBox->hasFocus());
        QCOMPARE(w.SizeBox->lineEdit()->cursorPosition(), 2);
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Arial"));

        // Leaving the box accepts an offer: "2" gives 20, and Tab goes on to the grid below the boxes.
        Program::TypeOnly(w.SizeBox, QStringLiteral("2"));
        QTest::keyClick(w.SizeBox, Qt::Key_Tab);
        QCOMPARE(w.Model().CanvasPoints(), 20);
        QVERIFY(w.Grid->hasFocus());

        // Enter means what was typed: "1" is 1 point, not the "10" on offer.
        Program::Type(w.SizeBox, QStringLiteral("1"));
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("1"));
        QCOMPARE(w.Model().CanvasPoints(), 1);

        // Typing 14 again and pressing Convert converts 14 points.
        Program::TypeOnly(w.SizeBox, QStringLiteral("14"));
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        p.RunTicks();
        QCOMPARE(ClipboardText(), CommandLineText("Arial", "Regular", "14", DefaultOptions(), "32 - 126"));
        QVERIFY(p.reports.isEmpty());
    }

    void fontBoxApplies()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        // A pick from the list applies at once, like the style and size boxes.
        const int index = w.FontBox->IndexOfNoCase(QStringLiteral("DejaVu Sans Mono"));
        QVERIFY(index >= 0);
        w.FontBox->setCurrentIndex(index);
        emit w.FontBox->activated(index);
        QCOMPARE(w.Model().CanvasFontName(), std::string("DejaVu Sans Mono"));
        QCOMPARE(w.LabelSize->text(), SizeLineFor("DejaVu Sans Mono", "10"));
        QCOMPARE(w.LabelFont->text(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(w.FontBox->toolTip(), QString());  // installed: nothing to say

        // A typed name: applied after Enter, the substitute said on the box.
        Program::Type(w.FontBox, QStringLiteral("Zz No Such Font"));
        QCOMPARE(w.Model().CanvasFontName(), std::string("Zz No Such Font"));
        QVERIFY(w.FontBox->hasFocus());
        const fc::ServedFont served = fc::ServedFamily("Zz No Such Font", fc::FontStyle::Regular);
        QCOMPARE(w.FontBox->toolTip(),
                 QStringLiteral("Zz No Such Font - drawn with ") + QString::fromStdString(served.family));
        QVERIFY(p.reports.isEmpty());
    }

    void sizeNotAnInteger()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        const fc::ui::MainModel& model = w.Model();
        const QString sizeLine = w.LabelSize->text();
        const QString fontLine = w.LabelFont->text();
        const auto items = GlyphCount(model);
        const int cellWidth = model.GlyphSetMeasured()->CellWidth;
        // A table in the data window, as a run leaves it.
        p.data->TableBox->Append("' a table");
        // A style set in the box but not yet applied: the failed step comes after the style.
        {
            const QSignalBlocker quiet(w.StyleBox);
            w.StyleBox->SetItemIndex(w.StyleBox->IndexOfNoCase(QStringLiteral("Italic")));
        }

        Program::TypeOnly(w.SizeBox, QStringLiteral("abc"));
        QVERIFY(p.reports.isEmpty());  // not per keystroke
        QTest::keyClick(w.SizeBox, Qt::Key_Return);

        // Once, when applied, naming the box.
        QCOMPARE(p.reports, QStringList{"Size: 'abc' is not a valid integer value."});
        QVERIFY(w.SizeBox->hasFocus());
        // Nothing of the refused settings is taken, the style box's Italic
        // neither; the table and the grid stay as they were.
        QCOMPARE(p.data->TableBox->Lines(), std::vector<std::string>{"' a table"});
        QVERIFY(AllMarks(model, fc::Mark::Unscanned));
        QVERIFY(model.CanvasStyle() == fc::FontStyle::Regular);
        // Skipped after it: no measurement, no status, the preview not shown.
        QCOMPARE(GlyphCount(model), items);
        QCOMPARE(model.GlyphSetMeasured()->CellWidth, cellWidth);
        QCOMPARE(w.LabelSize->text(), sizeLine);
        QCOMPARE(w.LabelFont->text(), fontLine);
        QCOMPARE(p.Status(), QStringLiteral(" Ready"));
        QVERIFY(w.ConvertButton->isEnabled());
        QVERIFY(!w.FontNamePreview->isVisible());

        // The refused size does not stay in the box: it shows the size in
        // effect, selected to type over.
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("10"));
        QCOMPARE(w.SizeBox->lineEdit()->selectedText(), QStringLiteral("10"));

        // A refused size typed again and Convert: reported, and no run starts.
        p.reports.clear();
        {
            const QSignalBlocker quiet(w.SizeBox);
            w.SizeBox->setEditText(QStringLiteral("0"));
        }
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        QCOMPARE(p.reports, QStringList{"Font size 0 is not a size: it must be at least 1 point."});
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("10"));
        // Nothing is converting: the status bar says so.
        QCOMPARE(p.Status(), QStringLiteral(" Ready"));
        QVERIFY(!w.ConvertTimer->isActive());
        QVERIFY(w.FontBox->isEnabled());
        QVERIFY(w.StyleBox->isEnabled());
        QVERIFY(w.SizeBox->isEnabled());
        QVERIFY(w.ConvertButton->isEnabled());
    }

    void fullRun_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("range");
        QTest::addColumn<bool>("cdata");
        QTest::addColumn<bool>("fixed");
        QTest::newRow("DejaVu Sans 10, code table") << "DejaVu Sans"
                                                    << "Regular"
                                                    << "10"
                                                    << "32 - 126" << false << false;
        QTest::newRow("Liberation Serif Bold 12, cdata, 32 to 255") << "Liberation Serif"
                                                                    << "Bold"
                                                                    << "12"
                                                                    << "32 - 255" << true << false;
        QTest::newRow("DejaVu Sans Mono Italic 9, fixed width, letters") << "DejaVu Sans Mono"
                                                                         << "Italic"
                                                                         << "9"
                                                                         << "65 - 90, 97 - 122" << false << true;
    }

    void fullRun()
    {
        QFETCH(QString, font);
        QFETCH(QString, style);
        QFETCH(QString, size);
        QFETCH(QString, range);
        QFETCH(bool, cdata);
        QFETCH(bool, fixed);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.model->SetRangeText(range.toStdString());
        if (cdata) w.AsCdataTableItem->trigger();
        if (fixed) w.FixedWidthItem->trigger();
        p.Choose(w.FontBox, font);
        p.Choose(w.StyleBox, style);
        p.Choose(w.SizeBox, size);
        QGuiApplication::clipboard()->setText(QStringLiteral("before the run"));

        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        QVERIFY(w.ConvertTimer->isActive());
        QCOMPARE(w.ConvertTimer->interval(), 5);
        for (QWidget* box : {static_cast<QWidget*>(w.FontBox), static_cast<QWidget*>(w.StyleBox),
                             static_cast<QWidget*>(w.SizeBox), static_cast<QWidget*>(w.ConvertButton)})
            QVERIFY(!box->isEnabled());
        QVERIFY(p.data->TableBox->Lines().empty());

        const QStringList statuses = p.RunTicks();

        // Codes without a glyph (127 and the ones Windows-1252 leaves undefined) are said at the delivery.
        const std::size_t missing = fc::Measure(Request(font.toStdString(), style.toStdString(), size.toStdString(),
                                                        DefaultOptions(), range.toStdString()))
                                        .missing.size();
        QCOMPARE(statuses,
                 ExpectedRunStatuses(range.toStdString(),
                                     missing == 0 ? QStringLiteral("Font data copied to clipboard")
                                                  : QStringLiteral("Font data copied to clipboard; %1 codes of "
                                                                   "the range have no glyph in this font")
                                                        .arg(missing)));
        fc::Options options = DefaultOptions();
        options.form = cdata ? fc::TableForm::Cdata : fc::TableForm::Code;
        options.fixedWidth = fixed;
        const QString expected =
            CommandLineText(font.toStdString(), style.toStdString(), size.toStdString(), options, range.toStdString());
        QCOMPARE(ClipboardText(), expected);
        QCOMPARE(FromCp1252(p.data->TableBox->Text()), expected);
        // Back to idle: controls usable, the grid unscanned, the canvas style reset.
        QVERIFY(!w.ConvertTimer->isActive());
        for (QWidget* box : {static_cast<QWidget*>(w.FontBox), static_cast<QWidget*>(w.StyleBox),
                             static_cast<QWidget*>(w.SizeBox), static_cast<QWidget*>(w.ConvertButton)})
            QVERIFY(box->isEnabled());
        QVERIFY(AllMarks(w.Model(), fc::Mark::Unscanned));
        QVERIFY(w.Model().CanvasStyle() == fc::FontStyle::Regular);
        QVERIFY(!w.Model().Running());
        // Ready for the next Convert, and a second Space does not reach Close.
        QVERIFY(w.ConvertButton->hasFocus());
        QVERIFY(p.reports.isEmpty());
    }

    void codePageRun()
    {
        // Options > Code Page > 1251: the run draws Cyrillic at 0xC0-0xFF and
        // the clipboard and the data window read the text as 1251.
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QAction* western = w.CodePageMenu->findChild<QAction*>(QStringLiteral("CodePage1252"));
        QAction* cyrillic = w.CodePageMenu->findChild<QAction*>(QStringLiteral("CodePage1251"));
        QVERIFY(western && cyrillic);
        QCOMPARE(w.CodePageMenu->actions().size(), 10);
        QVERIFY(western->isChecked());
        QCOMPARE(cyrillic->text(), QStringLiteral("1251 C&yrillic"));
        cyrillic->trigger();
        QVERIFY(cyrillic->isChecked());
        QVERIFY(!western->isChecked());
        QCOMPARE(w.Model().CodePage(), 1251);

        p.model->SetRangeText("192 - 255");
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        p.Choose(w.SizeBox, QStringLiteral("12"));
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        p.RunTicks();
        const QString expected = CommandLineText("DejaVu Sans", "Regular", "12", DefaultOptions(), "192 - 255", 1251);
        QVERIFY(expected.contains(QString::fromUtf8("' Code for \u0410\n")) ||
                expected.contains(QString::fromUtf8("' Code for \u0410\r\n")));
        QCOMPARE(ClipboardText(), expected);
        QCOMPARE(QString::fromStdString(fc::CodePageToUtf8(p.data->TableBox->Text(), 1251)), expected);
        QVERIFY(p.data->TableBox->toPlainText().contains(QString::fromUtf8("' Code for \u044F")));
        // The same settings in 1252 give other glyphs for these codes.
        QVERIFY(CommandLineText("DejaVu Sans", "Regular", "12", DefaultOptions(), "192 - 255") != expected);
    }

    void previewDuringRun()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        p.model->SetRangeText("72, 73");  // "H" and "I"
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        w.ConvertNextGlyph();
        QCOMPARE(p.Status(), QStringLiteral(" Converting - character $48 (1 of 2)"));

        // The grid shows the glyph just converted, pixel for pixel as encoded.
        const fc::ui::MainModel& model = w.Model();
        const fc::GlyphSet& set = *model.GlyphSetMeasured();
        const auto elements = fc::CommaTextSplit(model.Run()->Glyphs().at(0).Data);
        const int bands = (set.CellHeight + 7) / 8;
        int ink = 0;
        for (int c = 0; c < set.CellWidth; ++c)
            for (int r = 0; r < set.CellHeight; ++r) {
                const int byte = fc::StrToInt(elements.at(1 + c * bands + r / 8));
                const bool encoded = (byte >> (r % 8)) & 1;
                QCOMPARE(model.Preview().At(c, r), encoded ? fc::Mark::Ink : fc::Mark::Empty);
                ink += encoded;
            }
        QVERIFY(ink > 0);
        p.RunTicks();
    }

    void tooLargeAndAbort()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));

        // A size beyond the cell: red size line, no Convert.
        Program::Type(w.SizeBox, QStringLiteral("72"));
        QCOMPARE(w.LabelSize->text(), kTooLarge);
        QVERIFY(IsRed(w.LabelSize));
        QVERIFY(!w.ConvertButton->isEnabled());
        QCOMPARE(p.Status(), QStringLiteral(" Ready"));

        // A font that fits, then another (the font box applies nothing) that does not.
        const FitPair pair = FindFitPair();
        if (pair.points == 0) QSKIP("no installed pair of fonts where one fits and the other does not");
        p.Choose(w.FontBox, pair.fits);
        Program::Type(w.SizeBox, QString::number(pair.points));
        QCOMPARE(w.SizeBox->currentText(), QString::number(pair.points));
        QVERIFY(w.ConvertButton->isEnabled());
        QVERIFY(!IsRed(w.LabelSize));
        p.Choose(w.FontBox, pair.tooLarge);
        QGuiApplication::clipboard()->setText(QStringLiteral("before the run"));

        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        QVERIFY(w.ConvertTimer->isActive());
        const QStringList statuses = p.RunTicks();

        QCOMPARE(statuses, QStringList{" Conversion aborted"});
        QVERIFY(!w.ConvertTimer->isActive());
        QVERIFY(!w.ConvertButton->isEnabled());
        QVERIFY(w.FontBox->isEnabled());
        QVERIFY(w.StyleBox->isEnabled());
        QVERIFY(w.SizeBox->isEnabled());
        QCOMPARE(w.LabelSize->text(), kTooLarge);
        QVERIFY(IsRed(w.LabelSize));
        QVERIFY(p.data->TableBox->Lines().empty());
        QCOMPARE(ClipboardText(), QStringLiteral("before the run"));
        // Convert waits for a size that fits: the focus waits in the size box.
        QVERIFY(w.SizeBox->hasFocus());
        QVERIFY(p.reports.isEmpty());
    }

    void optionsWaitDuringRun()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        for (int i = 0; i < 10; ++i) w.ConvertNextGlyph();
        QVERIFY(w.ConvertTimer->isActive());

        // What a run writes is what it started with: the options wait like the boxes.
        for (QAction* option : {w.AsCdataTableItem, w.AsCodeTableItem, w.FixedWidthItem, w.CodePageMenu->menuAction()})
            QVERIFY2(!option->isEnabled(), qPrintable(option->text()));
        p.RunTicks();
        QCOMPARE(ClipboardText(), CommandLineText("DejaVu Sans", "Regular", "10", DefaultOptions(), "32 - 126"));
        for (QAction* option : {w.AsCdataTableItem, w.AsCodeTableItem, w.FixedWidthItem, w.CodePageMenu->menuAction()})
            QVERIFY2(option->isEnabled(), qPrintable(option->text()));

        // Chosen between runs, they apply to the next.
        w.AsCdataTableItem->trigger();
        w.FixedWidthItem->trigger();
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        p.RunTicks();
        QCOMPARE(ClipboardText(), CommandLineText("DejaVu Sans", "Regular", "10", CdataOptions(true), "32 - 126"));
        QVERIFY(p.reports.isEmpty());
    }

    void menuAutoCheck_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QList<bool>>("checked");  // Cdata, Code, Fixed
        QTest::addColumn<QList<int>>("flags");  // Cdata form, Code form, fixed width
        QTest::newRow("cdata") << QStringList{"AsCdataTableItem"} << QList<bool>{true, false, false}
                               << QList<int>{1, 0, 0};
        QTest::newRow("cdata then code") << QStringList{"AsCdataTableItem", "AsCodeTableItem"}
                                         << QList<bool>{false, true, false} << QList<int>{0, 1, 0};
        QTest::newRow("checked code clicked clears its mark")
            << QStringList{"AsCodeTableItem"} << QList<bool>{false, false, false} << QList<int>{0, 1, 0};
        QTest::newRow("checked cdata clicked clears its mark")
            << QStringList{"AsCdataTableItem", "AsCdataTableItem"} << QList<bool>{false, false, false}
            << QList<int>{1, 0, 0};
        QTest::newRow("fixed") << QStringList{"FixedWidthItem"} << QList<bool>{false, true, true}
                               << QList<int>{0, 1, 1};
        QTest::newRow("fixed twice") << QStringList{"FixedWidthItem", "FixedWidthItem"}
                                     << QList<bool>{false, true, false} << QList<int>{0, 1, 0};
        QTest::newRow("cdata leaves fixed") << QStringList{"FixedWidthItem", "AsCdataTableItem"}
                                            << QList<bool>{true, false, true} << QList<int>{1, 0, 1};
    }

    void menuAutoCheck()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QList<bool>, checked);
        QFETCH(QList<int>, flags);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        for (const QString& name : clicks) {
            auto* action = w.findChild<QAction*>(name);
            QVERIFY(action);
            action->trigger();
        }
        QCOMPARE((QList<bool>{w.AsCdataTableItem->isChecked(), w.AsCodeTableItem->isChecked(),
                              w.FixedWidthItem->isChecked()}),
                 checked);
        QCOMPARE(Flags(w.Model().Options()), flags);
    }

    void gridShowsDataWindow()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        DataWindow& data = *p.data;

        QTest::mouseClick(w.Grid, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(data.isVisible());
        QCOMPARE(data.TableBox->toPlainText(), QString());

        // A navigation key that moves the current cell shows it too; one that cannot move does not.
        data.hide();
        w.Grid->setFocus();
        QTest::keyClick(w.Grid, Qt::Key_Right);
        QVERIFY(data.isVisible());
        data.hide();
        QTest::keyClick(w.Grid, Qt::Key_Home);
        QVERIFY(data.isVisible());
        data.hide();
        QTest::keyClick(w.Grid, Qt::Key_Left);
        QVERIFY(!data.isVisible());
        QTest::keyClick(w.Grid, Qt::Key_Up);
        QVERIFY(!data.isVisible());

        // The right button opens the grid's menu, not the data window.
        QTest::mouseClick(w.Grid, Qt::RightButton, {}, QPoint(3, 3));
        QVERIFY(!data.isVisible());
        QContextMenuEvent menuKey(QContextMenuEvent::Mouse, QPoint(3, 3), w.Grid->mapToGlobal(QPoint(3, 3)));
        QApplication::sendEvent(w.Grid, &menuKey);
        QVERIFY(w.GridMenu->isVisible());
        QVERIFY(!data.isVisible());
        QCOMPARE(w.GridMenu->actions().size(), 1);
        QCOMPARE(w.GridMenu->actions().front()->text(), QStringLiteral("Set &Range..."));
        w.GridMenu->close();
    }

    void gridPainting()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        fc::PreviewMap& map = w.Model().Preview();
        QVERIFY(map.Cols() >= 3 && map.Rows() >= 2);
        map.Set(0, 0, fc::Mark::Ink);
        map.Set(1, 0, fc::Mark::Unscanned);
        map.Set(2, 0, fc::Mark::Empty);
        map.Set(0, 1, fc::Mark::Empty);
        const QImage image = w.Grid->grab().toImage();
        QCOMPARE(image.size(), w.Grid->size() * w.Grid->devicePixelRatioF());
        auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
        const QColor face = w.palette().color(QPalette::Button);
        // Cells are 8 x 8 on a 9-pixel pitch; the pixel after each cell is the silver line.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(at(i, i), QColor(Qt::black));
            QCOMPARE(at(9 + i, i), face);
            QCOMPARE(at(18 + i, i), QColor(Qt::white));
            QCOMPARE(at(i, 9 + i), QColor(Qt::white));
        }
        const QColor silver(0xC0, 0xC0, 0xC0);
        QCOMPARE(at(8, 3), silver);
        QCOMPARE(at(17, 3), silver);
        QCOMPARE(at(3, 8), silver);
        QCOMPARE(at(8, 8), silver);
    }

    void fontPreview()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, QStringLiteral("DejaVu Serif"));
        w.ApplyBoxes();
        FontNameLabel& preview = *w.FontNamePreview;
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.text(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(preview.font().family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(preview.font().bold());
        QVERIFY(preview.TimerHint->isActive());
        QCOMPARE(preview.TimerHint->interval(), 2000);
        preview.TimerHintTimer();
        QVERIFY(!preview.isVisible());
        QVERIFY(!preview.TimerHint->isActive());

        // A typed font name matching no entry: an empty preview in the last face.
        Program::Type(w.FontBox, QStringLiteral("Zz No Such Font"));
        QCOMPARE(w.FontBox->ItemIndex(), -1);
        w.ApplyBoxes();
        QVERIFY(preview.isVisible());
        QCOMPARE(preview.text(), QString());
        QCOMPARE(preview.font().family(), QStringLiteral("DejaVu Serif"));
        QVERIFY(p.reports.isEmpty());
    }

    void fontPreviewBesideTheLines_data()
    {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("size");
        QTest::newRow("size line") << "DejaVu Sans"
                                   << "10";
        QTest::newRow("red too-large line") << "DejaVu Sans"
                                            << "72";
        QTest::newRow("long name") << "DejaVu Sans Mono"
                                   << "36";
    }

    void fontPreviewBesideTheLines()
    {
        QFETCH(QString, font);
        QFETCH(QString, size);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.Choose(w.FontBox, font);
        Program::Type(w.SizeBox, size);
        const FontNameLabel& preview = *w.FontNamePreview;
        QVERIFY(preview.isVisible());
        // The preview starts right of where both lines' text ends, and stays inside the window's white band.
        for (QLabel* line : {w.LabelFont, w.LabelSize}) {
            const int textEnd = line->x() + QFontMetrics(line->font()).horizontalAdvance(line->text());
            QVERIFY2(preview.x() > textEnd, qPrintable(line->objectName()));
        }
        QVERIFY(w.LabelBand->geometry().contains(preview.geometry()));
        QVERIFY(QFontMetrics(preview.font()).horizontalAdvance(preview.text()) <= preview.width());
        QVERIFY(preview.font().bold());
    }

    void rangeDialog_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("rangeAfter");
        QTest::addColumn<int>("glyphs");
        QTest::newRow("Ok applies the range") << true << "65 - 90"
                                              << "65 - 90" << 26;
        QTest::newRow("Cancel keeps it") << false << "65 - 90"
                                         << "32 - 126" << 95;
    }

    void rangeDialog()
    {
        QFETCH(bool, ok);
        QFETCH(QString, typed);
        QFETCH(QString, rangeAfter);
        QFETCH(int, glyphs);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QCOMPARE(p.range->windowTitle(), QStringLiteral("Range"));
        QVERIFY(p.range->Ok->isDefault());
        // A table in the data window, as a run leaves it (not edited since).
        p.data->TableBox->Append("' a table");

        QString shown;
        p.dialogs.range = [&](RangeDialog& dialog) {
            shown = dialog.EditRange->text();
            dialog.EditRange->setText(typed);
            QTest::mouseClick(ok ? dialog.Ok : dialog.Cancel, Qt::LeftButton);
            return dialog.result();
        };
        w.GridSetRangeItem->trigger();

        QCOMPARE(shown, QStringLiteral("32 - 126"));
        QCOMPARE(QString::fromStdString(p.model->RangeText()), rangeAfter);
        QCOMPARE(int(GlyphCount(w.Model())), glyphs);
        if (ok) {
            // Applied again: output emptied, measured for the new range.
            QVERIFY(p.data->TableBox->Lines().empty());
            QCOMPARE(int(w.Model().GlyphSetMeasured()->Items.front().Code), 65);
            QCOMPARE(p.Status(), QStringLiteral(" Ready"));
        } else {
            QCOMPARE(p.data->TableBox->Lines(), std::vector<std::string>{"' a table"});
        }
        // The next opening shows the range as it now is.
        p.dialogs.range = [&](RangeDialog& dialog) {
            shown = dialog.EditRange->text();
            QTest::mouseClick(dialog.Cancel, Qt::LeftButton);
            return dialog.result();
        };
        w.GridSetRangeItem->trigger();
        QCOMPARE(shown, rangeAfter);
        QVERIFY(p.reports.isEmpty());
    }

    void rangeDialogTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("rangeAfter");
        QTest::addColumn<int>("glyphs");
        QTest::newRow("Enter is Ok") << "32 - 255" << int(Qt::Key_Return) << "32 - 255" << 224;
        QTest::newRow("Escape is Cancel") << "65 - 90" << int(Qt::Key_Escape) << "32 - 126" << 95;
    }

    void rangeDialogTyping()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, rangeAfter);
        QFETCH(int, glyphs);
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        bool focused = false;
        QString selected;
        p.dialogs.range = [&](RangeDialog& dialog) {
            dialog.activateWindow();
            if (!QTest::qWaitForWindowActive(&dialog, kUiWaitMs)) return int(QDialog::Rejected);
            focused = dialog.EditRange->hasFocus();
            selected = dialog.EditRange->selectedText();
            // Typed key by key into the focused window, as the keyboard does it.
            QTest::keyClicks(QApplication::focusWidget(), typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            return dialog.result();
        };
        w.SetRangeItem->trigger();

        QVERIFY(focused);
        QCOMPARE(selected, QStringLiteral("32 - 126"));
        QCOMPARE(QString::fromStdString(p.model->RangeText()), rangeAfter);
        QCOMPARE(int(GlyphCount(w.Model())), glyphs);
        // Nothing typed went astray into the font box.
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Arial"));
        QVERIFY(p.reports.isEmpty());
    }

    void rangeSelectingNothing()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        // Without blanks the range is one token that is no number: no character at all.
        p.dialogs.range = [](RangeDialog& dialog) {
            dialog.EditRange->setText(QStringLiteral("32-126"));
            QTest::mouseClick(dialog.Ok, Qt::LeftButton);
            return dialog.result();
        };
        w.GridSetRangeItem->trigger();
        QCOMPARE(GlyphCount(w.Model()), std::size_t{0});
        QVERIFY(!w.ConvertButton->isEnabled());
        QCOMPARE(w.LabelSize->text(),
                 QLatin1Char(' ') + QString::fromStdString(fc::MeasureProblem(fc::MeasureOutcome::NoCharacters)));
        QVERIFY(IsRed(w.LabelSize));
        QCOMPARE(w.Grid->size(), QSize(0, 0));

        // No grid to right-click: the Options menu still has the range.
        QVERIFY(w.OptionsMenu->actions().contains(w.SetRangeItem));
        QCOMPARE(w.SetRangeItem->text(), QStringLiteral("Set &Range..."));
        QVERIFY(w.SetRangeItem->isEnabled());
        p.dialogs.range = [](RangeDialog& dialog) {
            dialog.EditRange->setText(QStringLiteral("32 - 126"));
            QTest::mouseClick(dialog.Ok, Qt::LeftButton);
            return dialog.result();
        };
        // Opened the way a mouse user does: the menu bar's Options, then the item.
        w.MainMenu->setActiveAction(w.OptionsMenu->menuAction());
        QTRY_VERIFY(w.OptionsMenu->isVisible());
        QTest::mouseClick(w.OptionsMenu, Qt::LeftButton, {}, w.OptionsMenu->actionGeometry(w.SetRangeItem).center());
        QTRY_COMPARE(int(GlyphCount(w.Model())), 95);
        QVERIFY(w.ConvertButton->isEnabled());
        QVERIFY(w.Grid->width() > 0);
        QVERIFY(p.reports.isEmpty());
    }

    void rangeWaitsDuringRun()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        QVERIFY(!w.GridSetRangeItem->isEnabled());
        QVERIFY(!w.SetRangeItem->isEnabled());
        QVERIFY(!w.OpenFontFileItem->isEnabled());
        QVERIFY(!w.OpenIncludeFileItem->isEnabled());
        p.RunTicks();
        QVERIFY(w.GridSetRangeItem->isEnabled());
        QVERIFY(w.SetRangeItem->isEnabled());
        QVERIFY(w.OpenFontFileItem->isEnabled());
        QVERIFY(w.OpenIncludeFileItem->isEnabled());
    }

    void menuAccelerators()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        // The captions stay as they are; Alt+F and Alt+O open the menus.
        QCOMPARE(w.FileMenu->title(), QStringLiteral("&File"));
        QCOMPARE(w.OptionsMenu->title(), QStringLiteral("&Options"));
        QStringList file;
        for (QAction* a : w.FileMenu->actions())
            if (!a->isSeparator()) file << a->text();
        QCOMPARE(file,
                 (QStringList{"&Open Font File...", "Open &Include File...", "&Convert", "&Save As...", "&New Project",
                              "Open &Project...", "Sa&ve Project", "Save Project &As...", "E&xit"}));
        QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(w.FileMenu->isVisible());
        QCOMPARE(w.FileMenu->activeAction(), w.OpenFontFileItem);  // Enter opens it at once
        QTest::keyClick(w.FileMenu, Qt::Key_Escape);
        QTRY_VERIFY(!w.FileMenu->isVisible());
        w.Grid->setFocus();
        QTest::keyClick(&w, Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(w.OptionsMenu->isVisible());
        QTest::keyClick(w.OptionsMenu, Qt::Key_Escape);
    }

    // The program's own question boxes: every button has its letter.
    void questionButtonsHaveMnemonics()
    {
        QStringList save, discard;
        bool answeredSave = false, answeredDiscard = true;
        const auto answer = [](QStringList& captions, const char* press) {
            QTimer::singleShot(0, [&captions, press] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                QAbstractButton* pressed = nullptr;
                for (QAbstractButton* b : box->buttons()) {
                    captions << b->text();
                    if (b->text() == QLatin1String(press)) pressed = b;
                }
                captions.sort();
                if (pressed) pressed->click();
            });
        };
        answer(save, "&Cancel");
        answeredSave =
            SystemDialogs().AskSave(nullptr, QStringLiteral("Save?"), QString()) == Dialogs::SaveAnswer::Cancel;
        answer(discard, "&Cancel");
        answeredDiscard = SystemDialogs().AskDiscard(nullptr, QStringLiteral("Discard?"), QString());
        QCOMPARE(save, (QStringList{"&Cancel", "&Discard", "&Save"}));
        QCOMPARE(discard, (QStringList{"&Cancel", "&Discard"}));
        QVERIFY(answeredSave);
        QVERIFY(!answeredDiscard);
    }

    void saveAs()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QTemporaryDir folder;
        int asked = 0;
        p.dialogs.saveTable = [&](const QString&) {
            ++asked;
            return folder.filePath(QStringLiteral("early.inc"));
        };
        // Before the first Convert there is no table: said, no file chosen, nothing written.
        w.SaveAsItem->trigger();
        QCOMPARE(p.reports, QStringList{"There is no table to save yet: press Convert first."});
        QCOMPARE(asked, 0);
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
        p.reports.clear();

        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        p.Choose(w.StyleBox, QStringLiteral("Bold"));
        w.AsCdataTableItem->trigger();
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        p.RunTicks();
        const QByteArray expected =
            QByteArray::fromStdString(CommandLineBytes("DejaVu Sans", "Bold", "10", CdataOptions(), "32 - 126"));

        // From the main window: the table's name is proposed, the delivered
        // bytes written, ".inc" added to a name typed without one, and the
        // status bar says where.
        QString proposed;
        const QString path = folder.filePath(QStringLiteral("out.inc"));
        p.dialogs.saveTable = [&](const QString& name) {
            proposed = name;
            return folder.filePath(QStringLiteral("out"));
        };
        w.SaveAsItem->trigger();
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("DejaVuSansBold_10.inc"));
        QCOMPARE(FileBytes(path), expected);
        QCOMPARE(p.Status(), QStringLiteral(" Table saved to ") + QDir::toNativeSeparators(path));
        p.dialogs.saveTable = [&](const QString&) { return path; };

        // From the data window, with what the user typed into it: replaced as a whole.
        p.data->TableBox->appendPlainText(QStringLiteral("' \u00E9dited"));
        p.data->SaveAsItem->trigger();
        QCOMPARE(FileBytes(path), expected + QByteArray("\r\n' \xE9"
                                                        "dited"));

        // A target that cannot be written: reported, the old file untouched, nothing left behind.
        p.dialogs.saveTable = [&](const QString&) { return folder.filePath(QStringLiteral("no/such/dir/x.inc")); };
        QVERIFY(!p.data->SaveAs());
        QCOMPARE(p.reports.size(), 1);
        QVERIFY(p.reports.front().contains(QStringLiteral("no/such/dir")));
        // Cancel writes nothing.
        p.dialogs.saveTable = [&](const QString&) { return QString(); };
        QVERIFY(!p.data->SaveAs());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"out.inc"});
        QCOMPARE(p.reports.size(), 1);
        // A name with an extension of its own keeps it.
        p.dialogs.saveTable = [&](const QString&) { return folder.filePath(QStringLiteral("font.bas")); };
        QVERIFY(p.data->SaveAs());
        QVERIFY(QFile::exists(folder.filePath(QStringLiteral("font.bas"))));
    }

    void openFontFile()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        const QString path = QString::fromStdString(kFixture);
        p.dialogs.openFontFile = [&] { return path; };
        // The fixture is a 12-pixel bitmap font: 9 points at 96 dpi.
        p.Choose(w.SizeBox, QString::number(fc::MulDiv(12, 72, ScreenDpi())));
        w.OpenFontFileItem->trigger();

        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Fc Fixture"));
        QVERIFY(w.FontBox->ItemIndex() >= 0);
        QCOMPARE(w.FontBox->toolTip(), QStringLiteral("Fc Fixture - from ") + path);
        if (!p.reports.isEmpty()) QSKIP("the fixture has no strike at this screen's dpi");
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        p.RunTicks();

        // Exactly the bytes of --font-file.
        QCOMPARE(ClipboardText(),
                 FromCp1252(CommandLineBytes("Fc Fixture", "Regular", w.SizeBox->currentText().toStdString(),
                                             DefaultOptions(), "32 - 126", 1252, kFixture)));
        QVERIFY(ClipboardText().startsWith(QStringLiteral("$ifndef _FcFixture_")));

        // Another entry of the list is a font by name again.
        p.Choose(w.FontBox, QStringLiteral("DejaVu Sans"));
        w.ApplyBoxes();
        QCOMPARE(w.Model().CanvasFontName(), std::string("DejaVu Sans"));

        // A file that is no font: reported, the list as it was.
        const int count = w.FontBox->count();
        p.dialogs.openFontFile = [] { return QString::fromLatin1(FC_TEST_FONTS "/not-a-font.ttf"); };
        w.OpenFontFileItem->trigger();
        QCOMPARE(p.reports.size(), 1);
        QVERIFY(p.reports.front().contains(QStringLiteral("could not be read as a font")));
        QCOMPARE(w.FontBox->count(), count);
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("DejaVu Sans"));
    }

    void settingsRestored()
    {
        QPoint where;
        {
            Program p;
            QVERIFY(p.Start());
            MainWindow& w = *p.main;
            p.Choose(w.FontBox, QStringLiteral("DejaVu Serif"));
            p.Choose(w.StyleBox, QStringLiteral("Bold"));
            p.Choose(w.SizeBox, QStringLiteral("12"));
            p.model->SetRangeText("65 - 90");
            w.AsCdataTableItem->trigger();
            w.FixedWidthItem->trigger();
            w.move(w.pos() + QPoint(7, 5));
            where = w.pos();
            w.close();
        }
        Program p(true);
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(w.StyleBox->currentText(), QStringLiteral("Bold"));
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("12"));
        QCOMPARE(p.model->RangeText(), std::string("65 - 90"));
        QCOMPARE(w.pos(), where);
        QCOMPARE(Flags(w.Model().Options()), (QList<int>{1, 0, 1}));
        QCOMPARE((QList<bool>{w.AsCdataTableItem->isChecked(), w.AsCodeTableItem->isChecked(),
                              w.FixedWidthItem->isChecked()}),
                 (QList<bool>{true, false, true}));
        // Measured with what was restored, and a run converts it.
        QCOMPARE(int(GlyphCount(w.Model())), 26);
        QCOMPARE(w.LabelFont->text(), QStringLiteral("DejaVu Serif (Bold)"));
        QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
        p.RunTicks();
        QCOMPARE(ClipboardText(), CommandLineText("DejaVu Serif", "Bold", "12", CdataOptions(true), "65 - 90"));

        // An opened font file is remembered too.
        p.dialogs.openFontFile = [] { return QString::fromStdString(kFixture); };
        w.OpenFontFileItem->trigger();
        w.close();
        Program again(true);
        QVERIFY(again.Start());
        QCOMPARE(again.main->FontBox->currentText(), QStringLiteral("Fc Fixture"));
        QCOMPARE(again.model->FontFile(), kFixture);
        // The fixture has one strike; at another size both starts say why nothing is measured.
        QVERIFY(p.reports.isEmpty() || p.reports.front().contains(QStringLiteral("pixel size")));
        QVERIFY(again.reports.isEmpty() || again.reports.front().contains(QStringLiteral("pixel size")));
    }

    // However the program is closed with an edited table (the Close
    // button, File > Exit here, in the data window or the Preview, the
    // title bar's close, which is a close event too), the person is asked:
    // Cancel keeps everything, Discard ends, Save ends once the table is saved.
    void closingWithAnEditedTableAsks_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("saves");
        QTest::addColumn<bool>("closes");
        using A = Dialogs::SaveAnswer;
        for (const char* way : {"close button", "exit item", "data window exit", "preview exit", "close event"}) {
            QTest::addRow("%s, cancel", way) << way << int(A::Cancel) << false << false;
            QTest::addRow("%s, discard", way) << way << int(A::Discard) << false << true;
            QTest::addRow("%s, save", way) << way << int(A::Save) << true << true;
            QTest::addRow("%s, save cancelled", way) << way << int(A::Save) << false << false;
        }
    }

    void closingWithAnEditedTableAsks()
    {
        QFETCH(QString, way);
        QFETCH(int, answer);
        QFETCH(bool, saves);
        QFETCH(bool, closes);
        Program p;
        QVERIFY(p.Start());
        p.Choose(p.main->FontBox, QStringLiteral("DejaVu Sans"));
        p.Convert();
        // Unedited, the program ends without a question.
        int asked = 0;
        p.dialogs.save = [&](const QString&, const QString&) {
            ++asked;
            return Dialogs::SaveAnswer(answer);
        };
        QVERIFY(p.main->close());
        QCOMPARE(asked, 0);
        p.main->show();

        // The person types a comment; the document has it, as the box shows it.
        p.EditTable(QStringLiteral("' mine"));
        QVERIFY(p.model->TableEdited());
        QCOMPARE(p.data->TableBox->ShownLines(), p.model->Document().Lines());
        const std::string edited = p.model->Document().Text();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kept.inc"));
        p.dialogs.saveTable = [&](const QString&) { return saves ? path : QString(); };

        if (way == "close button") {
            QTest::mouseClick(p.main->CloseButton, Qt::LeftButton);
        } else if (way == "exit item") {
            p.main->ExitItem->trigger();
        } else if (way == "data window exit") {
            p.data->ExitItem->trigger();
        } else if (way == "preview exit") {
            p.data->ShowPreview();
            p.data->Preview->ExitAction->trigger();
        } else {
            // What the title bar's close and Alt+F4 do: the window system asks the window to close.
            p.main->windowHandle()->close();
        }
        QCOMPARE(asked, 1);
        QCOMPARE(p.main->isVisible(), !closes);
        // Cancel keeps the text and its history; a save writes the edited text.
        QCOMPARE(p.model->Document().Text(), edited);
        QCOMPARE(p.model->Document().CanUndo(), true);
        QCOMPARE(QFileInfo::exists(path), saves);
        if (saves) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll().toStdString(), edited);
            QVERIFY(!p.model->TableEdited());
        }
    }

    // Typing and undo in the data window are edits of the document: each
    // typed line one step, Ctrl+Z and Ctrl+Y there and in the Preview.
    void typingIsADocumentEdit()
    {
        Program p;
        QVERIFY(p.Start());
        p.Choose(p.main->FontBox, QStringLiteral("DejaVu Sans"));
        p.Convert();
        const std::string run = p.model->Document().Text();
        for (const char* line : {"' one", "' two"}) {
            p.EditTable(QString());
            QTest::keyClick(p.data->TableBox, Qt::Key_Return);
            QTest::keyClicks(p.data->TableBox, QString::fromLatin1(line));
        }
        QCOMPARE(p.data->TableBox->ShownLines(), p.model->Document().Lines());
        QCOMPARE(p.model->Document().Lines().back(), std::string("' two"));
        // A new line is a step, and the typing on it another.
        QTest::keyClick(p.data->TableBox, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.model->Document().Lines().back(), std::string());
        QTest::keyClick(p.data->TableBox, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.model->Document().Lines().back(), std::string("' one"));
        QCOMPARE(p.data->TableBox->ShownLines(), p.model->Document().Lines());
        // The Preview's undo is the same history.
        p.data->ShowPreview();
        p.data->Preview->Undo();
        p.data->Preview->Undo();
        QCOMPARE(p.model->Document().Text(), run);
        QCOMPARE(p.data->TableBox->ShownLines(), p.model->Document().Lines());
        QVERIFY(!p.model->TableEdited());
        QVERIFY(!p.data->UndoItem->isEnabled());
        p.data->RedoItem->trigger();
        p.data->RedoItem->trigger();
        QCOMPARE(p.data->TableBox->ShownLines(), p.model->Document().Lines());
        QVERIFY(p.model->TableEdited());
        QCOMPARE(p.model->Document().Lines().back(), std::string("' one"));
    }

    // A family typed in lower case is the installed family: the box, the
    // font line and the table's name spell it as it spells itself, and the
    // font line keeps the style after the run.
    void familyTypedInAnotherCase()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        Program::Type(w.FontBox, QStringLiteral("liberation sans"));
        QVERIFY(p.reports.isEmpty());
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Liberation Sans"));
        QCOMPARE(p.model->TableName(), std::string("LiberationSans_10"));
        Program::Type(w.StyleBox, QStringLiteral("b"));
        QCOMPARE(w.LabelFont->text(), QStringLiteral("Liberation Sans (Bold)"));
        p.Convert();
        QCOMPARE(w.LabelFont->text(), QStringLiteral("Liberation Sans (Bold)"));
        QVERIFY(p.model->Document().Text().find("LiberationSansBold_10") != std::string::npos);
    }

    // Two font files opened in turn: the second one's family is the box's
    // entry, and the name shown in its face is that family, not the entry
    // the first file's going moved the box onto.
    void fontFilesOpenedInTurn()
    {
        const QString strike = QStringLiteral("/usr/share/fonts/X11/misc/6x13.pcf.gz");
        const QString outline = QStringLiteral("/usr/share/fonts/opentype/freefont/FreeSerif.otf");
        if (!QFileInfo::exists(strike) || !QFileInfo::exists(outline))
            QSKIP("tools/setup.sh installs xfonts-base and fonts-freefont-otf");
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QVERIFY(w.OpenFontFile(strike) || !p.reports.isEmpty());
        p.reports.clear();
        w.OpenFontFile(outline);
        Program::Type(w.StyleBox, QStringLiteral("b"));
        Program::Type(w.SizeBox, QStringLiteral("22"));
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
        const QString family = w.FontBox->currentText();
        QCOMPARE(family, QString::fromStdString(p.model->FontFileFamily()));
        QCOMPARE(w.FontBox->itemText(w.FontBox->ItemIndex()), family);
        QVERIFY(w.FontNamePreview->isVisible());
        // Drawn from the file by the converter itself, named for a screen reader.
        QVERIFY(!w.FontNamePreview->pixmap().isNull());
        QCOMPARE(w.FontNamePreview->accessibleName(), family);
    }

    // A status the window cuts is shown whole where the screen has room:
    // the window grows wider for it.
    void fontListShowsWholeNames()
    {
        Program p;
        QVERIFY(p.Start());
        AutoComboBox* box = p.main->FontBox;
        const QString longest = QStringLiteral("Noto Sans Mono CJK HK Condensed Extra Light");
        box->addItem(longest);
        box->showPopup();
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        // The list opens as wide as its longest name, which is never cut in the middle.
        QVERIFY(list->width() > box->width());
        QVERIFY(list->viewport()->width() >= QFontMetrics(list->font()).horizontalAdvance(longest));
        QCOMPARE(list->textElideMode(), Qt::ElideRight);
        box->hidePopup();
    }

    void longStatusWidensTheWindow()
    {
        Program p;
        QVERIFY(p.Start());
        const int before = p.main->width();
        const int closeMargin = p.main->ButtonPanel->width() - p.main->CloseButton->geometry().right();
        std::string status = "40 codes of the range have no glyph in this font";
        const QFontMetrics metrics(p.main->StatusPanel->font());
        while (metrics.horizontalAdvance(QString::fromStdString(status)) < p.main->StatusPanel->width() + 60)
            status += "; a note";
        const int need = metrics.horizontalAdvance(QString::fromStdString(status));
        p.model->ShowStatus(status);
        QCOMPARE(p.main->StatusPanel->text(), QLatin1Char(' ') + QString::fromStdString(status));
        QVERIFY(p.main->width() > before);
        // The parts follow the wider window: the buttons keep their place from its right edge.
        QCOMPARE(p.main->Client->width(), p.main->width());
        QCOMPARE(p.main->ButtonPanel->width() - p.main->CloseButton->geometry().right(), closeMargin);
        if (need + 40 < p.main->screen()->availableGeometry().width()) QVERIFY(!p.main->StatusPanel->Elided());
        QVERIFY(p.main->frameGeometry().right() <= p.main->screen()->availableGeometry().right());
        // A short line again: the window goes back to its own width, its parts with it.
        p.model->ShowStatus("Ready");
        QCOMPARE(p.main->width(), before);
        QCOMPARE(p.main->Client->width(), before);
        QCOMPARE(p.main->StatusBar->width(), before);
        QCOMPARE(p.main->ButtonPanel->width() - p.main->CloseButton->geometry().right(), closeMargin);
    }

    void dataWindowText()
    {
        QtClipboard clipboard;
        fc::ui::MainModel model(fc::LibraryHostLink(), clipboard);
        DataWindow data(model);
        TableTextBox& memo = *data.TableBox;
        QVERIFY(memo.Lines().empty());
        memo.Append("x");
        QCOMPARE(memo.Lines(), std::vector<std::string>{"x"});
        memo.Clear();
        QVERIFY(memo.Lines().empty());
        QCOMPARE(memo.Text(), std::string());

        // CR LF inside appended text starts lines; 8-bit text is Windows-1252.
        memo.BeginUpdate();
        memo.Append("'\r\n' Code for \x80\r\n'");
        memo.Append("");
        QVERIFY(memo.Lines().empty());  // shown once the batch ends
        memo.EndUpdate();
        memo.Append("  $02,$00,$00");
        memo.Append("");
        const std::vector<std::string> lines{"'", "' Code for \x80", "'", "", "  $02,$00,$00", ""};
        QCOMPARE(memo.Lines(), lines);
        QCOMPARE(memo.Text(), fc::JoinCrLf(lines));
        QCOMPARE(memo.toPlainText(), QString::fromUtf8("'\n' Code for \u20AC\n'\n\n  $02,$00,$00\n"));

        // One empty line is a line.
        memo.Clear();
        memo.Append("");
        QCOMPARE(memo.Lines(), std::vector<std::string>{""});
        memo.Append("x");
        QCOMPARE(memo.Lines(), (std::vector<std::string>{"", "x"}));

        // What the user types is delivered too.
        memo.Clear();
        memo.setPlainText(QStringLiteral("typed\n\u00E9"));
        QCOMPARE(memo.Text(), std::string("typed\r\n\xE9"));
    }

    void errorReportText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "'abc' is not a valid integer value"
                                << "'abc' is not a valid integer value.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("closing bracket") << "Size (12)"
                                         << "Size (12)";
        QTest::newRow("exclamation") << "Stop!"
                                     << "Stop!";
        QTest::newRow("digit") << "Limit 65535"
                               << "Limit 65535.";
        QTest::newRow("slash") << "A/"
                               << "A/.";
        QTest::newRow("comma") << "A,"
                               << "A,";
        // The shared messages start in lower case after the command line's
        // name; the report is a sentence of its own.
        QTest::newRow("cannot read") << "cannot read 'x.inc': No such file"
                                     << "Cannot read 'x.inc': No such file.";
        QTest::newRow("cannot write") << "cannot write 'x.inc': it is the input font file"
                                      << "Cannot write 'x.inc': it is the input font file.";
        QTest::newRow("empty") << ""
                               << "";
    }

    void errorReportText()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ErrorReportText(message), shown);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
