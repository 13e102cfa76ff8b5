// Runs the built sonalyn-box on hand-built box files and on one the store wrote.
#include "core/storage/Box.h"
#include "core/storage/BoxCodec.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <cmath>
#include <limits>

namespace {

// One finished run of the tool: its exit code, or -1 if it did not exit normally, and all it
// printed on the two channels.
struct Run
{
    int status;
    QByteArray out;
    QByteArray err;
};

// Runs the built program with these arguments and collects its result, waiting for up to 30
// seconds.
Run sonalynBox(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(SONALYN_BOX), args);
    p.waitForFinished(30000);
    // A crash becomes -1, a status no test here expects, so it can't pass for the 0, 1 or 2 the
    // tests compare with.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Reads the dump's output as one JSON object per line. A line that isn't an object becomes an
// empty one, so it still counts in the size but fails the value checks.
QList<QJsonObject> lines(const QByteArray &out)
{
    QList<QJsonObject> objects;
    // The output ends in a newline, so the split leaves an empty last piece that must not count as
    // an entry.
    for (const QByteArray &line : out.split('\n'))
        if (!line.isEmpty())
            objects << QJsonDocument::fromJson(line).object();
    return objects;
}

QJsonValue parse(const char *json)
{
    // A JSON document has an object or array at its top, so a bare value such as -42 is read as
    // the array [-42] and taken out again.
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().first();
}

} // namespace

// The tests share one temporary folder but write under different file names, so none depends on
// what another left there.
class TstSonalynBox : public QObject
{
    Q_OBJECT

    QTemporaryDir _dir;
    QString file(const QString &name) const { return _dir.path() + QLatin1Char('/') + name; }

private slots:
    void dumpsEveryValueType()
    {
        // Each row pairs a stored value, type byte first, with the JSON the dump must print for
        // it. JSON has no infinity or NaN, so those come out as strings, and bytes come out as
        // Base64: "abc" as "YWJj". Byte arrays with a zero in them are given their length, as a
        // plain literal would end at the zero.
        const std::pair<QByteArray, const char *> values[] = {
            {typed(0), "null"},
            {typed(1, f64(-42)), "-42"},
            {typed(2, f64(0.5)), "0.5"},
            {typed(2, f64(std::numeric_limits<double>::infinity())), "\"Infinity\""},
            {typed(2, f64(std::nan(""))), "\"NaN\""},
            {typed(3, "\x01"), "true"},
            {typed(4, u32(5) + "caf\xc3\xa9"), "\"caf\u00e9\""},
            {typed(5, u32(3) + "abc"), "\"YWJj\""},
            {typed(6, u32(2) + f64(1) + f64(-2)), "[1,-2]"},
            {typed(7, u32(1) + f64(-std::numeric_limits<double>::infinity())), "[\"-Infinity\"]"},
            {typed(8, u32(2) + QByteArray("\x01\x00", 2)), "[true,false]"},
            {typed(9, u32(1) + u32(1) + "x"), "[\"x\"]"},
            {typed(10, u32(2) + typed(0) + typed(10, u32(1) + typed(3, "\x01"))), "[null,[true]]"},
            {typed(11, u32(1) + typed(1, f64(7)) + typed(4, u32(1) + "v")), "[{\"key\":7,\"value\":\"v\"}]"},
            {typed(12, u32(2) + "\x05other" + QByteArray("\x00", 1) + u32(9) + "\x01\x01k"),
             "{\"box\":\"other\",\"keys\":[9,\"k\"]}"},
            {typed(16, f64(1000)), "{\"ms\":1000,\"utc\":false}"},
            {typed(17, "\x03-12"), "\"-12\""},
            {typed(18, f64(-5) + "\x01"), "{\"ms\":-5,\"utc\":true}"},
        };
        QByteArray bytes;
        int i = 0;
        // Numbering starts at 10 to keep two digits throughout, k10 to k27, so that the order of
        // the keys as text is also the order of the rows. From k1 on, k10 would sort before k2.
        for (const auto &[payload, json] : values)
            bytes += handFrame(textKey(QByteArray("k") + QByteArray::number(10 + i++)) + payload);
        // It is written last yet expected first in the dump, which shows that the output is
        // ordered by key and not by place in the file.
        bytes += handFrame(QByteArray("\x00", 1) + u32(3) + typed(3, QByteArray("\x00", 1))); // an integer key
        writeFile(file(QStringLiteral("all.dolm")), bytes);

        const Run run = sonalynBox({QStringLiteral("dump"), file(QStringLiteral("all.dolm"))});
        QCOMPARE(run.status, 0);
        const QList<QJsonObject> out = lines(run.out);
        QCOMPARE(out.size(), int(std::size(values)) + 1);
        QCOMPARE(out.first().value(QLatin1String("key")), QJsonValue(3)); // integer keys first
        QCOMPARE(out.first().value(QLatin1String("value")), QJsonValue(false));
        for (int k = 0; k < int(std::size(values)); ++k) {
            const QJsonObject &line = out[k + 1];
            QCOMPARE(line.value(QLatin1String("key")).toString(), QStringLiteral("k%1").arg(10 + k));
            // The first byte of the payload is its type, and the dump must report that same
            // number.
            QCOMPARE(line.value(QLatin1String("type")).toInt(), int(quint8(values[k].first[0])));
            // Values are compared as parsed JSON, so spacing and the order of an object's members
            // don't matter; the key names the row that failed.
            QVERIFY2(line.value(QLatin1String("value")) == parse(values[k].second),
                     qPrintable(QStringLiteral("k%1").arg(10 + k)));
        }
        QCOMPARE(readAll(file(QStringLiteral("all.dolm"))), bytes); // nothing changed

        // 18 rows and the integer key make 19 frames, and as no key repeats, 19 live entries.
        const Run check = sonalynBox({QStringLiteral("check"), file(QStringLiteral("all.dolm"))});
        QCOMPARE(check.status, 0);
        QVERIFY(check.out.contains("good frames: 19\n"));
        QVERIFY(check.out.contains("live entries: 19\n"));
    }

    void checksADamagedTail()
    {
        const QByteArray one = BoxCodec::encodePut(QStringLiteral("a"), 1.0).value();
        const QByteArray two = BoxCodec::encodePut(QStringLiteral("a"), 2.0).value();
        // Two whole frames for one key, then a third that lacks its last two bytes. The second put
        // replaces the first, hence two good frames, one live entry and one superseded; "b"
        // doesn't count.
        const QByteArray bytes = one + two + BoxCodec::encodePut(QStringLiteral("b"), true).value().chopped(2);
        writeFile(file(QStringLiteral("tail.dolm")), bytes);
        const Run check = sonalynBox({QStringLiteral("check"), file(QStringLiteral("tail.dolm"))});
        // Status 1 means the file was read but has a damaged tail; 2 is kept for what can't be
        // read at all.
        QCOMPARE(check.status, 1);
        // The damage begins where the last whole frame ends, so the offset is the length of the
        // first two frames together.
        QCOMPARE(check.out, QByteArray("good frames: 2\nlive entries: 1\nsuperseded frames: 1\n"
                                       "damaged tail from byte: ") +
                                QByteArray::number(one.size() + two.size()) +
                                " (Sonalyn cuts the file there at its next start)\n");
        // A damaged tail is no failure for a dump: it prints what the good frames hold, here the
        // one entry "a".
        const Run dump = sonalynBox({QStringLiteral("dump"), file(QStringLiteral("tail.dolm"))});
        QCOMPARE(dump.status, 0);
        QCOMPARE(lines(dump.out).size(), 1);
        // Neither command cuts the tail, though the check says where it would be cut.
        QCOMPARE(readAll(file(QStringLiteral("tail.dolm"))), bytes);
    }

    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::newRow("undecodable frame")
            << QStringList{QStringLiteral("check"), QStringLiteral("bad.dolm")} << QStringLiteral("cannot be read");
        QTest::newRow("missing file") << QStringList{QStringLiteral("dump"), QStringLiteral("none.dolm")}
                                      << QStringLiteral("can't read");
        // "." joined to the test folder's path is that folder itself.
        QTest::newRow("a folder") << QStringList{QStringLiteral("check"), QStringLiteral(".")}
                                  << QStringLiteral("folder");
        QTest::newRow("bad command") << QStringList{QStringLiteral("list"), QStringLiteral("x")}
                                     << QStringLiteral("expected");
        QTest::newRow("no file") << QStringList{QStringLiteral("dump")} << QStringLiteral("expected");
    }
    void refusesWhatItCannotRead()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        // The key is a normal one, but the value has type 13, which must be refused as a whole
        // instead of being cut off like a damaged tail.
        writeFile(file(QStringLiteral("bad.dolm")), handFrame(textKey("k") + typed(13)));
        // Rows with two arguments name a file inside the test folder; the row with a lone command
        // stays as it is.
        if (args.size() == 2)
            args[1] = file(args[1]);
        const Run run = sonalynBox(args);
        QCOMPARE(run.status, 2);
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(message), run.err.constData());
        // A refused dump or unknown command leaves standard output empty, so a script can't take
        // half a result for a whole one. The check may have printed something before it fails.
        QVERIFY(run.out.isEmpty() || args.first() == QLatin1String("check"));
    }

    void helpExplainsBoth()
    {
        const Run run = sonalynBox({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains("sonalyn-box dump FILE") && run.out.contains("sonalyn-box check FILE"));
    }

    // A file the store wrote, read while the box is still open and locked.
    void readsWhatTheStoreWrote()
    {
        auto box = Box::open(_dir.path(), QStringLiteral("deviceNames"));
        QVERIFY(box);
        // Waiting for each put makes sure it has finished before the tool reads the file; box
        // stays in scope to the end, so the store is still open then.
        QVERIFY(QCoro::waitFor(box.value()->put(QStringLiteral("macos-out-1"), QStringLiteral("Desk"))));
        QVERIFY(QCoro::waitFor(box.value()->put(QStringLiteral("macos-in-2"), QStringLiteral("Mic"))));
        QVERIFY(QCoro::waitFor(box.value()->put(QStringLiteral("macos-out-1"), QStringLiteral("Desk speakers"))));
        // The box was opened as "deviceNames", but its file name is in lower case.
        const Run dump = sonalynBox({QStringLiteral("dump"), file(QStringLiteral("devicenames.dolm"))});
        QCOMPARE(dump.status, 0);
        // Ordered by key, so "macos-in-2" comes first although it was put second, and
        // "macos-out-1" has its latest value.
        QCOMPARE(dump.out, QByteArray("{\"key\":\"macos-in-2\",\"type\":4,\"value\":\"Mic\"}\n"
                                      "{\"key\":\"macos-out-1\",\"type\":4,\"value\":\"Desk speakers\"}\n"));
        const Run check = sonalynBox({QStringLiteral("check"), file(QStringLiteral("devicenames.dolm"))});
        QCOMPARE(check.status, 0);
        // Three puts on two keys: three frames, two live entries and one superseded. The exact
        // match also rules out a line about a damaged tail.
        QCOMPARE(check.out, QByteArray("good frames: 3\nlive entries: 2\nsuperseded frames: 1\n"));
    }
};

QTEST_GUILESS_MAIN(TstSonalynBox)
#include "tst_SonalynBox.moc"
