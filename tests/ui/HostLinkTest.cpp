// Delivery to a host IDE: run with a recording plug-in manager library in
// place of ours, a completed run opens a new page named after the font and
// puts the exact text into it, and the clipboard is left alone.
#include "UiTestSupport.h"

#include <QFile>
#include <QPushButton>

namespace {

struct Call {
    QByteArray function;
    QByteArray argument;
};

// Reads the records "<function> <length>\n<bytes>\n" the library wrote.
QList<Call> ReadCalls()
{
    QFile file(QString::fromLocal8Bit(qgetenv("FC_HOSTLINK_RECORD")));
    QList<Call> calls;
    if (!file.open(QIODevice::ReadOnly)) return calls;
    const QByteArray all = file.readAll();
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype eol = all.indexOf('\n', at);
        if (eol < 0) break;
        const QList<QByteArray> head = all.mid(at, eol - at).split(' ');
        if (head.size() != 2) break;
        const qsizetype length = head[1].toLongLong();
        calls.push_back({head[0], all.mid(eol + 1, length)});
        at = eol + 1 + length + 1;
    }
    return calls;
}

QByteArray Bytes(const std::string& text)
{
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

class HostLinkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!qgetenv("FC_HOSTLINK_RECORD").isEmpty(), "run through ctest: FC_HOSTLINK_RECORD names the record");
        QFile::remove(QString::fromLocal8Bit(qgetenv("FC_HOSTLINK_RECORD")));
    }

    void completedRunsGoToNewHostPages()
    {
        Program p;
        // Connect once, with the main window's handle, when it is created.
        QList<Call> calls = ReadCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].function, QByteArray("Connect"));
        QCOMPARE(calls[0].argument, QByteArray::number(quint64(p.main->winId())));
        QVERIFY(p.Start());
        MainWindow& w = *p.main;
        QGuiApplication::clipboard()->setText(QStringLiteral("before the runs"));

        struct Case {
            const char* font;
            const char* style;
            const char* size;
            const char* page;
        };
        // The page is named after the font alone: no spaces, no style, no size.
        // The same font twice gives the same name again.
        const Case cases[] = {
            {"DejaVu Sans", "Regular", "10", "DejaVuSansFont.inc"},
            {"Liberation Serif", "Bold", "12", "LiberationSerifFont.inc"},
            {"DejaVu Sans", "Italic", "8", "DejaVuSansFont.inc"},
        };
        qsizetype seen = calls.size();
        for (const Case& c : cases) {
            p.Choose(w.FontBox, QString::fromLatin1(c.font));
            p.Choose(w.StyleBox, QString::fromLatin1(c.style));
            p.Choose(w.SizeBox, QString::fromLatin1(c.size));
            QTest::mouseClick(w.ConvertButton, Qt::LeftButton);
            const QStringList statuses = p.RunTicks();
            QVERIFY(!statuses.isEmpty());

            const std::string expected = CommandLineBytes(c.font, c.style, c.size, DefaultOptions(), "32 - 126");

            calls = ReadCalls();
            QCOMPARE(calls.size(), seen + 3);
            QCOMPARE(calls[seen].function, QByteArray("IsConnected"));
            QCOMPARE(calls[seen + 1].function, QByteArray("SetPageNew"));
            QCOMPARE(calls[seen + 1].argument, QByteArray(c.page));
            QCOMPARE(calls[seen + 2].function, QByteArray("SetPageText"));
            QCOMPARE(calls[seen + 2].argument, Bytes(expected));
            seen = calls.size();

            // The status line stays at the last tick's; the clipboard is untouched.
            QCOMPARE(statuses.last(), QStringLiteral(" Converting - character $7E (95 of 95)"));
            QCOMPARE(p.Status(), statuses.last());
            QCOMPARE(ClipboardText(), QStringLiteral("before the runs"));
            QVERIFY(w.ConvertButton->isEnabled());
        }
        QVERIFY(p.reports.isEmpty());
    }
};

QTEST_MAIN(HostLinkTest)
#include "HostLinkTest.moc"
