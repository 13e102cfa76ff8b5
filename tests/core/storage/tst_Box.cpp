/*
 * Drives a key-value store that keeps its state as a log of checksummed frames in one file, and
 * compares what memory shows with the exact bytes on disk. Every test function or data row starts
 * in a fresh temporary folder; a typical one opens a box there, starts changes as coroutine tasks
 * and waits for them while an event loop runs. A put or removal shows in memory when it is issued
 * and is appended to the file later, so several tests look between those two moments. Closing and
 * reopening the box then shows what really reached the disk. Write failures come from a file size
 * limit, and the lock tests use a second process, in one case this same program in a child mode.
 */
#include "core/storage/Box.h"
#include "core/storage/BoxCodec.h"
#include "core/storage/BoxScan.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTranslator>

#include <qcoro/qcorotask.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>

namespace {

const QString Key = QStringLiteral("key");

// Expected bytes come from the same codec the box writes with, so they show which frames were
// written and in what order, not that the format is right. The hex literal in the first test pins
// the format itself. The value is taken without a check, so pass only keys and values that can be
// encoded.
QByteArray frameOf(const QString &key, const BoxValue &value)
{
    return BoxCodec::encodePut(key, value).value();
}

// Runs a nested event loop until the task is done, so other queued changes can move on during the
// call too. The task is consumed: a named one has to be passed with std::move and can't be waited
// for twice.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The permission bits of `path`, in octal.
QString modeOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    // The mask drops the file type bits that stat reports in the same field. Octal text has no
    // leading zero, so a mode of 0700 reads "700".
    return QString::number(st.st_mode & 07777, 8);
}

// This process's umask, while it lives.
class Umask
{
public:
    // The umask belongs to the whole process and can only be read by setting it, which is why the
    // old value is caught here and put back by the destructor, even when a failing check leaves
    // the test early.
    explicit Umask(mode_t mask)
        : _saved(::umask(mask))
    {}
    ~Umask() { ::umask(_saved); }
    Q_DISABLE_COPY_MOVE(Umask)

private:
    mode_t _saved;
};

// Child-process mode: hold the lock of the box "settings" in `dir` until
// standard input closes.
int holdLock(const char *dir)
{
    // Runs without a QCoreApplication, as main branches off before making one. The box lives until
    // the function returns, and its lock with it.
    auto box = Box::open(QString::fromLocal8Bit(dir), QStringLiteral("settings"));
    if (!box)
        return 3;
    // The parent takes this line as proof that the lock is held, so it is printed only after a
    // successful open. Standard output is a pipe here and therefore buffered: without the flush
    // the line would stay in this process and the parent would time out.
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    char c;
    // Blocks until the parent closes its end, when read returns 0; an error ends the loop too.
    // Bytes that do arrive are ignored.
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

} // namespace

// Boxes are locals of the test functions, so they are closed before cleanup() removes the folder
// below them. The QtTest macros return from the function on failure, so state that outlasts a
// test, such as the umask or the file size limit, is held in objects that restore it on the way
// out.
class TstBox : public QObject
{
    Q_OBJECT

    QTemporaryDir *_dir = nullptr;
    QString dir() const { return _dir->path(); }
    QString boxFile() const { return dir() + QStringLiteral("/settings.dolm"); }

    // For tests where opening must work: a failure ends the whole run, so tests that expect a
    // refusal call Box::open themselves. The name is given with a capital S while the files are
    // looked for as "settings.*", so tests using this helper also depend on the box lowering the
    // name.
    std::unique_ptr<Box> open()
    {
        auto box = Box::open(dir(), QStringLiteral("Settings"));
        if (!box)
            qFatal("open failed: %s", qPrintable(box.error()));
        // The pointer can't be copied, so the result has to be turned into an rvalue to give it
        // up.
        return std::move(box).value();
    }

private slots:
    // A write past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, and the rollback tests can watch the
    // box handle it.
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }
    // QtTest calls this before every test function and again for every data row, so no row sees
    // files another one left.
    void init() { _dir = new QTemporaryDir; }
    void cleanup() { delete _dir; }

    void writesExactFramesAndReadsThemBack()
    {
        {
            // This box is destroyed at the end of the inner scope, so the values checked below
            // were read from the file and not from memory.
            auto box = open();
            QVERIFY(wait(box->put(QStringLiteral("autoUpdate"), true)));
            QVERIFY(wait(box->put(QStringLiteral("uiScale"), 1.25)));
            QVERIFY(wait(box->put(QStringLiteral("themeFamily"), QStringLiteral("nord"))));
        }
        // Written out as a literal, so a codec change that still reads back its own output but
        // alters the stored bytes fails here. The whole file is compared: nothing stands before,
        // between or after the three frames.
        QCOMPARE(readAll(boxFile()).toHex(),
                 QByteArray("16000000010a6175746f5570646174650301ac7e9c90"
                            "1a000000010775695363616c6502000000000000f43f70709a16"
                            "1e000000010b7468656d6546616d696c7904040000006e6f7264daaa9aa7"));
        // No box is open at this point, so the lock file is shown to stay behind when a box
        // closes.
        QVERIFY(QFileInfo::exists(dir() + QStringLiteral("/settings.lock")));
        auto box = open();
        QCOMPARE(box->count(), 3);
        QVERIFY(box->value(QStringLiteral("autoUpdate")) == BoxValue(true));
        QVERIFY(box->value(QStringLiteral("uiScale")) == BoxValue(1.25));
        QVERIFY(box->value(QStringLiteral("themeFamily")) == BoxValue(QStringLiteral("nord")));
        QVERIFY(box->value(QStringLiteral("absent"), 7) == BoxValue(7));
    }

    // Changes show at once, reach the file later, and in call order.
    void changesShowBeforeTheyAreWritten()
    {
        auto box = open();
        // None of these four tasks is waited for yet, which keeps all of the writes pending while
        // the next checks look at memory and the file.
        auto a = box->put(QStringLiteral("a"), 1.0);
        auto b = box->put(QStringLiteral("b"), 2.0);
        auto c = box->put(QStringLiteral("a"), 3.0);
        auto d = box->remove(QStringLiteral("b"));
        QVERIFY(box->value(QStringLiteral("a")) == BoxValue(3.0));
        QVERIFY(!box->contains(QStringLiteral("b")));
        QCOMPARE(readAll(boxFile()).size(), 0);
        QVERIFY(wait(std::move(a)) && wait(std::move(b)) && wait(std::move(c)) && wait(std::move(d)));
        // The log keeps replaced frames and records a removal as a frame of its own; nothing is
        // merged on the way to the file.
        QCOMPARE(readAll(boxFile()), frameOf(QStringLiteral("a"), 1.0) + frameOf(QStringLiteral("b"), 2.0) +
                                         frameOf(QStringLiteral("a"), 3.0) +
                                         BoxCodec::encodeDelete(QStringLiteral("b")).value());
        // The second put of "a" outdates the first, and the removal outdates the put of "b": 2.
        // The deletion frame itself isn't counted.
        QCOMPARE(box->supersededCount(), 2);
    }

    // The waiter of the last write may end the box's life there (a
    // command's store goes once its one change is done).
    void aWaiterMayEndTheBox()
    {
        std::unique_ptr<Box> box = open();
        bool ended = false;
        // The box is destroyed from inside a coroutine that its own write resumed, so the box must
        // not touch its members after waking the last waiter. The outcome is read from the local
        // result, which outlives the box.
        auto writeThenEnd = [](std::unique_ptr<Box> &b, bool &end) -> QCoro::Task<> {
            const Result<> put = co_await b->put(Key, 1.0);
            b.reset();
            end = put.ok();
        };
        auto task = writeThenEnd(box, ended);
        // Spins the event loop until the coroutine has run to its end, as nothing here waits on
        // the task directly.
        QTRY_VERIFY(ended);
        QVERIFY(!box);
        QVERIFY(open()->value(Key) == BoxValue(1.0));
    }

    // A damaged frame and everything after it are cut off at open.
    void cutsOffADamagedTail_data()
    {
        QTest::addColumn<int>("damage"); // 0: last byte missing, 1: a byte flipped in frame 2 of 3
        QTest::addColumn<QStringList>("survivors");
        QTest::newRow("last byte missing") << 0 << QStringList{QStringLiteral("one"), QStringLiteral("two")};
        QTest::newRow("byte flipped in frame 2") << 1 << QStringList{QStringLiteral("one")};
    }
    void cutsOffADamagedTail()
    {
        QFETCH(int, damage);
        QFETCH(QStringList, survivors);
        const QByteArray one = frameOf(QStringLiteral("one"), 1.0), three = frameOf(QStringLiteral("three"), 3.0);
        // All three frames are built alike, and flipping one bit inside the second leaves its
        // length as it was, so only its content no longer matches its checksum.
        QByteArray two = frameOf(QStringLiteral("two"), 2.0);
        if (damage == 1)
            two[9] = char(two[9] ^ 0x01);
        writeFile(boxFile(), one + two + (damage == 0 ? three.chopped(1) : three));
        OutputCapture out(stderr);
        auto box = open();
        QVERIFY(out.text().contains("Recovering corrupted box.\n"));
        // keys() returns its keys sorted, so the survivors in the data table have to be listed in
        // sorted order as well.
        QList<BoxKey> keys;
        for (const QString &k : survivors)
            keys << k;
        QCOMPARE(box->keys(), keys);
        // With frame 2 flipped, frame 3 is intact and still goes: the file is cut at the start of
        // the first bad frame, and nothing behind it is looked for.
        QCOMPARE(readAll(boxFile()), damage == 0 ? one + two : one);
        // Appends go on from the cut.
        QVERIFY(wait(box->put(QStringLiteral("three"), 3.0)));
        // The second open must be silent, which shows that the first one cut the file itself and
        // didn't merely skip the tail in memory. The count is the survivors plus the put above: 3
        // or 2.
        box.reset();
        OutputCapture again(stderr);
        QCOMPARE(open()->count(), survivors.size() + 1);
        QVERIFY(!again.text().contains("Recovering"));
    }

    // A box of a megabyte and more: damage anywhere gives what a small box's
    // reading gives.
    void readsALargeBoxAsASmallOne_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("goodFrames"); // of 50,000; -1: refused
        QTest::newRow("none") << QString() << 50000;
        QTest::newRow("a byte flipped in frame 25000") << QStringLiteral("flip") << 25000;
        QTest::newRow("a length field too long in frame 25000") << QStringLiteral("length") << 25000;
        QTest::newRow("last byte missing") << QStringLiteral("chop") << 49999;
        QTest::newRow("frame 25000 undecodable, its checksum right") << QStringLiteral("undecodable") << -1;
    }
    void readsALargeBoxAsASmallOne()
    {
        QFETCH(QString, damage);
        QFETCH(int, goodFrames);
        QByteArray bytes;
        // Start offsets of frame 25000 and of the final frame. They are where the intact part has
        // to end when the damage is in the middle or in the last byte.
        qint64 damagedAt = 0, lastAt = 0;
        for (int i = 0; i < 50000; ++i) {
            if (i == 25000)
                damagedAt = bytes.size();
            lastAt = bytes.size();
            // Keys repeat after 30,000 frames, so "key 0" to "key 19999" occur twice, the second
            // time in frames 30000 to 49999.
            QByteArray frame = frameOf(QStringLiteral("key %1").arg(i % 30000), double(i));
            if (i == 25000 && damage == QLatin1String("flip"))
                frame[9] = char(frame[9] ^ 0x01);
            // Byte 1 belongs to the length field, whose lowest byte comes first, so this adds
            // thousands of bytes to it. The claimed end still lies inside the buffer, among later
            // frames, so a test for running past the end wouldn't notice it.
            if (i == 25000 && damage == QLatin1String("length"))
                frame[1] = char(0x7f);
            if (i == 25000 && damage == QLatin1String("undecodable"))
                frame = handFrame(textKey("k") + "\x0d");
            bytes += frame;
        }
        if (damage == QLatin1String("chop"))
            bytes.chop(1);
        QVERIFY(bytes.size() > 1024 * 1024);
        // Scans the bytes in memory, with no box or file involved.
        const Result<BoxScan> scan = BoxScan::scan(bytes);
        if (goodFrames < 0) {
            // A frame that can't be decoded although its checksum holds isn't handled like a
            // damaged tail: the scan is refused as a whole and names the frame's offset, instead
            // of returning the 25,000 good frames before it.
            QVERIFY(!scan);
            QVERIFY2(scan.error().contains(QStringLiteral("byte %1").arg(damagedAt)), qPrintable(scan.error()));
            return;
        }
        // The message is worded so that error() is asked for only when there is one.
        QVERIFY2(scan, qPrintable(scan ? QString() : scan.error()));
        QCOMPARE(scan.value().goodFrames, goodFrames);
        QCOMPARE(scan.value().badFrame.has_value(), !damage.isEmpty());
        QCOMPARE(scan.value().intactLength, damage.isEmpty()                  ? qint64(bytes.size())
                                            : damage == QLatin1String("chop") ? lastAt
                                                                              : damagedAt);
        // Keys come again after 30,000 frames: those frames replace entries.
        QCOMPARE(scan.value().entries.size(), qsizetype(std::min(goodFrames, 30000)));
        // Undamaged, 50,000 frames leave 30,000 entries and 20,000 superseded frames. With the
        // last byte missing it is 49,999 good frames and 19,999 superseded; cut at frame 25000, no
        // key has come twice yet and the number is 0.
        QCOMPARE(scan.value().superseded, std::max(0, goodFrames - 30000));
    }

    // Refusing must not cost data: unlike a damaged tail, such a frame leaves the file as it is.
    // The good frame in front is 22 bytes long, so the error has to name byte 22.
    void refusesAFrameItCannotDecode()
    {
        const QByteArray bytes = frameOf(QStringLiteral("one"), 1.0) + handFrame(textKey("k") + "\x0d");
        writeFile(boxFile(), bytes);
        for (int attempt = 0; attempt < 2; ++attempt) { // the lock is released again each time
            auto box = Box::open(dir(), QStringLiteral("settings"));
            QVERIFY(!box);
            QVERIFY2(box.error().contains(QStringLiteral("byte 22")), qPrintable(box.error()));
        }
        QCOMPARE(readAll(boxFile()), bytes);
    }

    // Compaction starts once more than 60 frames are superseded. The first put of a key replaces
    // nothing, so 61 puts give 60 and leave the log alone, while the 62nd gives 61 and sets it
    // off.
    void compactsAfterThe62ndPutOfOneKey()
    {
        auto box = open();
        // Frames of one key have the same size for any double, so file sizes can be given as
        // multiples of it.
        const qsizetype frame = frameOf(Key, 0.0).size();
        for (int i = 1; i <= 61; ++i)
            QVERIFY(wait(box->put(Key, double(i))));
        QCOMPARE(box->supersededCount(), 60);
        QCOMPARE(readAll(boxFile()).size(), 61 * frame);
        QVERIFY(wait(box->put(Key, 62.0)));
        // The put that crosses the limit completes only after the compaction has run, so the file
        // can be compared without a further wait.
        QCOMPARE(readAll(boxFile()), frameOf(Key, 62.0));
        QCOMPARE(box->supersededCount(), 0);
        QCOMPARE(box->writeOffset(), frame);
        QVERIFY(!QFileInfo::exists(dir() + QStringLiteral("/settings.dolmc")));
        // Appends go on after the compacted frame.
        QVERIFY(wait(box->put(QStringLiteral("other"), true)));
        box.reset();
        box = open();
        QVERIFY(box->value(Key) == BoxValue(62.0));
        QVERIFY(box->value(QStringLiteral("other")) == BoxValue(true));
    }

    // Compaction copies each live frame byte for byte, in file order.
    void compactsWhenReplacementsOutnumberFifteenPercent()
    {
        auto box = open();
        // Numbers are padded to two digits, which keeps these keys, and so their frames, equally
        // long.
        auto key = [](int i) { return QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')); };
        // One frame with bytes between its value and its checksum: a copy keeps them.
        const QByteArray padded = handFrame(textKey("k00") + QByteArray("\x03\x01", 2) + "pad");
        writeFile(boxFile(), padded);
        // The old box has to go first: in "box = open()" alone the right side would run while the
        // old box still held the lock.
        box.reset();
        box = open();
        for (int i = 1; i < 61; ++i)
            QVERIFY(wait(box->put(key(i), 0.0)));
        const qsizetype frame = frameOf(key(0), 0.0).size();
        QByteArray expected;
        // Replacing backwards makes file order the reverse of key order, so a compaction that
        // wrote its entries sorted by key would fail the comparison below.
        for (int i = 60; i >= 1; --i) { // replaced from the last key back
            QVERIFY(wait(box->put(key(i), 1.0)));
            expected += frameOf(key(i), 1.0);
        }
        QCOMPARE(box->supersededCount(), 60);
        // The padded frame, 60 first puts and 60 replacements: 60 superseded among 61 keys, just
        // short of a compaction. The put of "k00" below makes it 61.
        QCOMPARE(readAll(boxFile()).size(), padded.size() + 120 * frame);
        QVERIFY(wait(box->put(key(0), false)));
        QCOMPARE(readAll(boxFile()), expected + frameOf(key(0), false));
        box.reset();
        box = open();
        QCOMPARE(box->count(), 61);
        QCOMPARE(box->supersededCount(), 0);
        QVERIFY(box->value(key(30)) == BoxValue(1.0));

        // And the padded frame survives a compaction untouched.
        box.reset();
        writeFile(boxFile(), padded);
        box = open();
        for (int i = 0; i < 61; ++i)
            QVERIFY(wait(box->put(QStringLiteral("x"), double(i))));
        // The loop above left 60 superseded frames of "x", so this 62nd put sets off the
        // compaction.
        QVERIFY(wait(box->put(QStringLiteral("x"), 61.0)));
        QCOMPARE(readAll(boxFile()), padded + frameOf(QStringLiteral("x"), 61.0));
    }

    // A compaction that fails is told, but the put that set it off (whose own
    // frame is synced) succeeds; it stays pending for the run, and leaves the
    // box usable.
    void aFailedCompactionLeavesTheBoxUsable()
    {
        auto box = open();
        // Made after the box is open, because opening deals with a settings.dolmc it finds. A
        // folder of that name makes creating the compaction file fail without any change to
        // permissions, so it works for root too.
        QDir(dir()).mkpath(QStringLiteral("settings.dolmc")); // can't be created as a file
        for (int i = 1; i <= 61; ++i)
            QVERIFY(wait(box->put(Key, double(i))));
        // Has to exist before the put below, as the signal comes while that put is waited for.
        QSignalSpy failed(box.get(), &Box::compactionFailed);
        const Result<> r = wait(box->put(Key, 62.0));
        QVERIFY2(r, qPrintable(r ? QString() : r.error()));
        QCOMPARE(failed.count(), 1);
        QVERIFY2(failed.at(0).at(0).toString().contains(QStringLiteral("settings.dolmc")),
                 qPrintable(failed.at(0).at(0).toString()));
        QVERIFY(box->compactionPending());
        QVERIFY(box->value(Key) == BoxValue(62.0));
        QVERIFY(wait(box->put(QStringLiteral("after"), true)));
        for (int i = 0; i < 70; ++i)
            QVERIFY(wait(box->put(Key, 100.0 + i))); // no further compaction is tried
        QVERIFY(box->compactionPending());
        // 61 + 1 + 70 puts of the key make 132 frames, all still in the file because nothing was
        // compacted. The last of them stored 100 + 69 = 169.
        QCOMPARE(readAll(boxFile()).size(),
                 132 * frameOf(Key, 0.0).size() + frameOf(QStringLiteral("after"), true).size());
        box.reset();
        // The folder is taken away before the reopen, so that open doesn't meet it in place of a
        // compaction file.
        QDir(dir()).rmdir(QStringLiteral("settings.dolmc"));
        box = open();
        QVERIFY(box->value(Key) == BoxValue(169.0));
        QVERIFY(box->value(QStringLiteral("after")) == BoxValue(true));
    }

    void fallsBackToTheCompactionFile_data()
    {
        QTest::addColumn<bool>("boxFileToo");
        QTest::newRow("only the compaction file") << false;
        QTest::newRow("both files") << true;
    }
    // A compaction file counts only when the box file is gone, and then it takes its place. With
    // both present the box file wins. Either way no compaction file is left after the open.
    void fallsBackToTheCompactionFile()
    {
        QFETCH(bool, boxFileToo);
        const QByteArray compacted = frameOf(Key, QStringLiteral("compacted"));
        const QByteArray original = frameOf(Key, QStringLiteral("original"));
        writeFile(dir() + QStringLiteral("/settings.dolmc"), compacted);
        if (boxFileToo)
            writeFile(boxFile(), original);
        OutputCapture out(stderr);
        auto box = open();
        QCOMPARE(out.text().contains("Restoring compacted file."), !boxFileToo);
        QVERIFY(!QFileInfo::exists(dir() + QStringLiteral("/settings.dolmc")));
        QVERIFY(box->value(Key) == BoxValue(boxFileToo ? QStringLiteral("original") : QStringLiteral("compacted")));
        QCOMPARE(readAll(boxFile()), boxFileToo ? original : compacted);
    }

    // A stored null is an entry: contains() finds it, and value() returns the null and not the
    // caller's default of 5. The 2 superseded frames are the first "a" and the "b" that was
    // deleted.
    void nullIsNotDeletion()
    {
        writeFile(boxFile(), frameOf(QStringLiteral("a"), 1.0) + frameOf(QStringLiteral("b"), 1.0) +
                                 frameOf(QStringLiteral("a"), BoxValue()) +
                                 BoxCodec::encodeDelete(QStringLiteral("b")).value() +
                                 BoxCodec::encodeDelete(QStringLiteral("never")).value());
        auto box = open();
        QVERIFY(box->contains(QStringLiteral("a")));
        QVERIFY(box->value(QStringLiteral("a"), 5).isNull());
        QVERIFY(!box->contains(QStringLiteral("b")));
        QCOMPARE(box->supersededCount(), 2); // the deletion of an absent key counts nothing
    }

    // The puts aren't waited for, as keys() reads memory. A number key sorts before text keys, and
    // "B" comes before "a" because code units are compared, not letters.
    void listsKeysInCodeUnitOrder()
    {
        auto box = open();
        for (const char *k : {"b", "B", "a"})
            (void)box->put(QString::fromLatin1(k), true);
        (void)box->put(BoxKey(3u), true);
        QCOMPARE(box->keys(),
                 (QList<BoxKey>{BoxKey(3u), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Removing a missing key succeeds without adding a frame, so repeated removals don't make the
    // file grow.
    void deletingAnAbsentKeyWritesNothing()
    {
        auto box = open();
        QVERIFY(wait(box->put(QStringLiteral("a"), 1.0)));
        const QByteArray before = readAll(boxFile());
        QVERIFY(wait(box->remove(QStringLiteral("nothing"))));
        QCOMPARE(readAll(boxFile()), before);
    }

    // Unlike put and remove, clear() leaves memory alone until the file has been cut, so a clear
    // that fails has nothing to bring back. Its result is the number of entries removed, and the
    // emptied file stays in place.
    void clearEmptiesTheFileFirst()
    {
        auto box = open();
        QVERIFY(wait(box->put(QStringLiteral("a"), 1.0)));
        QVERIFY(wait(box->put(QStringLiteral("b"), 2.0)));
        auto cleared = box->clear();
        QCOMPARE(box->count(), 2); // memory changes only once the file is cut
        const Result<int> removed = wait(std::move(cleared));
        QVERIFY(removed);
        QCOMPARE(removed.value(), 2);
        QCOMPARE(box->count(), 0);
        QVERIFY(QFileInfo::exists(boxFile()));
        QCOMPARE(QFileInfo(boxFile()).size(), 0);
        box.reset();
        QCOMPARE(open()->count(), 0);
    }

    // The clear takes away only what was there when it was issued. "a" comes back with its new
    // value, "c" is added, and "b", which nothing followed, is gone. The reopen checks that the
    // file agrees with memory.
    void aPutIssuedDuringAPendingClearSurvivesIt()
    {
        auto box = open();
        QVERIFY(wait(box->put(QStringLiteral("a"), 1.0)));
        QVERIFY(wait(box->put(QStringLiteral("b"), 1.0)));
        auto cleared = box->clear();
        auto put = box->put(QStringLiteral("a"), 2.0);
        auto added = box->put(QStringLiteral("c"), 3.0);
        QVERIFY(wait(std::move(cleared)));
        QVERIFY(wait(std::move(put)) && wait(std::move(added)));
        QCOMPARE(box->keys(), (QList<BoxKey>{QStringLiteral("a"), QStringLiteral("c")}));
        QVERIFY(box->value(QStringLiteral("a")) == BoxValue(2.0));
        box.reset();
        box = open();
        QCOMPARE(box->keys(), (QList<BoxKey>{QStringLiteral("a"), QStringLiteral("c")}));
        QVERIFY(box->value(QStringLiteral("a")) == BoxValue(2.0));
    }

    // A change issued behind a pending clear that fails brings back the one
    // written after the clear, not what the clear removed, nor nothing.
    void aFailedChangeAfterAClearBringsBackWhatFollowedIt()
    {
        auto box = open();
        QVERIFY(wait(box->put(Key, QStringLiteral("cleared"))));
        QByteArray written;
        {
            // 100 bytes hold either of the short frames but not the text of 1000 characters, so of
            // the three changes just the last one fails.
            FileSizeLimit limit(100);
            auto cleared = box->clear();
            auto kept = box->put(Key, QStringLiteral("kept"));
            auto failed = box->put(Key, QString(1000, QLatin1Char('x')));
            QVERIFY(wait(std::move(cleared)));
            QVERIFY(wait(std::move(kept)));
            QVERIFY(!wait(std::move(failed)));
            written = readAll(boxFile());
        }
        QCOMPARE(written, frameOf(Key, QStringLiteral("kept")));
        QVERIFY(box->value(Key) == BoxValue(QStringLiteral("kept")));
        box.reset();
        QVERIFY(open()->value(Key) == BoxValue(QStringLiteral("kept")));
    }

    // A real short write: memory goes back, the file keeps no partial frame,
    // and once the fault is gone the next put succeeds.
    void aFailedAppendRollsBack()
    {
        auto box = open();
        QVERIFY(wait(box->put(Key, QStringLiteral("kept"))));
        QVERIFY(wait(box->put(QStringLiteral("other"), true)));
        const QByteArray acknowledged = readAll(boxFile());
        {
            // 100 bytes of room let the write of a long frame start and then stop part way, so
            // there really is a partial frame to cut off. The small deletion frame queued behind
            // still fits.
            FileSizeLimit limit(quint64(acknowledged.size()) + 100);
            auto failed = box->put(Key, QString(1000, QLatin1Char('x')));
            auto added = box->put(QStringLiteral("new"), QString(1000, QLatin1Char('y')));
            auto deleted = box->remove(QStringLiteral("other"));
            // Not yet written, the new value shows already; this is what the failure below has to
            // take back.
            QVERIFY(box->value(Key) == BoxValue(QString(1000, QLatin1Char('x'))));
            const Result<> r = wait(std::move(failed));
            QVERIFY(!r);
            QVERIFY2(r.error().contains(QStringLiteral("settings.dolm")), qPrintable(r.error()));
            QVERIFY(!wait(std::move(added)));
            QVERIFY(wait(std::move(deleted))); // small enough to fit
        }
        QVERIFY(box->value(Key) == BoxValue(QStringLiteral("kept")));
        QVERIFY(!box->contains(QStringLiteral("new")));
        QVERIFY(!box->contains(QStringLiteral("other")));
        // The deletion frame directly follows the acknowledged bytes, so the pieces of both failed
        // frames were cut before it was appended.
        QCOMPARE(readAll(boxFile()), acknowledged + BoxCodec::encodeDelete(QStringLiteral("other")).value());
        QVERIFY(wait(box->put(QStringLiteral("after"), 1.0)));
        box.reset();
        box = open();
        QCOMPARE(box->keys(), (QList<BoxKey>{QStringLiteral("after"), Key}));
        QVERIFY(box->value(Key) == BoxValue(QStringLiteral("kept")));
    }

    void aFailedDeletionRollsBack()
    {
        auto box = open();
        QVERIFY(wait(box->put(Key, QStringLiteral("kept"))));
        const QByteArray acknowledged = readAll(boxFile());
        {
            // With no room at all the write fails before its first byte, the counterpart to the
            // short write in the test above.
            FileSizeLimit limit(quint64(acknowledged.size())); // not one more byte
            auto removed = box->remove(Key);
            QVERIFY(!box->contains(Key));
            QVERIFY(!wait(std::move(removed)));
        }
        QVERIFY(box->value(Key) == BoxValue(QStringLiteral("kept")));
        QCOMPARE(readAll(boxFile()), acknowledged);
        QVERIFY(wait(box->remove(Key)));
        QVERIFY(!box->contains(Key));
    }

    // When a later change of the same key is still pending, memory keeps it;
    // if that one fails too, the state from before both comes back.
    void aFailedAppendLeavesALaterChangeInPlace_data()
    {
        QTest::addColumn<bool>("laterFits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("later change written") << true << QStringLiteral("later");
        QTest::newRow("later change fails too") << false << QStringLiteral("kept");
    }
    // The rollback of the first put must see that a newer change owns the key. If the newer one
    // fails as well, going back to its direct predecessor would show the first put's text, which
    // never reached the file; the last written value, "kept", is expected instead.
    void aFailedAppendLeavesALaterChangeInPlace()
    {
        QFETCH(bool, laterFits);
        QFETCH(QString, expected);
        auto box = open();
        QVERIFY(wait(box->put(Key, QStringLiteral("kept"))));
        {
            FileSizeLimit limit(quint64(readAll(boxFile()).size()) + 100);
            auto first = box->put(Key, QString(1000, QLatin1Char('x')));
            auto later = box->put(Key, laterFits ? QStringLiteral("later") : QString(1000, QLatin1Char('z')));
            QVERIFY(!wait(std::move(first)));
            QCOMPARE(bool(wait(std::move(later))), laterFits);
        }
        QVERIFY(box->value(Key) == BoxValue(expected));
        box.reset();
        QVERIFY(open()->value(Key) == BoxValue(expected));
    }

    // A compaction that runs while a put of a key is pending keeps the frame
    // that a rollback of that put restores.
    void aRollbackAfterACompactionFindsItsValueOnDisk()
    {
        auto box = open();
        QVERIFY(wait(box->put(Key, QStringLiteral("v0"))));
        const QString other = QStringLiteral("other");
        // 61 puts leave 60 superseded frames, so the next put of this key is the one that sets off
        // a compaction.
        for (int i = 0; i <= 60; ++i)
            QVERIFY(wait(box->put(other, double(i))));
        QCOMPARE(box->supersededCount(), 60);
        {
            // Enough for the log and for its compacted copy, but not for the text of 10,000
            // characters.
            FileSizeLimit limit(4096);
            // The put of Key is issued when a change queued behind the
            // trigger completes: after the compaction was queued, before it runs.
            bool pendingWhenIssued = false;
            // The coroutine uses its captures through the lambda object, so the lambda needs a
            // name and has to live until the task is done.
            auto putAfter = [&box, &pendingWhenIssued]() -> QCoro::Task<Result<>> {
                const Result<> third = co_await box->put(QStringLiteral("third"), true);
                if (!third)
                    co_return third;
                pendingWhenIssued = box->compactionPending();
                co_return co_await box->put(Key, QString(10000, QLatin1Char('x')));
            };
            // Order matters: the trigger is queued first and the coroutine's put of "third" right
            // behind it. When that put completes, the compaction is pending but hasn't run, and
            // the put of Key issued then is still unwritten while the log is copied.
            auto trigger = box->put(other, 61.0);
            auto failing = putAfter();
            QVERIFY(wait(std::move(trigger)));
            QVERIFY(!wait(std::move(failing)));
            QVERIFY(pendingWhenIssued);
        }
        QVERIFY(!box->compactionPending());
        QVERIFY(box->value(Key) == BoxValue(QStringLiteral("v0")));
        // The restored entry's frame offset is right: a second compaction copies it.
        for (int i = 0; i < 61; ++i)
            QVERIFY(wait(box->put(other, 100.0 + i)));
        QCOMPARE(readAll(boxFile()),
                 frameOf(Key, QStringLiteral("v0")) + frameOf(QStringLiteral("third"), true) + frameOf(other, 160.0));
        box.reset();
        box = open();
        QVERIFY(box->value(Key) == BoxValue(QStringLiteral("v0")));
        QVERIFY(box->value(other) == BoxValue(160.0));
    }

    // A second, real process holding the lock: the open fails and touches nothing.
    void anotherProcessHoldingTheLockKeepsUsOut()
    {
        const QByteArray bytes = frameOf(Key, 1.0);
        writeFile(boxFile(), bytes);
        QProcess holder;
        // Starts this same program again; main sends the flag to holdLock().
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-lock"), dir()});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine(), QByteArray("locked\n"));
        const QString compacting = dir() + QStringLiteral("/settings.dolmc");
        // Written after the child has opened the box, since that open would have removed it. Its
        // content must survive the refused open below, which shows that the lock is taken before
        // any file is touched.
        writeFile(compacting, QByteArray("in progress"));

        auto box = Box::open(dir(), QStringLiteral("settings"));
        QVERIFY(!box);
        QVERIFY2(box.error().contains(QStringLiteral("Another running copy")), qPrintable(box.error()));
        QCOMPARE(readAll(compacting), QByteArray("in progress"));
        QCOMPARE(readAll(boxFile()), bytes);

        // Closing the pipe ends the child's read loop, and its box lets go of the lock as it
        // exits. The open at the end then finds both files and goes by the box file.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QCOMPARE(holder.exitCode(), 0);
        QVERIFY(open()->value(Key) == BoxValue(1.0));
    }

    // The store's folder and files are the user's alone, whatever the
    // umask; an older store with wider modes is tightened at open, and the
    // folders above it are left as they are.
    void theStoreIsTheOwnersAlone_data()
    {
        QTest::addColumn<QString>("left"); // the file an older store left, open to all
        QTest::newRow("a new store") << QString();
        QTest::newRow("an older store") << QStringLiteral("settings.dolm");
        QTest::newRow("an older compaction file") << QStringLiteral("settings.dolmc");
    }
    void theStoreIsTheOwnersAlone()
    {
        QFETCH(QString, left);
        // With a umask of 0 nothing is masked out, so the modes below come from the box alone. The
        // name hides the open() helper, and this test calls Box::open on a subfolder instead.
        const Umask open(0);
        // A temporary folder starts out private. Widening it first makes it visible if opening the
        // store tightened the parent folder too.
        QVERIFY(::chmod(QFile::encodeName(dir()).constData(), 0755) == 0);
        const QString store = dir() + QStringLiteral("/Sonalyn");
        if (!left.isEmpty()) {
            QVERIFY(::mkdir(QFile::encodeName(store).constData(), 0755) == 0);
            for (const QString &name : {left, QStringLiteral("settings.lock")}) {
                QVERIFY(writeFile(store + QLatin1Char('/') + name, name == left ? frameOf(Key, 1.0) : QByteArray()));
                QVERIFY(::chmod(QFile::encodeName(store + QLatin1Char('/') + name).constData(), 0644) == 0);
            }
        }
        auto box = Box::open(store, QStringLiteral("settings"));
        QVERIFY2(box, qPrintable(box ? QString() : box.error()));
        QCOMPARE(modeOf(store), QStringLiteral("700"));
        QCOMPARE(modeOf(store + QStringLiteral("/settings.dolm")), QStringLiteral("600"));
        QCOMPARE(modeOf(store + QStringLiteral("/settings.lock")), QStringLiteral("600"));
        QCOMPARE(modeOf(dir()), QStringLiteral("755"));
        // With a new store the default of 0 comes back; with either older file the stored 1 does,
        // so tightening the modes loses no data.
        QVERIFY(box.value()->value(Key, 0.0) == BoxValue(left.isEmpty() ? 0.0 : 1.0));
        // A compacted file takes the box file's place: it is made private too.
        const int puts = left.isEmpty() ? 62 : 61; // the 62nd frame of the key sets it off
        for (int i = 1; i <= puts; ++i)
            QVERIFY(wait(box.value()->put(Key, double(i))));
        QCOMPARE(readAll(store + QStringLiteral("/settings.dolm")), frameOf(Key, double(puts)));
        QCOMPARE(modeOf(store + QStringLiteral("/settings.dolm")), QStringLiteral("600"));
    }

    // Where other users may enter the owner's folders, none of them can take
    // a box's lock (a read-only handle would do for flock) and so keep the
    // owner's program and commands out. A real second user, as root can.
    void anotherUserCannotTakeTheLock_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("a new store") << false;
        QTest::newRow("an older store, open to all") << true;
    }
    void anotherUserCannotTakeTheLock()
    {
        // Only root can start a process as someone else, so the test is skipped for ordinary
        // users.
        if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs root and setpriv to be another user");
        QFETCH(bool, older);
        QVERIFY(::chmod(QFile::encodeName(dir()).constData(), 0755) == 0);
        const QString store = dir() + QStringLiteral("/Sonalyn");
        const QString lock = store + QStringLiteral("/settings.lock");
        if (older) {
            QVERIFY(::mkdir(QFile::encodeName(store).constData(), 0755) == 0);
            QVERIFY(writeFile(lock, {}));
            QVERIFY(::chmod(QFile::encodeName(lock).constData(), 0644) == 0);
        }
        // The temporary result closes the box at once. The store now exists with its final modes
        // and its lock is free, so a refusal below can't be due to a lock already taken.
        QVERIFY(Box::open(store, QStringLiteral("settings"))); // and closed again

        QProcess other;
        // Clearing the groups leaves the other process nothing but the rights open to everyone.
        // The script prints one line in either case, so the wait below needn't know the outcome,
        // and a lock it did get is held until its input closes.
        other.start(QStringLiteral("setpriv"),
                    {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                     QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                     QStringLiteral("import fcntl, sys\n"
                                    "try:\n"
                                    "    f = open(sys.argv[1], 'rb')\n"
                                    "    fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                                    "except OSError as e:\n"
                                    "    print('refused:', repr(e), flush=True)\n"
                                    "    sys.exit(0)\n"
                                    "print('held', flush=True)\n"
                                    "sys.stdin.read()\n"),
                     lock});
        QVERIFY(QTest::qWaitFor([&other] { return other.canReadLine(); }, 10000));
        const QByteArray said = other.readLine();
        // Opened before the other process is let go, so a lock it had taken would still be in the
        // way. The checks wait until that process has ended, as a failing one leaves the function
        // at once.
        auto owner = Box::open(store, QStringLiteral("settings"));
        other.closeWriteChannel();
        QTRY_COMPARE_WITH_TIMEOUT(other.state(), QProcess::NotRunning, 10000);
        // A lock that is merely busy would print "refused" as well, so the kind of error is
        // compared: access itself has to be denied.
        QVERIFY2(said.startsWith("refused: PermissionError"), said.constData());
        QVERIFY2(owner, qPrintable(owner ? QString() : owner.error()));
    }

    // A store can't be made below a plain file, under an empty path, or where a folder has the box
    // file's name. These come back as errors, not as a crash or a box without a file.
    void reportsAnUnusableHome()
    {
        const QString blocked = dir() + QStringLiteral("/file");
        writeFile(blocked, "not a folder");
        auto box = Box::open(blocked + QStringLiteral("/store"), QStringLiteral("settings"));
        QVERIFY(!box);
        QVERIFY(box.error().contains(QStringLiteral("store")));
        QVERIFY(!Box::open(QString(), QStringLiteral("settings")));
        // A folder where the box file should be.
        QDir(dir()).mkpath(QStringLiteral("settings.dolm"));
        QVERIFY(!Box::open(dir(), QStringLiteral("settings")));
    }

    // Refusals a person reads at start-up or in a message bar, with the
    // built-in German installed: in German, with the path and the system's
    // own reason kept.
    void refusalsReadInTheUsersLanguage_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("german");
        QTest::addColumn<int>("systemError"); // 0: none is told
        QTest::newRow("a file where the folder should be")
            << QStringLiteral("file for folder") << QStringLiteral("konnte nicht angelegt werden") << 0;
        QTest::newRow("a folder where the box file should be")
            << QStringLiteral("folder for file") << QStringLiteral("settings.dolm konnte nicht geöffnet werden: ")
            << EISDIR;
        QTest::newRow("a frame that can't be decoded")
            << QStringLiteral("bad frame") << QStringLiteral("der Eintrag bei Byte 22 ist nicht lesbar") << 0;
    }
    void refusalsReadInTheUsersLanguage()
    {
        QFETCH(QString, damage);
        QFETCH(QString, german);
        QFETCH(int, systemError);
        QString home = dir();
        if (damage == QLatin1String("file for folder")) {
            writeFile(dir() + QStringLiteral("/file"), "not a folder");
            home = dir() + QStringLiteral("/file/store");
        } else if (damage == QLatin1String("folder for file")) {
            QVERIFY(QDir(dir()).mkpath(QStringLiteral("settings.dolm")));
        } else {
            writeFile(boxFile(), frameOf(QStringLiteral("one"), 1.0) + handFrame(textKey("k") + "\x0d"));
        }
        QTranslator translation;
        QVERIFY(translation.load(QStringLiteral(":/i18n/sonalyn_de.qm")));
        // Installed just around the open, which shows that the message is translated when the
        // error is made and not when it is read.
        QCoreApplication::installTranslator(&translation);
        auto box = Box::open(home, QStringLiteral("settings"));
        QCoreApplication::removeTranslator(&translation);
        QVERIFY(!box);
        QVERIFY2(box.error().contains(german), qPrintable(box.error()));
        QVERIFY2(box.error().contains(QDir::toNativeSeparators(home)), qPrintable(box.error()));
        // The system's reason has to close the message unchanged; rows with 0 have none to look
        // for.
        if (systemError)
            QVERIFY2(box.error().endsWith(QString::fromLocal8Bit(std::strerror(systemError))), qPrintable(box.error()));
    }
};

int main(int argc, char *argv[])
{
    // Comes before QtTest sees the arguments, as it would take the flag for one of its own
    // options.
    if (argc == 3 && qstrcmp(argv[1], "--hold-lock") == 0)
        return holdLock(argv[2]);
    QCoreApplication app(argc, argv);
    TstBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Box.moc"
