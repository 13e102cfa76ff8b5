// A change counts as done only once it is on stable storage: this test puts
// its own fdatasync in front of the C library's, records each call, and can
// hold the disk busy. While it is held the event loop keeps running, and
// neither the store nor the holders report the change done. Its own fsync
// records each folder synced, with what the folder held then, and can fail.
#include "core/logging/LogService.h"
#include "core/storage/Box.h"
#include "core/storage/StorageService.h"
#include "platform/DeviceSource.h"
#include "platform/UserDirs.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "providers/SettingsNotifier.h"
#include "support/StandInProfiler.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>
#include <qcoro/qcorotask.h>
#include <sys/stat.h>

#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// What the interposed fdatasync saw, shared with the store's thread.
struct Disk
{
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    int failWith = 0;
    std::vector<qint64> syncedSizes; // the file's size at each sync
    // Each folder synced: "name: entry, entry" (a file's entry with its size).
    QStringList folderSyncs;
    QString failFolder; // the name of a folder whose next sync fails
};

Disk &disk()
{
    static Disk d;
    return d;
}

} // namespace

extern "C" int fdatasync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fdatasync"));
    struct stat st;
    const qint64 size = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
    std::unique_lock lock(disk().mutex);
    disk().syncedSizes.push_back(size);
    disk().changed.notify_all();
    disk().changed.wait(lock, [] { return !disk().held; });
    if (disk().failWith != 0) {
        errno = disk().failWith;
        return -1;
    }
    lock.unlock();
    return real(fd);
}

namespace {

QString folderSeen(const QString &path)
{
    QStringList entries;
    const QFileInfoList infos =
        QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos)
        entries << (info.isDir() ? QString(info.fileName() + QLatin1Char('/'))
                                 : QString(info.fileName() + QLatin1Char(' ') + QString::number(info.size())));
    return QFileInfo(path).fileName() + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
}

} // namespace

extern "C" int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        char path[PATH_MAX];
        const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
        const QString folder = n > 0 ? QString::fromLocal8Bit(path, n) : QString();
        const QString seen = folderSeen(folder);
        std::lock_guard lock(disk().mutex);
        disk().folderSyncs << seen;
        if (!disk().failFolder.isEmpty() && QFileInfo(folder).fileName() == disk().failFolder) {
            disk().failFolder.clear();
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}

namespace {

// The folder syncs since the last call, of folders named in `names`.
QStringList takeFolderSyncs(const QStringList &names = {QStringLiteral("Documents"), QStringLiteral("Sonalyn")})
{
    std::lock_guard lock(disk().mutex);
    QStringList taken;
    for (const QString &seen : std::exchange(disk().folderSyncs, {}))
        if (names.contains(seen.section(QLatin1Char(':'), 0, 0)))
            taken << seen;
    return taken;
}

void failFolderSync(const QString &name)
{
    std::lock_guard lock(disk().mutex);
    disk().failFolder = name;
}

int syncs()
{
    std::lock_guard lock(disk().mutex);
    return int(disk().syncedSizes.size());
}

qint64 lastSyncedSize()
{
    std::lock_guard lock(disk().mutex);
    return disk().syncedSizes.empty() ? -1 : disk().syncedSizes.back();
}

void holdDisk(bool held)
{
    std::lock_guard lock(disk().mutex);
    disk().held = held;
    disk().changed.notify_all();
}

bool logged(const LogService &log, const QString &message)
{
    for (const LogEntry &e : log.entries())
        if (e.message() == message)
            return true;
    return false;
}

} // namespace

class TstDurableWrites : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;
    std::unique_ptr<StandInProfiler> _profiler;
    std::unique_ptr<LogService> _log;
    std::unique_ptr<StorageService> _storage;
    std::unique_ptr<DeviceSource> _source;
    std::unique_ptr<DeviceMemory> _memory;
    std::unique_ptr<AudioDevicesNotifier> _devices;
    std::unique_ptr<SettingsNotifier> _settings;

    QString file(const QString &box) const
    {
        return _home->storeDir() + QLatin1Char('/') + box + QStringLiteral(".dolm");
    }
    QString deviceId() const { return AudioDevice::idFor(AudioDeviceType::output, QStringLiteral("Speakers")); }
    // The holders first, then the store they write through: its files are
    // let go, as at the program's exit.
    void closeStore()
    {
        _settings.reset();
        _devices.reset();
        _memory.reset();
        _storage.reset();
    }

private slots:
    void init()
    {
        _home = std::make_unique<TestHome>();
        _profiler = std::make_unique<StandInProfiler>();
        _profiler->setReport(StandInProfiler::outputs({QStringLiteral("Speakers")}));
        _log = std::make_unique<LogService>([] { return QString(); });
        _storage = std::make_unique<StorageService>(&UserDirs::documentsDir);
        QVERIFY(QCoro::waitFor(_storage->init()));
        _source = DeviceSource::forThisSystem(*_log);
        _memory = std::make_unique<DeviceMemory>(*_storage, *_log);
        _devices = std::make_unique<AudioDevicesNotifier>(*_source, *_memory, *_log, 1h);
        _settings = std::make_unique<SettingsNotifier>(*_storage);
        QVERIFY(QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Before"))));
    }
    void cleanup()
    {
        holdDisk(false);
        disk().failWith = 0;
        failFolderSync({});
        _settings.reset();
        _devices.reset();
        _memory.reset();
        _source.reset();
        _storage.reset();
        _log.reset();
        _profiler.reset();
        _home.reset();
    }

    // Each change: its frame is in the file when the sync starts, and the
    // change is reported done only after the sync has returned.
    void aChangeIsDoneOnlyOnceSynced_data()
    {
        using Change = std::function<QCoro::Task<Result<>>(TstDurableWrites &)>;
        using Done = std::function<bool(TstDurableWrites &)>;
        QTest::addColumn<Change>("change");
        QTest::addColumn<Done>("done");
        QTest::addColumn<QString>("box");
        QTest::newRow("rename") << Change([](TstDurableWrites &t) {
            return t._memory->renameDevice(t.deviceId(), QStringLiteral("Desk"));
        }) << Done([](TstDurableWrites &t) {
            return logged(*t._log, QStringLiteral("Renamed ") + t.deviceId() + QStringLiteral(" to \"Desk\""));
        }) << QStringLiteral("devicenames");
        QTest::newRow("clear a name") << Change([](TstDurableWrites &t) {
            return t._memory->clearName(t.deviceId());
        }) << Done([](TstDurableWrites &t) {
            return logged(*t._log, QStringLiteral("Cleared custom name for ") + t.deviceId());
        }) << QStringLiteral("devicenames");
        QTest::newRow("setting") << Change([](TstDurableWrites &t) { return t._settings->setMinimizeToTray(true); })
                                 << Done([](TstDurableWrites &t) { return t._settings->state()->minimizeToTray(); })
                                 << QStringLiteral("settings");
    }
    void aChangeIsDoneOnlyOnceSynced()
    {
        QFETCH(std::function<QCoro::Task<Result<>>(TstDurableWrites &)>, change);
        QFETCH(std::function<bool(TstDurableWrites &)>, done);
        QFETCH(QString, box);
        const qint64 before = QFileInfo(file(box)).size();
        const int syncsBefore = syncs();

        holdDisk(true);
        auto task = change(*this);
        QTRY_COMPARE(syncs(), syncsBefore + 1);
        QVERIFY(lastSyncedSize() > before); // written, then synced

        // The loop goes on while the disk is busy; nothing is done yet.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY(ticks >= 5);
        QVERIFY(!task.isReady());
        QVERIFY(!done(*this));

        holdDisk(false);
        QVERIFY(QCoro::waitFor(std::move(task)));
        QVERIFY(done(*this));
    }

    // A clear of all names is synced before it completes, too.
    void clearingAllNamesIsSynced()
    {
        const int syncsBefore = syncs();
        holdDisk(true);
        auto cleared = _storage->clearAllCustomNames();
        QTRY_COMPARE(syncs(), syncsBefore + 1);
        QCOMPARE(lastSyncedSize(), 0);
        QTest::qWait(50);
        QVERIFY(!cleared.isReady());
        holdDisk(false);
        QVERIFY(QCoro::waitFor(std::move(cleared)));
        QVERIFY(_storage->getAllCustomNames().value().isEmpty());
    }

    // A sync that fails is a failed change: the holder keeps the old value,
    // and the file goes back to what was acknowledged.
    void aFailedSyncIsAFailedChange()
    {
        const QByteArray acknowledged = readAll(file(QStringLiteral("devicenames")));
        disk().failWith = EIO;
        const Result<> renamed = QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Desk")));
        QVERIFY(!renamed);
        QVERIFY2(renamed.error().contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(renamed.error()));
        QCOMPARE(_storage->getAllCustomNames().value().value(deviceId()), QStringLiteral("Before"));
        QCOMPARE(readAll(file(QStringLiteral("devicenames"))), acknowledged);
        disk().failWith = 0;
        QVERIFY(QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Desk"))));
        QCOMPARE(_storage->getAllCustomNames().value().value(deviceId()), QStringLiteral("Desk"));
    }

    // A file made or renamed in the store's folder is on the disk only once
    // the folder is: it is synced once a new store's files are in it (and the
    // folder above it, once it holds the new folder), once a compaction file
    // is restored, and after a compaction. Opening a store as it is syncs none.
    void theFolderIsSyncedOnceItsFilesAreThere_data()
    {
        QTest::addColumn<QString>("left"); // what the store's folder holds before: "", a box file, a compaction file
        QTest::addColumn<bool>("compact"); // then a compaction
        QTest::addColumn<QStringList>("synced");
        const QString frame =
            QString::number(BoxCodec::encodePut(QStringLiteral("id"), QStringLiteral("Desk")).value().size());
        QTest::newRow("a new store") << QString() << false
                                     << QStringList{QStringLiteral("Documents: Sonalyn/"),
                                                    QStringLiteral("Sonalyn: devicenames.dolm 0, devicenames.lock 0")};
        QTest::newRow("a compaction file restored") << QStringLiteral("devicenames.dolmc") << false
                                                    << QStringList{QStringLiteral("Sonalyn: devicenames.dolm ") +
                                                                   frame + QStringLiteral(", devicenames.lock 0")};
        QTest::newRow("a store as it is") << QStringLiteral("devicenames.dolm") << false << QStringList();
        QTest::newRow("a compaction") << QStringLiteral("devicenames.dolm") << true
                                      << QStringList{QStringLiteral("Sonalyn: devicenames.dolm ") + frame +
                                                     QStringLiteral(", devicenames.lock 0")};
    }
    void theFolderIsSyncedOnceItsFilesAreThere()
    {
        QFETCH(QString, left);
        QFETCH(bool, compact);
        QFETCH(QStringList, synced);
        QTemporaryDir dir;
        const QString store = dir.path() + QStringLiteral("/Documents/Sonalyn");
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/Documents")));
        if (!left.isEmpty()) {
            QVERIFY(QDir().mkpath(store));
            QVERIFY(writeFile(store + QStringLiteral("/devicenames.lock"), {}));
            QVERIFY(writeFile(store + QLatin1Char('/') + left,
                              BoxCodec::encodePut(QStringLiteral("id"), QStringLiteral("Desk")).value()));
        }
        takeFolderSyncs();
        auto box = Box::open(store, QStringLiteral("deviceNames"));
        QVERIFY2(box, qPrintable(box ? QString() : box.error()));
        if (compact) {
            QCOMPARE(takeFolderSyncs(), QStringList());
            for (int i = 0; i < 60; ++i)
                QVERIFY(QCoro::waitFor(box.value()->put(QStringLiteral("id"), QStringLiteral("Desk %1").arg(i))));
            QCOMPARE(takeFolderSyncs(), QStringList()); // 60 superseded: not yet
            QVERIFY(QCoro::waitFor(box.value()->put(QStringLiteral("id"), QStringLiteral("Desk"))));
        }
        QCOMPARE(takeFolderSyncs(), synced);
    }

    // A folder sync that fails at open fails the open, with the reason; the
    // next open, with the fault gone, finds the store whole.
    void aFailedFolderSyncFailsTheOpen_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("a new store") << false;
        QTest::newRow("a compaction file restored") << true;
    }
    void aFailedFolderSyncFailsTheOpen()
    {
        QFETCH(bool, restore);
        closeStore();
        const QString names = file(QStringLiteral("devicenames"));
        if (restore) {
            QVERIFY(QFile::rename(names, names + QLatin1Char('c')));
        } else {
            QVERIFY(QDir(_home->storeDir()).removeRecursively());
        }
        failFolderSync(QStringLiteral("Sonalyn"));
        StorageService refused{&UserDirs::documentsDir};
        const Result<> r = QCoro::waitFor(refused.init());
        QVERIFY(!r);
        QVERIFY2(r.error() == QStringLiteral("Could not save the folder ") + _home->storeDir() + QStringLiteral(": ") +
                                  QString::fromLocal8Bit(std::strerror(EIO)),
                 qPrintable(r.error()));
        QVERIFY(!refused.isOpen());

        StorageService reopened{&UserDirs::documentsDir};
        QVERIFY(QCoro::waitFor(reopened.init()));
        QCOMPARE(reopened.getAllCustomNames().value().value(deviceId()),
                 restore ? std::optional<QString>(QStringLiteral("Before")) : std::nullopt);
    }

    // After a compaction the folder sync that fails is a failed compaction:
    // the rename that set it off is saved, and the failure told. Until the
    // folder is synced the compacted file's name may not be on the disk, so
    // the next change syncs it too, and fails if that fails.
    void aFailedFolderSyncAfterACompaction()
    {
        for (int i = 0; i < 60; ++i) // with "Before", 60 superseded
            QVERIFY(QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Name %1").arg(i))));
        QSignalSpy warned(_storage.get(), &StorageService::warning);
        failFolderSync(QStringLiteral("Sonalyn"));
        takeFolderSyncs();
        const Result<> renamed = QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Desk")));
        QVERIFY2(renamed, qPrintable(renamed ? QString() : renamed.error()));
        QCOMPARE(takeFolderSyncs().size(), 1);
        QCOMPARE(warned.count(), 1);
        const QString told = warned.at(0).at(0).toString();
        QVERIFY2(told.startsWith(QStringLiteral("The store box \"devicenames\" could not be compacted: Could not save "
                                                "the folder ")) &&
                     told.contains(QString::fromLocal8Bit(std::strerror(EIO))),
                 qPrintable(told));

        failFolderSync(QStringLiteral("Sonalyn"));
        const Result<> next = QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Desk 2")));
        QVERIFY(!next);
        QVERIFY2(next.error().contains(QString::fromLocal8Bit(std::strerror(EIO))), qPrintable(next.error()));
        QCOMPARE(_storage->getAllCustomNames().value().value(deviceId()), QStringLiteral("Desk"));
        QVERIFY(QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Desk 3"))));
        QCOMPARE(takeFolderSyncs().size(), 2); // behind each of the two changes, the second time with success
        QVERIFY(QCoro::waitFor(_memory->renameDevice(deviceId(), QStringLiteral("Desk 4"))));
        QCOMPARE(takeFolderSyncs(), QStringList()); // synced: no more
        QCOMPARE(warned.count(), 1);

        closeStore();
        StorageService reopened{&UserDirs::documentsDir};
        QVERIFY(QCoro::waitFor(reopened.init()));
        QCOMPARE(reopened.getAllCustomNames().value().value(deviceId()), QStringLiteral("Desk 4"));
    }

    // Changes that pile up while the disk is busy go out behind one sync,
    // each still in call order.
    void changesQueuedMeanwhileShareASync()
    {
        holdDisk(true);
        const int syncsBefore = syncs();
        auto first = _storage->set(SettingsKeys::uiScale, 1.25);
        QTRY_COMPARE(syncs(), syncsBefore + 1);
        std::vector<QCoro::Task<Result<>>> rest;
        for (double scale : {1.5, 1.75, 2.0})
            rest.push_back(_storage->set(SettingsKeys::uiScale, scale));
        holdDisk(false);
        QVERIFY(QCoro::waitFor(std::move(first)));
        for (auto &task : rest)
            QVERIFY(QCoro::waitFor(std::move(task)));
        QCOMPARE(syncs(), syncsBefore + 2);
        QCOMPARE(_storage->get(SettingsKeys::uiScale).value(), 2.0);
        closeStore();
        StorageService reopened{&UserDirs::documentsDir};
        QVERIFY(QCoro::waitFor(reopened.init()));
        QCOMPARE(reopened.get(SettingsKeys::uiScale).value(), 2.0);
    }
};

QTEST_GUILESS_MAIN(TstDurableWrites)
#include "tst_DurableWrites.moc"
