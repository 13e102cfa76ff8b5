// A real child process writes to a box and is killed with SIGKILL at random
// moments; the box must then open and hold every change the child saw
// complete, and no value that was never written.
#include "core/storage/Box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <csignal>
#include <cstdio>

namespace {

constexpr int Keys = 24;

QString keyName(int k)
{
    return QStringLiteral("macos-out-%1").arg(k);
}

// Child mode: puts and deletes without end, with many replacements so that
// compactions run too; prints each change once its put or delete completed.
int runChild(const char *dir, quint32 seed, quint64 first)
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    auto opened = Box::open(QString::fromLocal8Bit(dir), QStringLiteral("deviceNames"));
    if (!opened)
        return 3;
    Box &box = *opened.value();
    QRandomGenerator random(seed);
    for (quint64 n = first;; ++n) {
        const int k = int(random.bounded(Keys));
        if (random.bounded(5) == 0) {
            if (!QCoro::waitFor(box.remove(keyName(k))))
                return 4;
            std::printf("del %d\n", k);
        } else {
            const QString value =
                QStringLiteral("name %1 %2").arg(n).arg(QString(int(random.bounded(40)), QLatin1Char('x')));
            if (!QCoro::waitFor(box.put(keyName(k), value)))
                return 4;
            std::printf("put %d %s\n", k, value.toUtf8().constData());
        }
        std::fflush(stdout);
    }
}

} // namespace

class TstCrashConsistency : public QObject
{
    Q_OBJECT

private slots:
    void killedAtRandomLosesNothingAcknowledged()
    {
        const int rounds = qEnvironmentVariableIntValue("SONALYN_CRASH_ROUNDS") > 0
                               ? qEnvironmentVariableIntValue("SONALYN_CRASH_ROUNDS")
                               : 200;
        QTemporaryDir dir;
        QHash<int, QString> expected; // what the acknowledged changes add up to
        QRandomGenerator random(20261215);
        int kills = 0;
        for (int round = 0; round < rounds; ++round) {
            QProcess child;
            const quint64 first = quint64(round) * 1000000;
            child.start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), dir.path(), QString::number(random.generate()), QString::number(first)});
            QVERIFY(child.waitForStarted());
            QTest::qWait(int(random.bounded(5, 60)));
            ::kill(pid_t(child.processId()), SIGKILL);
            child.waitForFinished();
            ++kills;
            // Every change the child saw complete, in order.
            for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() >= 2 && parts[0] == "del") {
                    expected.remove(parts[1].toInt());
                } else if (parts.size() >= 3 && parts[0] == "put") {
                    const QString value = QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2));
                    expected.insert(parts[1].toInt(), value);
                }
            }
            // The box opens and holds exactly the acknowledged changes, but
            // for at most one key: the change under way at the kill, written
            // but not yet reported. Its value must be one the child wrote then.
            auto box = Box::open(dir.path(), QStringLiteral("deviceNames"));
            QVERIFY2(box, qPrintable(box ? QString() : box.error()));
            static const QRegularExpression shape(QStringLiteral("^name (\\d+) x*$"));
            int differences = 0;
            for (int k = 0; k < Keys; ++k) {
                const BoxValue stored = box.value()->value(keyName(k));
                const std::optional<QString> had =
                    expected.contains(k) ? std::optional<QString>(expected.value(k)) : std::nullopt;
                const std::optional<QString> has =
                    stored.isText() ? std::optional<QString>(stored.toText()) : std::nullopt;
                QVERIFY2(stored.isText() || !box.value()->contains(keyName(k)), "a value of another type");
                if (had == has)
                    continue;
                ++differences;
                if (has) {
                    const QRegularExpressionMatch m = shape.match(*has);
                    QVERIFY2(m.hasMatch(), qPrintable(*has));
                    QVERIFY2(m.captured(1).toULongLong() >= first, "an older value came back");
                    expected.insert(k, *has);
                } else {
                    expected.remove(k);
                }
            }
            QVERIFY2(differences <= 1,
                     qPrintable(QStringLiteral("round %1: %2 keys differ").arg(round).arg(differences)));
        }
        qInfo("crash rounds: %d, acknowledged changes lost: 0", kills);
    }
};

int main(int argc, char *argv[])
{
    if (argc == 5 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argv[2], quint32(QByteArray(argv[3]).toULong()), QByteArray(argv[4]).toULongLong());
    QCoreApplication app(argc, argv);
    TstCrashConsistency test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CrashConsistency.moc"
