// Each file operation of the box store fails in turn (ENOSPC, EIO): the
// change is rolled back as the format's rules say, the operation reports the
// error (a failed compaction is none of the synced change that set it off),
// the file reopens with exactly the acknowledged changes, and the next put
// succeeds once the fault is gone.
#include "core/storage/Box.h"
#include "core/storage/BoxCodec.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <cerrno>
#include <iterator>
#include <utility>
#include <vector>

using Op = Box::FileOperation;
Q_DECLARE_METATYPE(Box::FileOperation)

namespace {

template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The steps of a compaction, in the order it takes them.
const std::pair<const char *, Op> CompactionSteps[] = {{"open compaction file", Op::openCompaction},
                                                       {"write compaction file", Op::writeCompaction},
                                                       {"sync compaction file", Op::syncCompaction},
                                                       {"rename", Op::rename},
                                                       {"sync folder", Op::syncFolder},
                                                       {"reopen", Op::reopen}};

} // namespace

class TstBoxFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Box::setFaultInjector({}); }

    void eachOperationFails_data()
    {
        QTest::addColumn<Box::FileOperation>("operation");
        QTest::addColumn<int>("error");
        const std::pair<const char *, Op> changeSteps[] = {
            {"append", Op::append}, {"cut back", Op::cutBack}, {"clear", Op::clear}, {"sync", Op::sync}};
        std::vector<std::pair<const char *, Op>> operations(std::begin(changeSteps), std::end(changeSteps));
        operations.insert(operations.end(), std::begin(CompactionSteps), std::end(CompactionSteps));
        for (const auto &[name, operation] : operations)
            for (const auto &[errorName, error] : {std::pair{"ENOSPC", ENOSPC}, std::pair{"EIO", EIO}})
                QTest::addRow("%s, %s", name, errorName) << operation << error;
    }
    void eachOperationFails()
    {
        QFETCH(Box::FileOperation, operation);
        QFETCH(int, error);
        QTemporaryDir dir;
        auto box = std::move(Box::open(dir.path(), QStringLiteral("deviceNames"))).value();
        const QString key = QStringLiteral("macos-out-1");
        QVERIFY(wait(box->put(key, QStringLiteral("acknowledged"))));
        QVERIFY(wait(box->put(QStringLiteral("other"), true)));
        const bool compacting = operation >= Op::openCompaction;
        if (compacting)
            for (int i = 0; i < 60; ++i) // the next put of `key` sets off a compaction
                QVERIFY(wait(box->put(key, QStringLiteral("acknowledged"))));

        // Fail the operation once (the cut back together with the append it follows).
        QSet<Op> armed{operation};
        if (operation == Op::cutBack)
            armed.insert(Op::append);
        Box::setFaultInjector([&armed, error](Op op) { return armed.remove(op) ? error : 0; });

        QString expected = QStringLiteral("acknowledged");
        if (operation == Op::clear) {
            const Result<int> r = wait(box->clear());
            QVERIFY(!r);
            QCOMPARE(box->count(), 2); // memory as it was
        } else {
            const Result<> r = wait(box->put(key, QStringLiteral("new")));
            if (compacting) {
                // Its own frame was synced before the compaction: the change is saved.
                QVERIFY2(r, qPrintable(r ? QString() : r.error()));
                expected = QStringLiteral("new");
            } else {
                QVERIFY(!r);
                QVERIFY2(r.error().contains(QString::fromLocal8Bit(std::strerror(error))), qPrintable(r.error()));
            }
            QVERIFY(box->value(key) == BoxValue(expected));
        }
        QVERIFY(armed.isEmpty());

        // The fault is gone: the next put succeeds, and a reopen shows
        // exactly what was acknowledged.
        Box::setFaultInjector({});
        QVERIFY(wait(box->put(QStringLiteral("after"), 1.0)));
        box.reset();
        auto reopened = Box::open(dir.path(), QStringLiteral("deviceNames"));
        QVERIFY(reopened);
        QVERIFY(reopened.value()->value(key) == BoxValue(expected));
        QVERIFY(reopened.value()->value(QStringLiteral("other")) == BoxValue(true));
        QVERIFY(reopened.value()->value(QStringLiteral("after")) == BoxValue(1.0));
        QCOMPARE(reopened.value()->count(), 3);
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/devicenames.dolmc")));
    }

    // A compaction runs after the change that set it off was synced: however
    // it fails, that change is saved and reported so, the failure is told
    // once, and the box is not compacted again in this run.
    void aFailedCompactionStillSavesTheChange_data()
    {
        QTest::addColumn<Box::FileOperation>("operation");
        for (const auto &[name, operation] : CompactionSteps)
            QTest::newRow(name) << operation;
    }
    void aFailedCompactionStillSavesTheChange()
    {
        QFETCH(Box::FileOperation, operation);
        QTemporaryDir dir;
        auto box = std::move(Box::open(dir.path(), QStringLiteral("deviceNames"))).value();
        const QString key = QStringLiteral("linux-out-1");
        for (int i = 1; i <= 61; ++i)
            QVERIFY(wait(box->put(key, double(i))));
        QSignalSpy failed(box.get(), &Box::compactionFailed);
        int compactions = 0;
        bool armed = true;
        Box::setFaultInjector([&](Op op) {
            if (op == Op::openCompaction)
                ++compactions;
            return op == operation && std::exchange(armed, false) ? ENOSPC : 0;
        });

        const Result<> put = wait(box->put(key, 62.0)); // sets off the compaction
        QVERIFY2(put, qPrintable(put ? QString() : put.error()));
        QVERIFY(!armed);
        QCOMPARE(compactions, 1);
        QVERIFY(readAll(box->filePath()).endsWith(BoxCodec::encodePut(key, 62.0).value()));
        QCOMPARE(failed.count(), 1);
        const QString told = failed.at(0).at(0).toString();
        QVERIFY2(told.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(told));

        // However much is superseded from now on, nothing more is compacted.
        for (int i = 63; i <= 200; ++i)
            QVERIFY(wait(box->put(key, double(i))));
        QCOMPARE(compactions, 1);
        QCOMPARE(failed.count(), 1);
        Box::setFaultInjector({});
        box.reset();
        auto reopened = Box::open(dir.path(), QStringLiteral("deviceNames"));
        QVERIFY(reopened);
        QVERIFY(reopened.value()->value(key) == BoxValue(200.0));
        QCOMPARE(reopened.value()->count(), 1);
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/devicenames.dolmc")));
    }
};

QTEST_GUILESS_MAIN(TstBoxFaults)
#include "tst_BoxFaults.moc"
