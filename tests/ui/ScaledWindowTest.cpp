// The main window on a 1280 x 1024 screen at the scale factor the test is
// run with (QT_SCALE_FACTOR 1, 1.5, 2 or 3; the screen comes from the
// offscreen platform's configuration): it fits the screen's available area,
// every control stays inside it and only the grid's area gives up room; the
// grid's lines are all alike in screen pixels and the frames are whole.
#include "UiTestSupport.h"

#include "ui/GlyphSourcesDialog.h"

#include <QFile>

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QListWidget>
#include <QSpinBox>

namespace {

// The lengths of the runs of equal colour along one row or column of an image.
QList<QPair<QRgb, int>> Runs(const QImage& image, int at, bool row)
{
    QList<QPair<QRgb, int>> runs;
    const int length = row ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        const QRgb colour = row ? image.pixel(i, at) : image.pixel(at, i);
        if (!runs.isEmpty() && runs.back().first == colour)
            ++runs.back().second;
        else
            runs.push_back({colour, 1});
    }
    return runs;
}

}  // namespace

class ScaledWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        // 1280 x 1024 screen pixels, give or take the rounding of the scale.
        const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
        QVERIFY2(qAbs(pixels.width() - 1280) <= 1 && qAbs(pixels.height() - 1024) <= 1,
                 qPrintable(QString::number(pixels.width())));
    }

    void fitsTheScreen()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        const qreal ratio = w.devicePixelRatioF();
        const QRect room = w.screen()->availableGeometry();
        // At scale 1 the window has its laid-out size, which fits; larger, it is made to fit.
        QVERIFY(room.contains(w.frameGeometry()));
        QVERIFY(w.height() <= w.maximumHeight());
        if (ratio == 1) QCOMPARE(w.size(), w.maximumSize());
        if (ratio >= 2) QVERIFY(w.height() < w.maximumHeight());
        // Every control inside the client area, none under another.
        const QRect client = w.Client->rect();
        for (QWidget* control :
             {static_cast<QWidget*>(w.BoxPanel), static_cast<QWidget*>(w.FontBox), static_cast<QWidget*>(w.StyleBox),
              static_cast<QWidget*>(w.SizeBox), static_cast<QWidget*>(w.GridArea), static_cast<QWidget*>(w.LabelBand),
              static_cast<QWidget*>(w.ButtonPanel), static_cast<QWidget*>(w.ConvertButton),
              static_cast<QWidget*>(w.CloseButton), static_cast<QWidget*>(w.StatusBar)}) {
            const QRect at(control->mapTo(w.Client, QPoint()), control->size());
            QVERIFY2(client.contains(at), qPrintable(control->objectName()));
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        }
        QVERIFY(w.BoxPanel->geometry().bottom() < w.GridArea->geometry().top());
        QVERIFY(w.GridArea->geometry().bottom() < w.LabelBand->geometry().top());
        QVERIFY(w.LabelBand->geometry().bottom() < w.ButtonPanel->geometry().top());
        QVERIFY(w.ButtonPanel->geometry().bottom() < w.StatusBar->geometry().top());
        // What the grid's area cannot show, it scrolls to.
        const QSize content = w.GridHost->minimumSize();
        const QSize shown = w.GridArea->viewport()->size();
        if (content.height() > shown.height()) QVERIFY(w.GridArea->verticalScrollBar()->maximum() > 0);
        QCOMPARE(w.GridArea->verticalScrollBar()->maximum() > 0, content.height() > shown.height());

        // The person can still use it: the size box applies, Convert converts.
        Program::Type(w.SizeBox, QStringLiteral("12"));
        QCOMPARE(w.Model().CanvasPoints(), 12);
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(w.ConvertTimer->isActive());
        p.RunTicks();
        QVERIFY(p.reports.isEmpty());
    }

    void everyWindowFitsAndThePreviewShowsAWholeGlyph()
    {
        Program p;
        QVERIFY(p.Start());
        p.Convert();
        p.data->show();
        p.main->PreviewItem->trigger();
        PreviewWindow& preview = *p.data->Preview;
        QTRY_VERIFY(!preview.Pending() && preview.Table().glyphs.size() == 95);
        const qreal ratio = preview.devicePixelRatioF();
        // At 3 the preview's least size (its controls' row, the edit bar)
        // is more than a 1280 x 1024 screen's room.
        if (ratio > 2) QSKIP("the preview's least size is larger than the screen's room at this scale");
        const QRect room = preview.screen()->availableGeometry();
        // Each window inside the screen's room, frame and all.
        for (QWidget* window : {static_cast<QWidget*>(p.main.get()), static_cast<QWidget*>(p.data.get()),
                                static_cast<QWidget*>(&preview)}) {
            QVERIFY2(room.contains(window->frameGeometry()), qPrintable(window->objectName()));
            QVERIFY2(window->isVisible(), qPrintable(window->objectName()));
        }
        const auto inside = [](QWidget* w, QWidget* window) {
            return window->rect().contains(QRect(w->mapTo(window, QPoint()), w->size()));
        };
        QVERIFY(inside(p.data->PreviewButton, p.data.get()));
        // No problems: the list takes no room.
        QVERIFY(!preview.ProblemList->isVisible());
        // At the default 4x the tallest glyph is seen whole (a "!" with its dot).
        QCOMPARE(preview.Magnification->value(), 4);
        QVERIFY(preview.Sheet->viewport()->height() >= preview.Sheet->TileSize().height());
        QVERIFY(preview.Sheet->viewport()->width() >= preview.Sheet->TileSize().width());
        // Where the screen has the room, the 128 x 64 display at 4x is seen whole too.
        if (ratio == 1) {
            const QSize picture = preview.DisplayView->pixmap().size();
            QVERIFY(picture.width() >= 512 && picture.height() >= 256);
            QVERIFY(preview.DisplayArea->viewport()->height() >= picture.height());
            QVERIFY(preview.DisplayArea->viewport()->width() >= picture.width());
        }
    }

    // A picture typed in Glyph Sources shows under the file's field: the
    // dialog stays on the screen, its Ok with it.
    void glyphSourcesFitsWithAPicture()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString picture = dir.filePath(QStringLiteral("battery.pbm"));
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("P1\n12 7\n111111111110\n100000000010\n101111100011\n101111100011\n"
                   "101111100011\n100000000010\n111111111110\n");
        file.close();

        GlyphSourcesDialog d(nullptr);
        // At 3 the dialog's least size is more than a 1280 x 1024 screen's room.
        if (d.devicePixelRatioF() > 2) QSKIP("the dialog's least size is larger than the screen's room at this scale");
        d.adjustSize();
        FitWindowToScreen(&d, ScreenFit::Center);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QRect room = d.screen()->availableGeometry();
        QVERIFY(room.contains(d.frameGeometry()));
        d.CodesEdit->setText(QStringLiteral("129"));
        QTest::keyClicks(d.FileEdit, picture);
        QTRY_VERIFY(d.Picture->isVisible());
        QCoreApplication::processEvents();
        QVERIFY2(room.contains(d.frameGeometry()), qPrintable(QStringLiteral("%1 + %2 past %3")
                                                                  .arg(d.frameGeometry().y())
                                                                  .arg(d.frameGeometry().height())
                                                                  .arg(room.bottom())));
        QVERIFY(d.rect().contains(QRect(d.Ok->mapTo(&d, QPoint()), d.Ok->size())));
    }

    void gridLinesAreEvenAndFramesWhole()
    {
        Program p;
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        const qreal ratio = w.devicePixelRatioF();
        fc::PreviewMap& map = w.Model().Preview();
        QVERIFY(map.Cols() >= 5 && map.Rows() >= 5);

        // Along a row and down a column of cells: cells alike, lines alike, in screen pixels.
        const QImage grid = w.Grid->grab().toImage();
        QCOMPARE(grid.size(), (QSizeF(w.Grid->size()) * ratio).toSize());
        for (const bool row : {true, false}) {
            const auto runs = Runs(grid, 2, row);
            QVERIFY(runs.size() >= 9);
            const int cell = runs[0].second;
            const int line = runs[1].second;
            QCOMPARE(cell, std::max(1, int(kCellPixels * ratio)));
            QCOMPARE(line, std::max(1, int(ratio)));
            for (int i = 0; i + 1 < runs.size(); ++i) {
                QCOMPARE(runs[i].first,
                         QColor(i % 2 ? PreviewGrid::kLineColor : w.palette().color(QPalette::Button)).rgb());
                QCOMPARE(runs[i].second, i % 2 ? line : cell);
            }
        }

        // The frames: all four sides drawn, whole.
        for (OutlineBox* frame : {w.CellFrame, w.LargestCellFrame}) {
            const QImage image = frame->grab().toImage();
            const QRgb edge = frame->EdgeColour().rgb();
            const int right = image.width() - 1, bottom = image.height() - 1;
            for (int y = 0; y <= bottom; ++y) {
                QCOMPARE(image.pixel(0, y), edge);
                QCOMPARE(image.pixel(right, y), edge);
            }
            for (int x = 0; x <= right; ++x) {
                QCOMPARE(image.pixel(x, 0), edge);
                QCOMPARE(image.pixel(x, bottom), edge);
            }
        }
    }
};

QTEST_MAIN(ScaledWindowTest)
#include "ScaledWindowTest.moc"
