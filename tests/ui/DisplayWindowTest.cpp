// The desktop program's settings for small displays, used as a person uses
// them: the size box in pixels and a bitmap font's own sizes, the
// glyph-sources dialog, Options > Tabular Digits and Inverted Glyphs, the
// row scan a project chose, "From a Program..." in the range dialog and the
// flash budget; and the table they make held to the command line's bytes
// for the same settings.
#include "UiTestSupport.h"

#include "ui/BudgetDialog.h"
#include "ui/GlyphSourcesDialog.h"
#include "tests/support/Pictures.h"
#include "writer/Reader.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QListWidget>
#include <QProcess>

namespace {

const std::string kFonts = FC_TEST_FONTS;
const QString kDejaVuFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString k7x14 = QStringLiteral("/usr/share/fonts/X11/misc/7x14.pcf.gz");

// A folder of the test's own: the symbol font built with fontTools (two
// squares at U+F041 and U+F042, as a symbol font maps them) and BASIC programs.
class Scratch {
public:
    static Scratch& Get()
    {
        static Scratch scratch;
        return scratch;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }
    const QString& SymbolFont() const { return symbol_; }
    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
        return file.fileName();
    }

private:
    Scratch()
    {
        const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                                   ? QStringLiteral("/usr/bin/python3")
                                   : QStringLiteral("python3");
        const QString out = Path(QStringLiteral("symbol.ttf"));
        if (QProcess::execute(python, {QString::fromStdString(kFonts + "/make-symbol-font.py"), out}) == 0 &&
            QFileInfo::exists(out))
            symbol_ = out;
    }
    QTemporaryDir dir_;
    QString symbol_;
};

struct CliResult {
    int exit = -1;
    QByteArray out;  // the table written with -o
    QString error;  // its message: the last line it starts, after any warnings
};

// The command line itself, writing to a file of the scratch folder.
CliResult RunCli(QStringList args)
{
    const QString output = Scratch::Get().Path(QStringLiteral("cli.inc"));
    QFile::remove(output);
    args << QStringLiteral("-o") << output;
    QProcess cli;
    cli.start(QStringLiteral(FC_CLI_PATH), args);
    CliResult r;
    if (!cli.waitForFinished(kUiWaitMs)) return r;
    r.exit = cli.exitCode();
    // (A sanitizer build adds its own report after the program's lines.)
    for (const QString& line : QString::fromUtf8(cli.readAllStandardError()).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("font-converter-cli: ")) &&
            !line.startsWith(QStringLiteral("font-converter-cli: warning:")))
            r.error = line.trimmed();
    QFile file(output);
    if (file.open(QIODevice::ReadOnly)) r.out = file.readAll();
    return r;
}

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemText(i).isEmpty()) items << box->itemText(i);
    return items;
}

QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
}

QStringList PointSizes()
{
    QStringList points;
    for (int p = 8; p <= 36; ++p) points << QString::number(p);
    return points;
}

bool IsRed(const QLabel* label)
{
    return label->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

// Fills the glyph-sources dialog's fields as the person types them.
void TypeGlyph(GlyphSourcesDialog& d, const QString& codes, const QString& characters)
{
    for (QLineEdit* edit : {d.CodesEdit, d.CharactersEdit}) edit->clear();
    QTest::keyClicks(d.CodesEdit, codes);
    QTest::keyClicks(d.CharactersEdit, characters);
}

}  // namespace

class DisplayWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
        QVERIFY2(!Scratch::Get().SymbolFont().isEmpty(), "tools/setup.sh installs python3-fonttools");
    }

    // An opened font file is never handed to the toolkit: the font-name
    // preview draws the family from the file through the converter's own
    // font backend, so the toolkit registers no face of it (nothing of the
    // window's own text can come from the file) and maps none of it. Cut
    // short afterwards, the file fails the converter's next read with a
    // message; the window lives on and shows the name in its own face.
    void anOpenedFontFileIsDrawnByTheConverterNeverByTheToolkit()
    {
        if (!QFileInfo::exists(kDejaVuFile)) QSKIP("tools/setup.sh installs fonts-dejavu-core");
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        const QStringList families = QFontDatabase::families();
        const QString symbol = Scratch::Get().Path(QStringLiteral("own-symbol.ttf"));
        QFile::remove(symbol);
        QVERIFY(QFile::copy(Scratch::Get().SymbolFont(), symbol));
        QVERIFY(w.OpenFontFile(symbol));
        QCOMPARE(w.FontBox->currentText(), QStringLiteral("Fc Symbol"));
        QCOMPARE(QFontDatabase::families(), families);

        const QString copy = Scratch::Get().Path(QStringLiteral("own-dejavu.ttf"));
        QFile::remove(copy);
        QVERIFY(QFile::copy(kDejaVuFile, copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        const QFont windowFace = w.LabelFont->font();
        QVERIFY2(w.OpenFontFile(copy), qPrintable(p.reports.join(QLatin1Char('\n'))));
        FontNameLabel& label = *w.FontNamePreview;
        QVERIFY(label.isVisible());
        const QImage drawn = label.pixmap().toImage();
        QVERIFY(!drawn.isNull());
        bool ink = false;
        for (int y = 0; y < drawn.height() && !ink; ++y)
            for (int x = 0; x < drawn.width() && !ink; ++x) ink = qAlpha(drawn.pixel(x, y)) != 0;
        QVERIFY(ink);
        QCOMPARE(QFontDatabase::families(), families);
        QCOMPARE(w.LabelFont->font(), windowFace);

        // Cut short: every face of it is the converter's, which reports it.
        QVERIFY(QFile::resize(copy, 2048));
        label.ShowFontPreview(QStringLiteral("DejaVu Sans"), copy);
        QVERIFY(label.pixmap().isNull());
        QCOMPARE(label.text(), QStringLiteral("DejaVu Sans"));
        w.grab();
        label.grab();
    }

    // The size box lists a bitmap font file's own sizes and stands on one of
    // them when its text converts at none; an outline file and a family by
    // name list the points. What it then converts is the command line's table.
    void theSizeBoxFollowsTheFont_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("sizes");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("name");
        QTest::newRow("PCF, points of none") << k7x14 << "10" << QStringList{"14px"} << "14px"
                                             << "_14px_";
        QTest::newRow("BDF, pixels typed")
            << QString::fromStdString(kFonts + "/display.bdf") << "16 px" << QStringList{"12px"} << "16px"
            << "FcDisplay_16px_";
        QTest::newRow("outline file") << kDejaVuFile << "11" << PointSizes() << "11"
                                      << "DejaVuSans_11_";
    }
    void theSizeBoxFollowsTheFont()
    {
        QFETCH(QString, file);
        QFETCH(QString, before);
        QFETCH(QStringList, sizes);
        QFETCH(QString, after);
        QFETCH(QString, name);
        if (!QFileInfo::exists(file)) QSKIP("tools/setup.sh installs xfonts-base and fonts-dejavu-core");
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        Program::Type(w.SizeBox, before);
        p.dialogs.openFontFile = [&] { return file; };
        w.OpenFontFileItem->trigger();
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
        QCOMPARE(Items(w.SizeBox), sizes);
        QCOMPARE(w.SizeBox->currentText(), after);
        p.Convert();
        const std::string table = p.model->Document().Text();
        QVERIFY2(table.find(name.toStdString()) != std::string::npos, table.substr(0, 60).c_str());
        QCOMPARE(table, CommandLineBytes(p.model->FontFileFamily(), "Regular", after.toStdString(), DefaultOptions(),
                                         "32 - 126", 1252, file.toStdString()));

        // A family by name lists the points again; the size typed stands.
        Program::Type(w.FontBox, QStringLiteral("DejaVu Sans"));
        QCOMPARE(Items(w.SizeBox), PointSizes());
        QCOMPARE(w.SizeBox->currentText(), after);
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
    }

    // A pause while the unit is half typed applies nothing (it would be no
    // number); the whole unit applies at the next pause, spelled as the name has it.
    void aPauseInTheUnitWaitsForIt()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        Program::Type(w.FontBox, QStringLiteral("DejaVu Sans"));
        Program::TypeOnly(w.SizeBox, QStringLiteral("16 P"));
        QTest::qWait(3 * AutoComboBox::kTypingPause);
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
        QVERIFY(w.SizeBox->Pending());
        QTest::keyClicks(w.SizeBox, QStringLiteral("X"));
        QTRY_VERIFY(!w.SizeBox->Pending());
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
        QCOMPARE(w.SizeBox->currentText(), QStringLiteral("16px"));
        QVERIFY(w.LabelSize->text().startsWith(QStringLiteral("16px, maximum size will be ")));
        // Enter takes what is typed, and the parser says what is wrong with it.
        Program::Type(w.SizeBox, QStringLiteral("12 p"));
        QCOMPARE(p.reports, QStringList{QStringLiteral("Size: '12 p' is not a valid integer value.")});
    }

    // A size typed in the box with the wrong size for a bitmap font asks for
    // one of its sizes in the parser's words; the list does not change it.
    void aBitmapFontAtAPointSizeItLacksSaysHowToAsk()
    {
        if (!QFileInfo::exists(k7x14)) QSKIP("tools/setup.sh installs xfonts-base");
        Program p;
        QVERIFY(p.Start());
        QVERIFY(p.main->OpenFontFile(k7x14));
        Program::Type(p.main->SizeBox, QStringLiteral("10"));
        QCOMPARE(p.reports.size(), 1);
        QVERIFY2(p.reports.front().contains(QStringLiteral("write '14px'")), qPrintable(p.reports.front()));
        QCOMPARE(p.main->SizeBox->currentText(), QStringLiteral("10"));
    }

    // Everything at once, as a person sets it up for a small display: 16
    // pixels typed, the characters of a program, a degree sign and two icons
    // from a symbol font, steady digits, and a budget the table is over and
    // then within. The window's table is the command line's, byte for byte,
    // and over the budget both refuse it with the same words.
    void aDisplayTableIsTheCommandLines()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        Scratch& scratch = Scratch::Get();
        const QString program = scratch.WriteFile(QStringLiteral("main.bas"), "Include \"LiberationSans_12.inc\"\r\n"
                                                                              "' the clock \"ignored\"\r\n"
                                                                              "Print \"Temp 23\xC2\xB0\", 128\r\n"
                                                                              "REM \"also ignored\"\r\n"
                                                                              "Print \"12:59 \xE2\x9C\x93\"\r\n");
        QVERIFY(!program.isEmpty());

        Program::Type(w.FontBox, QStringLiteral("DejaVu Sans"));
        Program::Type(w.SizeBox, QStringLiteral("16px"));
        QVERIFY(w.LabelSize->text().startsWith(QStringLiteral("16px, maximum size will be ")));

        // The range: the program's characters alone, and the one the code page lacks said.
        QString note;
        p.dialogs.openProgram = [&] { return program; };
        p.dialogs.range = [&](RangeDialog& d) {
            d.EditRange->clear();
            QTest::mouseClick(d.FromProgram, Qt::LeftButton);
            note = d.RangeNote->text();
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            return d.result();
        };
        w.SetRangeItem->trigger();
        QCOMPARE(p.model->RangeText(), std::string("32, 49 - 51, 53, 57 - 58, 84, 101, 109, 112, 176"));
        QVERIFY2(note.contains(QStringLiteral("U+2713")), qPrintable(note));
        // The include's file name gives no glyph, and the dialog says which lines it read.
        QVERIFY2(note.startsWith(QStringLiteral("Read 2 string literals on lines 3, 5; passed over the strings of "
                                                "the compiler's directives (Include, $error...) on line 1.\n")),
                 qPrintable(note));
        QVERIFY2(note.endsWith(QStringLiteral("\nSelects 12 codes.")), qPrintable(note));

        p.dialogs.openGlyphFont = [&] { return scratch.SymbolFont(); };
        p.dialogs.modal = [&](QDialog& dialog) {
            auto& d = dynamic_cast<GlyphSourcesDialog&>(dialog);
            TypeGlyph(d, QStringLiteral("176"), QStringLiteral("\u00B0"));
            QTest::mouseClick(d.Add, Qt::LeftButton);
            TypeGlyph(d, QStringLiteral("128-129"), QStringLiteral("U+F041-U+F042"));
            QTest::mouseClick(d.Browse, Qt::LeftButton);
            QTest::keyClick(d.CharactersEdit, Qt::Key_Return);
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            return d.result();
        };
        w.GlyphSourcesItem->trigger();
        const std::string icons = "128-129=" + scratch.SymbolFont().toStdString() + ":U+F041-U+F042";
        QCOMPARE(p.model->Glyphs(), (std::vector<std::string>{"176=U+00B0", icons}));

        w.TabularDigitsItem->trigger();
        QVERIFY(w.TabularDigitsItem->isChecked());
        QVERIFY(p.model->Options().tabularDigits);

        const QStringList cli = {
            QStringLiteral("--font"),      QStringLiteral("DejaVu Sans"),     QStringLiteral("--size"),
            QStringLiteral("16px"),        QStringLiteral("--range-from"),    program,
            QStringLiteral("--glyph"),     QStringLiteral("176=U+00B0"),      QStringLiteral("--glyph"),
            QString::fromStdString(icons), QStringLiteral("--tabular-digits")};
        const CliResult free = RunCli(cli);
        QCOMPARE(free.exit, 0);
        const QByteArray prefix = "The table takes ";
        const int bytes = fc::ReadIncludeFile(free.out.toStdString()).dataBytes;
        QVERIFY(bytes > 100);

        // Over the budget: nothing delivered, and the window says what the command line says.
        const auto setBudget = [&](const QString& budget) {
            p.dialogs.modal = [&](QDialog& dialog) {
                auto& d = dynamic_cast<BudgetDialog&>(dialog);
                d.EditBudget->selectAll();
                QTest::keyClicks(d.EditBudget, budget);
                QTest::keyClick(d.EditBudget, Qt::Key_Return);
                return d.result();
            };
            w.BudgetItem->trigger();
        };
        const QString under = QString::number(bytes - 1);
        setBudget(under);
        QCOMPARE(p.model->Budget(), under.toStdString());
        QGuiApplication::clipboard()->setText(QStringLiteral("what was there"));
        p.Convert();
        const CliResult over = RunCli(cli + QStringList{QStringLiteral("--budget"), under});
        QCOMPARE(over.exit, 1);
        QVERIFY(over.out.isEmpty());
        QCOMPARE(p.reports.size(), 1);
        const QString cliName = QStringLiteral("font-converter-cli: ");
        QVERIFY2(over.error.startsWith(cliName), qPrintable(over.error));
        QCOMPARE(p.reports.front(), ErrorReportText(over.error.mid(cliName.size())));
        QVERIFY(p.reports.front().startsWith(QString::fromLatin1(prefix)));
        QCOMPARE(ClipboardText(), QStringLiteral("what was there"));
        QVERIFY(p.model->Document().Text().empty());
        QCOMPARE(p.Status(), QStringLiteral(" Not delivered: the table takes %1 bytes, over its budget of %2")
                                 .arg(QString::fromStdString(fc::GroupedNumber(bytes)),
                                      QString::fromStdString(fc::GroupedNumber(bytes - 1))));
        QVERIFY(w.LabelSize->text().endsWith(QStringLiteral(" bytes, over the budget of %1: not delivered")
                                                 .arg(QString::fromStdString(fc::GroupedNumber(bytes - 1)))));
        QVERIFY(IsRed(w.LabelSize));

        // Within it: the command line's bytes, and the size against the budget.
        setBudget(QString::number(bytes));
        p.Convert();
        QCOMPARE(p.reports.size(), 1);
        const CliResult within = RunCli(cli + QStringList{QStringLiteral("--budget"), QString::number(bytes)});
        QCOMPARE(within.exit, 0);
        QCOMPARE(QByteArray::fromStdString(p.model->Document().Text()), within.out);
        QCOMPARE(within.out, free.out);
        QVERIFY(within.out.startsWith("$ifndef _DejaVuSans_16px_inc_"));
        QVERIFY(within.out.contains("' from U+F041 of symbol.ttf"));
        QVERIFY(w.LabelSize->text().endsWith(
            QStringLiteral(", %1 of %1 bytes").arg(QString::fromStdString(fc::GroupedNumber(bytes)))));
        QVERIFY(!IsRed(w.LabelSize));

        // The next start has them all.
        w.close();
        Program again(true);
        QVERIFY(again.Start());
        QCOMPARE(again.model->Glyphs(), p.model->Glyphs());
        QVERIFY(again.main->TabularDigitsItem->isChecked());
        QCOMPARE(again.model->Budget(), std::to_string(bytes));
        QCOMPARE(again.main->SizeBox->currentText(), QStringLiteral("16px"));
        QStringList listed;
        again.dialogs.modal = [&](QDialog& dialog) {
            listed = Rows(dynamic_cast<GlyphSourcesDialog&>(dialog).List);
            return int(QDialog::Rejected);
        };
        again.main->GlyphSourcesItem->trigger();
        QCOMPARE(listed, (QStringList{QStringLiteral("176=U+00B0"), QString::fromStdString(icons)}));
    }

    // A picture chosen with Browse... in the glyph-sources dialog: the dialog
    // shows its ink as the table will hold it and asks for a place instead
    // of characters; the table is the command line's, byte for byte, with
    // the picture's pixels at its code.
    void aPictureAtACodeIsTheCommandLines()
    {
        static const char* const rows[] = {".##########.", ".#........##", ".#.##.##..##", ".#.##.##...#",
                                           ".#.##.##..##", ".#........##", ".##########."};
        fc::test::PngLayout layout(12, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8);
        layout.sample = [](int x, int y, int k) { return rows[y][x] == '.' ? 0 : k == 3 ? 255 : 40; };
        const std::string png = fc::test::MakePng(layout);
        const QString battery = Scratch::Get().WriteFile(QStringLiteral("battery.png"), QByteArray::fromStdString(png));
        QVERIFY(!battery.isEmpty());

        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        Program::Type(w.FontBox, QStringLiteral("DejaVu Sans"));
        Program::Type(w.SizeBox, QStringLiteral("16px"));
        p.dialogs.openGlyphFont = [&] { return battery; };
        QStringList labels;
        QImage shown;
        p.dialogs.modal = [&](QDialog& dialog) {
            auto& d = dynamic_cast<GlyphSourcesDialog&>(dialog);
            TypeGlyph(d, QStringLiteral("128"), QStringLiteral("\u00B0"));
            QTest::mouseClick(d.Add, Qt::LeftButton);
            labels << d.CharactersLabel->text();
            QTest::keyClicks(d.CodesEdit, QStringLiteral("129"));
            QTest::mouseClick(d.Browse, Qt::LeftButton);
            labels << d.CharactersLabel->text();
            if (!d.Picture->isHidden()) shown = d.Picture->pixmap().toImage();
            QTest::keyClick(d.CodesEdit, Qt::Key_Return);
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            return d.result();
        };
        w.GlyphSourcesItem->trigger();
        QCOMPARE(labels, (QStringList{QStringLiteral("C&haracters:"), QStringLiteral("&Place:")}));
        QCOMPARE(p.model->Glyphs(), (std::vector<std::string>{"128=U+00B0", "129=" + battery.toStdString()}));
        // Each picture pixel an 8 x 8 square inside a one-pixel frame:
        // black where it is ink (opaque and dark), white elsewhere.
        QCOMPARE(shown.size(), QSize(12 * 8 + 2, 7 * 8 + 2));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x)
                QCOMPARE(shown.pixelColor(1 + x * 8 + 4, 1 + y * 8 + 4),
                         QColor(rows[y][x] == '#' ? Qt::black : Qt::white));

        p.Convert();
        const CliResult cli = RunCli({QStringLiteral("--font"), QStringLiteral("DejaVu Sans"), QStringLiteral("--size"),
                                      QStringLiteral("16px"), QStringLiteral("--glyph"), QStringLiteral("128=U+00B0"),
                                      QStringLiteral("--glyph"), QStringLiteral("129=") + battery});
        QCOMPARE(cli.exit, 0);
        QCOMPARE(QByteArray::fromStdString(p.model->Document().Text()), cli.out);
        QVERIFY(cli.out.contains("' from battery.png\r\n"));
        const fc::DecodedTable table = fc::ReadIncludeFile(cli.out.toStdString());
        const fc::DecodedGlyph& glyph = table.glyphs[static_cast<std::size_t>(table.Find(129))];
        int top = -1;
        for (int y = 0; y < table.height && top < 0; ++y)
            for (int x = 0; x < glyph.width; ++x)
                if (glyph.Ink(x, y)) top = y;
        QVERIFY(top >= 0);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 12; ++x) QCOMPARE(glyph.Ink(x, top + y), rows[y][x] == '#');
    }

    // A strip chosen for a span of codes shows its cells parted by red lines;
    // a selected picture row comes back into the fields with its place.
    void theGlyphDialogShowsAStripsCells()
    {
        const QString strip = Scratch::Get().WriteFile(QStringLiteral("strip.pbm"), "P1\n6 2\n100001\n110011\n");
        QVERIFY(!strip.isEmpty());
        Program p;
        QVERIFY(p.Start());
        p.dialogs.openGlyphFont = [&] { return strip; };
        QImage shown;
        QStringList fields;
        p.dialogs.modal = [&](QDialog& dialog) {
            auto& d = dynamic_cast<GlyphSourcesDialog&>(dialog);
            TypeGlyph(d, QStringLiteral("130-131"), QStringLiteral("top"));
            QTest::mouseClick(d.Browse, Qt::LeftButton);
            if (!d.Picture->isHidden()) shown = d.Picture->pixmap().toImage();
            QTest::mouseClick(d.Add, Qt::LeftButton);
            d.List->setCurrentRow(0);
            fields << d.CodesEdit->text() << d.CharactersEdit->text() << d.FileEdit->text()
                   << d.CharactersLabel->text();
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            return d.result();
        };
        p.main->GlyphSourcesItem->trigger();
        QCOMPARE(p.model->Glyphs(), (std::vector<std::string>{"130-131=" + strip.toStdString() + "@top"}));
        QCOMPARE(fields,
                 (QStringList{QStringLiteral("130-131"), QStringLiteral("top"), strip, QStringLiteral("&Place:")}));
        // 8 screen pixels a picture pixel; the line between the two cells of 3.
        QCOMPARE(shown.size(), QSize(6 * 8 + 2, 2 * 8 + 2));
        QCOMPARE(shown.pixelColor(1 + 3 * 8, 4), QColor(Qt::red));
        QCOMPARE(shown.pixelColor(1 + 4, 1 + 4), QColor(Qt::black));
        QCOMPARE(shown.pixelColor(1 + 8 + 4, 1 + 4), QColor(Qt::white));
    }

    // What the glyph-sources dialog refuses, it refuses before it closes, in
    // the parser's words (Add for what the parser reads, Ok for what opening
    // the fonts tells); the dialog stays open, and nothing is taken.
    // Options > Inverted Glyphs: the command line's --invert bytes, and the
    // next start has it.
    void invertedGlyphsAreTheCommandLines()
    {
        const QString file = QString::fromStdString(kFonts + "/project.bdf");
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        p.dialogs.openFontFile = [&] { return file; };
        w.OpenFontFileItem->trigger();
        Program::Type(w.SizeBox, QStringLiteral("9"));
        auto* invert = w.findChild<QAction*>(QStringLiteral("InvertItem"));
        QVERIFY(invert);
        QCOMPARE(invert->text(), QStringLiteral("&Inverted Glyphs"));
        QVERIFY(!invert->isChecked());
        invert->trigger();
        QVERIFY(invert->isChecked());
        QVERIFY(p.model->Options().invert);
        p.Convert();
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
        const CliResult cli = RunCli({QStringLiteral("--font-file"), file, QStringLiteral("--size"),
                                      QStringLiteral("9"), QStringLiteral("--invert")});
        QCOMPARE(cli.exit, 0);
        QCOMPARE(QByteArray::fromStdString(p.model->Document().Text()), cli.out);

        w.close();
        Program again(true);
        QVERIFY(again.Start());
        QVERIFY(again.model->Options().invert);
        QVERIFY(again.main->findChild<QAction*>(QStringLiteral("InvertItem"))->isChecked());
    }

    // A project in row scan shows the scan items, the row scan checked; the
    // next start keeps the scan and shows it still.
    void aProjectsRowScanShowsAndIsKept()
    {
        const QString path = Scratch::Get().WriteFile(
            QStringLiteral("rows.fcproj"),
            QByteArray::fromStdString("font-converter-project 1\nfont-file = " + kFonts +
                                      "/project.bdf\nsize = 9\nrange = 65 - 66\nscan = rows\n"));
        QVERIFY(!path.isEmpty());
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QVERIFY(!w.ScanAlongXItem->isVisible());
        p.dialogs.openProject = [&] { return path; };
        w.OpenProjectItem->trigger();
        QVERIFY2(p.reports.isEmpty(), qPrintable(p.reports.join(QLatin1Char('\n'))));
        QVERIFY(p.model->Options().scan == fc::Scan::Rows);
        for (QAction* scan : {w.ScanAlongXItem, w.ScanAlongYItem}) {
            QVERIFY(scan->isVisible());
            QVERIFY(scan->isEnabled());
        }
        QVERIFY(w.ScanAlongXItem->isChecked());
        QVERIFY(!w.ScanAlongYItem->isChecked());
        p.Convert();
        QVERIFY(fc::ReadIncludeFile(p.model->Document().Text()).rowScan);

        w.close();
        Program again(true);
        QVERIFY(again.Start());
        QVERIFY(again.model->Options().scan == fc::Scan::Rows);
        QVERIFY(again.main->ScanAlongXItem->isVisible());
        QVERIFY(again.main->ScanAlongXItem->isChecked());
        // Back to columns from the menu: the items stay for the session.
        again.main->ScanAlongYItem->trigger();
        QVERIFY(again.model->Options().scan == fc::Scan::Columns);
        QVERIFY(again.main->ScanAlongYItem->isVisible());
    }

    void theGlyphDialogRefusesBeforeItCloses_data()
    {
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("atOk");
        QTest::addColumn<QString>("message");
        const QString noFont = QString::fromLatin1(FC_TEST_FONTS "/not-a-font.ttf");
        QTest::newRow("code outside") << "300"
                                      << "U+00B0"
                                      << "" << false
                                      << "Glyph '300=U+00B0': code 300 is outside the table's codes 32 to 255";
        QTest::newRow("spans of two lengths")
            << "128-130"
            << "U+F041-U+F042"
            << "sym.ttf" << false
            << "Glyph '128-130=sym.ttf:U+F041-U+F042': 3 codes but 2 characters; the two spans must be as long";
        QTest::newRow("code twice") << "176"
                                    << "U+00B1"
                                    << "" << false
                                    << "Glyph '176=U+00B1': code 176 already has a glyph from '176=U+00B0'";
        QTest::newRow("no font") << "128"
                                 << "U+41" << noFont << true
                                 << "Glyph '128=" + noFont + ":U+41': Font file '" + noFont +
                                        "' could not be read as a font";
        QTest::newRow("character lacking") << "130"
                                           << "U+E123"
                                           << "" << true << "Glyph '130=U+E123': the font has no character U+E123";
    }
    void theGlyphDialogRefusesBeforeItCloses()
    {
        QFETCH(QString, codes);
        QFETCH(QString, characters);
        QFETCH(QString, file);
        QFETCH(bool, atOk);
        QFETCH(QString, message);
        Program p;
        QVERIFY(p.Start());
        Program::Type(p.main->FontBox, QStringLiteral("DejaVu Sans"));
        p.model->SetGlyphs({"176=U+00B0"});
        QStringList notes, rows;
        QString typedNote;
        bool open = false;
        p.dialogs.modal = [&](QDialog& dialog) {
            auto& d = dynamic_cast<GlyphSourcesDialog&>(dialog);
            TypeGlyph(d, codes, characters);
            QTest::keyClicks(d.FileEdit, file);
            // What the parser refuses is said as typed, before Add; a file is opened only at Ok.
            typedNote = d.Note->text();
            QTest::mouseClick(atOk ? d.Ok : d.Add, Qt::LeftButton);
            notes << d.Note->text();
            rows = Rows(d.List);
            open = d.isVisible() && d.result() != QDialog::Accepted;
            QTest::mouseClick(d.Cancel, Qt::LeftButton);
            return d.result();
        };
        p.main->GlyphSourcesItem->trigger();
        QCOMPARE(notes, QStringList{message});
        if (!atOk) QCOMPARE(typedNote, message);
        if (atOk) QVERIFY2(typedNote.startsWith(QStringLiteral("As --glyph: ")), qPrintable(typedNote));
        QVERIFY(open);
        // At Ok the refused glyph is in the list, for Change or Remove; Add keeps it out.
        QCOMPARE(rows.size(), atOk ? 2 : 1);
        QCOMPARE(p.model->Glyphs(), std::vector<std::string>{"176=U+00B0"});
        QVERIFY(p.reports.isEmpty());
    }

    // A glyph is changed and removed in the list; Cancel takes nothing, nor
    // does Ok on the list as it was.
    void theGlyphDialogChangesAndRemoves()
    {
        Program p;
        QVERIFY(p.Start());
        p.model->SetGlyphs({"176=U+00B0", "128=U+00B1", "129=U+00D7"});
        const auto edit = [&](std::function<QPushButton*(GlyphSourcesDialog&)> steps) {
            p.dialogs.modal = [&](QDialog& dialog) {
                auto& d = dynamic_cast<GlyphSourcesDialog&>(dialog);
                QTest::mouseClick(steps(d), Qt::LeftButton);
                return d.result();
            };
            p.main->GlyphSourcesItem->trigger();
        };
        edit([](GlyphSourcesDialog& d) {
            d.List->setCurrentRow(1);
            // The row's setting is in the fields to change.
            if (d.CodesEdit->text() != QStringLiteral("128") || d.CharactersEdit->text() != QStringLiteral("U+00B1"))
                return d.Cancel;
            d.CharactersEdit->clear();
            QTest::keyClicks(d.CharactersEdit, QStringLiteral("U+00F7"));
            QTest::mouseClick(d.Change, Qt::LeftButton);
            d.List->setCurrentRow(2);
            QTest::mouseClick(d.Remove, Qt::LeftButton);
            return d.Ok;
        });
        QCOMPARE(p.model->Glyphs(), (std::vector<std::string>{"176=U+00B0", "128=U+00F7"}));
        edit([](GlyphSourcesDialog& d) {
            d.List->setCurrentRow(0);
            QTest::mouseClick(d.Remove, Qt::LeftButton);
            return d.Cancel;
        });
        QCOMPARE(p.model->Glyphs(), (std::vector<std::string>{"176=U+00B0", "128=U+00F7"}));
        // Ok on the list as it was keeps the table the window holds.
        p.Convert();
        const std::string table = p.model->Document().Text();
        QVERIFY(!table.empty());
        edit([](GlyphSourcesDialog& d) { return d.Ok; });
        QCOMPARE(p.model->Document().Text(), table);
        QVERIFY(p.reports.isEmpty());
    }

    // The budget is the parser's too: what it refuses keeps the dialog open.
    void theBudgetDialogRefusesWhatIsNoBudget_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << "0"
                              << "Budget 0 is not a size: give the most bytes the table may take";
        QTest::newRow("negative") << "-5"
                                  << "Budget -5 is not a size: give the most bytes the table may take";
        QTest::newRow("letters") << "2k"
                                 << "Budget: '2k' is not a valid integer value";
    }
    void theBudgetDialogRefusesWhatIsNoBudget()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        Program p;
        QVERIFY(p.Start());
        QString note;
        bool open = false;
        p.dialogs.modal = [&](QDialog& dialog) {
            auto& d = dynamic_cast<BudgetDialog&>(dialog);
            QTest::keyClicks(d.EditBudget, typed);
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            note = d.Note->text();
            open = d.result() != QDialog::Accepted;
            // Emptied: no budget, taken.
            d.EditBudget->clear();
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            return d.result();
        };
        p.main->BudgetItem->trigger();
        QVERIFY(open);
        QCOMPARE(note, message);
        QCOMPARE(p.model->Budget(), std::string());
    }

    // A budget written as the size line writes sizes is that number.
    void theBudgetDialogReadsGroupedDigits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("budget");
        QTest::newRow("commas") << "1,000"
                                << "1000";
        QTest::newRow("two groups") << " 12,345,678 "
                                    << "12345678";
        QTest::newRow("blanks") << "2 000"
                                << "2000";
        QTest::newRow("plain") << "1500"
                               << "1500";
    }
    void theBudgetDialogReadsGroupedDigits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, budget);
        Program p;
        QVERIFY(p.Start());
        p.dialogs.modal = [&](QDialog& dialog) {
            auto& d = dynamic_cast<BudgetDialog&>(dialog);
            QTest::keyClicks(d.EditBudget, typed);
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            if (d.result() != QDialog::Accepted) d.reject();
            return d.result();
        };
        p.main->BudgetItem->trigger();
        QCOMPARE(p.model->Budget(), budget.toStdString());
        // Groups that are no digit groups stay the parser's to refuse.
        QCOMPARE(BudgetDialog::WithoutDigitGroups(QStringLiteral("1,00")), QStringLiteral("1,00"));
        QCOMPARE(BudgetDialog::WithoutDigitGroups(QStringLiteral("1,000.000")), QStringLiteral("1,000.000"));
    }

    // "From a Program...": its characters join what the box holds; a file
    // that cannot be read is reported and the box keeps its text.
    void fromAProgramJoinsTheRange()
    {
        Program p;
        QVERIFY(p.Start());
        const QString program = Scratch::Get().WriteFile(QStringLiteral("add.bas"), "Print \"AB\"\n");
        QString joined, afterGone, noteAfterTyping;
        p.dialogs.range = [&](RangeDialog& d) {
            d.EditRange->setText(QStringLiteral("48 - 57"));
            p.dialogs.openProgram = [&] { return program; };
            QTest::mouseClick(d.FromProgram, Qt::LeftButton);
            joined = d.EditRange->text();
            p.dialogs.openProgram = [&] { return Scratch::Get().Path(QStringLiteral("gone.bas")); };
            QTest::mouseClick(d.FromProgram, Qt::LeftButton);
            afterGone = d.EditRange->text();
            QTest::mouseClick(d.Cancel, Qt::LeftButton);
            return d.result();
        };
        p.main->SetRangeItem->trigger();
        QCOMPARE(joined, QStringLiteral("48 - 57, 65 - 66"));
        QCOMPARE(afterGone, joined);
        QCOMPARE(p.reports.size(), 1);
        QVERIFY2(p.reports.front().contains(QStringLiteral("gone.bas")), qPrintable(p.reports.front()));
        QCOMPARE(p.model->RangeText(), std::string(fc::kDefaultRangeText));
    }

    // A program of megabytes is read off the window's thread: the dialog
    // answers meanwhile, says it is reading, and takes the codes when done.
    void aLargeProgramIsReadOffTheWindowsThread()
    {
        Program p;
        QVERIFY(p.Start());
        QByteArray text;
        while (text.size() < (3 << 20)) text += "Print \"A\" ' \"Z\"\n";
        text += "Print \"\xC2\xB0\"\n";
        const QString program = Scratch::Get().WriteFile(QStringLiteral("large.bas"), text);
        QVERIFY(!program.isEmpty());
        bool busy = false;
        QString note, joined;
        p.dialogs.range = [&](RangeDialog& d) {
            d.EditRange->setText(QStringLiteral("48 - 57"));
            p.dialogs.openProgram = [&] { return program; };
            QTest::mouseClick(d.FromProgram, Qt::LeftButton);
            busy = !d.FromProgram->isEnabled() && !d.Ok->isEnabled();
            note = d.RangeNote->text();
            for (int wait = 0; wait < 500 && !d.FromProgram->isEnabled(); ++wait) QTest::qWait(20);
            joined = d.EditRange->text();
            QTest::mouseClick(d.Ok, Qt::LeftButton);
            return d.result();
        };
        p.main->SetRangeItem->trigger();
        QVERIFY(busy);
        QCOMPARE(note, QStringLiteral("Reading the program..."));
        QCOMPARE(joined, QStringLiteral("48 - 57, 65, 176"));
        QCOMPARE(p.model->RangeText(), std::string("48 - 57, 65, 176"));
        QVERIFY(p.reports.isEmpty());
    }
};

QTEST_MAIN(DisplayWindowTest)
#include "DisplayWindowTest.moc"
