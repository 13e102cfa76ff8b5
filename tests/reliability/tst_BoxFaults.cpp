// Each file operation of the box store fails in turn (ENOSPC, EIO): the
// change is rolled back as the format's rules say, the operation reports the
// error, the file reopens with exactly the acknowledged changes, and the next
// put succeeds once the fault is gone.
#include "core/storage/Box.h"

#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <cerrno>

using Op = Box::FileOperation;
Q_DECLARE_METATYPE(Box::FileOperation)

namespace {

template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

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
        const std::pair<const char *, Op> operations[] = {{"append", Op::append},
                                                          {"cut back", Op::cutBack},
                                                          {"clear", Op::clear},
                                                          {"sync", Op::sync},
                                                          {"open compaction file", Op::openCompaction},
                                                          {"write compaction file", Op::writeCompaction},
                                                          {"sync compaction file", Op::syncCompaction},
                                                          {"rename", Op::rename},
                                                          {"reopen", Op::reopen}};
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
            QVERIFY(!r);
            QVERIFY2(r.error().contains(QString::fromLocal8Bit(std::strerror(error))) || compacting,
                     qPrintable(r.error()));
            if (compacting)
                expected = QStringLiteral("new"); // its own frame was written before the compaction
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
};

QTEST_GUILESS_MAIN(TstBoxFaults)
#include "tst_BoxFaults.moc"
