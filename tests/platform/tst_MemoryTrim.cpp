#include "platform/MemoryTrim.h"
#include "support/TestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Only the file-backed part: what the trim gives back, apart from whatever
// the heap does meanwhile (a sanitizer's quarantine grows it).
qint64 residentFileKb()
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("RssFile:\\s+(\\d+) kB"))
                                          .match(QString::fromLatin1(readAll(QStringLiteral("/proc/self/status"))));
    return m.captured(1).toLongLong();
}

} // namespace

// Dropping the pages of read-only file mappings changes nothing the program
// sees (a library's relocated parts, written once, are left alone), and the
// resident set shrinks.
class TstMemoryTrim : public QObject
{
    Q_OBJECT

private slots:
    void dropsPagesAndChangesNothing()
    {
#ifndef Q_OS_LINUX
        QSKIP("Linux only");
#endif
        // Touch a good part of Qt first.
        const QByteArray json = QJsonDocument::fromJson(R"({"a": [1, 2, {"b": "c"}]})").toJson();
        const qint64 before = residentFileKb();
        for (int round = 0; round < 3; ++round) {
            MemoryTrim::dropUnchangedFilePages();
            // Code and constants come back as they are used; relocated data never left.
            QCOMPARE(QJsonDocument::fromJson(json).toJson(), json);
            QCOMPARE(QString::number(3.25), QStringLiteral("3.25"));
            QProcess echo;
            echo.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo still here")});
            QVERIFY(echo.waitForFinished(10000));
            QCOMPARE(echo.readAllStandardOutput(), QByteArray("still here\n"));
        }
        MemoryTrim::dropUnchangedFilePages();
        const qint64 after = residentFileKb();
        QVERIFY2(after < before, qPrintable(QStringLiteral("%1 kB, then %2 kB").arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TstMemoryTrim)
#include "tst_MemoryTrim.moc"
