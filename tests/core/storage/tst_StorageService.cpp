/*
 * Runs the storage service against real files in a temporary home, one fresh home per test. Tests
 * open a store, change it through coroutine calls that are either waited for or left to run, and
 * check two things: what the getters return at once from memory and which bytes end up in the box
 * files. Others stage a failed start, with an unusable folder or with a lock held elsewhere. A
 * store holds its lock files while it lives, so the first has to be gone before a second can open
 * the same folder.
 */
#include "core/storage/Box.h"
#include "core/storage/BoxCodec.h"
#include "core/storage/StorageService.h"
#include "platform/UserDirs.h"
#include "support/TestSupport.h"

#include <QTest>

#include <qcoro/qcorotask.h>

namespace {

// Runs the event loop until the task is done and returns its result, so a plain test slot can call
// a coroutine. The task is taken by value and can't be copied, so a named task has to be passed
// with std::move.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Opens the store of the current test home. A failure ends the whole test program through qFatal,
// because QVERIFY returns without a value and so can't be used in a function that returns one.
std::unique_ptr<StorageService> openStore()
{
    auto storage = std::make_unique<StorageService>(&UserDirs::documentsDir);
    const Result<> r = wait(storage->init());
    if (!r)
        qFatal("init failed: %s", qPrintable(r.error()));
    return storage;
}

} // namespace

class TstStorageService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;

private slots:
    // QTest calls init before and cleanup after each test function and each data row, so no files
    // carry over. Stores are locals of the slots and are therefore closed before cleanup drops the
    // home.
    void init() { _home = std::make_unique<TestHome>(); }
    void cleanup() { _home.reset(); }

    void firstRunCreatesAnEmptyStore()
    {
        auto storage = openStore();
        QCOMPARE(storage->storeDirectory(), _home->storeDir());
        // Opening alone creates both the data and the lock files, all of them empty.
        for (const char *name : {"settings.dolm", "settings.lock", "devicenames.dolm", "devicenames.lock"}) {
            const QFileInfo file(_home->storeDir() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY2(file.exists(), name);
            QCOMPARE(file.size(), 0);
        }
        // These values come from the keys' defaults, as no setting is stored. getAllSettings lists
        // only stored ones and so stays empty.
        QCOMPARE(storage->get(SettingsKeys::runAtStartup).value(), false);
        QCOMPARE(storage->get(SettingsKeys::autoUpdate).value(), true);
        QCOMPARE(storage->get(SettingsKeys::uiScale).value(), 1.0);
        QVERIFY(storage->getAllSettings().value().isEmpty());
        QVERIFY(storage->getAllCustomNames().value().isEmpty());
        // Defaults are never written back.
        QCOMPARE(QFileInfo(_home->storeDir() + QStringLiteral("/settings.dolm")).size(), 0);
    }

    void failsWithoutAUsableDocumentsFolder()
    {
        // An empty path stands for a system that names no documents folder. The failed init must
        // leave a service whose reads and writes return errors.
        StorageService none([] { return QString(); });
        const Result<> r = wait(none.init());
        QVERIFY(!r);
        QVERIFY(r.error().contains(QStringLiteral("documents")));
        QVERIFY(!none.getAllSettings());
        QVERIFY(!wait(none.setCustomName(QStringLiteral("id"), QStringLiteral("name"))));

        // A plain file now has the name of the documents folder, so the path is known but no store
        // folder can be made below it.
        writeFile(_home->path() + QStringLiteral("/Documents"), "a file, not a folder");
        StorageService blocked{&UserDirs::documentsDir};
        QVERIFY(!wait(blocked.init()));
        QVERIFY(!blocked.isOpen());
    }

    void settingsAreTyped()
    {
        {
            // The inner scope closes the first store. That releases its locks, and it means the
            // values read below come from the files and not from memory.
            auto storage = openStore();
            QVERIFY(wait(storage->set(SettingsKeys::autoUpdate, false)));
            QVERIFY(wait(storage->set(SettingsKeys::uiScale, 1.25)));
            QVERIFY(wait(storage->set(SettingsKeys::themeFamily, QStringLiteral("nord"))));
        }
        auto storage = openStore();
        QCOMPARE(storage->get(SettingsKeys::autoUpdate).value(), false);
        QCOMPARE(storage->get(SettingsKeys::uiScale).value(), 1.25);
        QCOMPARE(storage->get(SettingsKeys::themeFamily).value(), QStringLiteral("nord"));
    }

    void getAllSettingsIsAnOrderedCopy()
    {
        auto storage = openStore();
        (void)storage->set(SettingsKeys::uiScale, 1.5);
        (void)storage->set(SettingsKeys::themeFamily, QStringLiteral("nord"));
        (void)storage->set(SettingsKeys::autoUpdate, true);
        // The three writes above weren't waited for, yet they show here at once. They were made in
        // a different order, so the sorted keys aren't just the call order.
        SettingsMap map = storage->getAllSettings().value();
        QCOMPARE(map.keys(), (QList<QString>{QStringLiteral("autoUpdate"), QStringLiteral("themeFamily"),
                                             QStringLiteral("uiScale")}));
        (void)storage->set(SettingsKeys::uiScale, 2.0);
        // The map was taken before uiScale went to 2.0 and has to keep 1.5.
        QVERIFY(*map.find(QStringLiteral("uiScale")) == BoxValue(1.5));
        // The copy is independent the other way round too: an entry added to it must not appear in
        // the store, which still has 3 settings.
        map.insert(QStringLiteral("added"), true);
        QCOMPARE(storage->getAllSettings().value().size(), 3);
    }

    // Writes issued without waiting reach the file in call order.
    void unawaitedWritesKeepCallOrder()
    {
        auto storage = openStore();
        (void)storage->set(SettingsKeys::themeFamily, QStringLiteral("nord"));
        (void)storage->set(SettingsKeys::themeVariant, QStringLiteral("light"));
        (void)storage->set(SettingsKeys::dyslexiaFont, true);
        // Waiting for the last write is enough, because it runs after the three queued before it.
        // Dropping their tasks doesn't cancel them.
        QVERIFY(wait(storage->set(SettingsKeys::uiScale, 1.0)));
        // The file is expected to be the frames one after another with nothing between them, so a
        // swapped, merged or lost write shows up as different bytes.
        QCOMPARE(readAll(_home->storeDir() + QStringLiteral("/settings.dolm")),
                 BoxCodec::encodePut(QStringLiteral("themeFamily"), QStringLiteral("nord")).value() +
                     BoxCodec::encodePut(QStringLiteral("themeVariant"), QStringLiteral("light")).value() +
                     BoxCodec::encodePut(QStringLiteral("dyslexiaFont"), true).value() +
                     BoxCodec::encodePut(QStringLiteral("uiScale"), 1.0).value());
    }

    void customNames()
    {
        const QString namesFile = _home->storeDir() + QStringLiteral("/devicenames.dolm");
        auto storage = openStore();
        (void)storage->setCustomName(QStringLiteral("macos-out-1"), QStringLiteral("Desk"));
        // Visible before its write has run.
        QCOMPARE(*storage->getAllCustomNames().value().find(QStringLiteral("macos-out-1")), QStringLiteral("Desk"));
        QVERIFY(wait(storage->setCustomName(QStringLiteral("macos-in-2"), QStringLiteral("Mic"))));
        // Replacing a name appends a frame and leaves the old one in the file. The growth is 39
        // bytes: length 4, key type and key length 2, key 11, value type 1, text length 4, "Desk
        // speakers" 13 and checksum 4.
        const qint64 before = QFileInfo(namesFile).size();
        QVERIFY(wait(storage->setCustomName(QStringLiteral("macos-out-1"), QStringLiteral("Desk speakers"))));
        QCOMPARE(
            QFileInfo(namesFile).size(),
            before +
                BoxCodec::encodePut(QStringLiteral("macos-out-1"), QStringLiteral("Desk speakers")).value().size());

        const CustomNamesMap names = storage->getAllCustomNames().value();
        QCOMPARE(names.keys(), (QList<QString>{QStringLiteral("macos-in-2"), QStringLiteral("macos-out-1")}));
        // The name is in the file twice by now, and the later one counts.
        QCOMPARE(*names.find(QStringLiteral("macos-out-1")), QStringLiteral("Desk speakers"));

        const QByteArray bytes = readAll(namesFile);
        // Removing a name that isn't there must succeed without adding a delete frame to the file.
        QVERIFY(wait(storage->removeCustomName(QStringLiteral("macos-out-99"))));
        QCOMPARE(readAll(namesFile), bytes);
        QVERIFY(wait(storage->removeCustomName(QStringLiteral("macos-in-2"))));
        QCOMPARE(storage->getAllCustomNames().value().keys(), QList<QString>{QStringLiteral("macos-out-1")});
    }

    // What is remembered of a device lives in a box of its own: the names'
    // and the settings' files don't change by a byte.
    void deviceFactsLiveBesideTheNames()
    {
        const QString names = _home->storeDir() + QStringLiteral("/devicenames.dolm");
        const QString settings = _home->storeDir() + QStringLiteral("/settings.dolm");
        auto storage = openStore();
        QVERIFY(wait(storage->setCustomName(QStringLiteral("linux-out-1"), QStringLiteral("Desk"))));
        // Taken after the name is stored, so the comparisons below cover a names file with content
        // in it.
        const QByteArray namesBefore = readAll(names), settingsBefore = readAll(settings);
        // The two devices differ in each field, and one has a zero time, so a mixed-up or dropped
        // field shows after reopening.
        const DeviceFacts desk{QStringLiteral("Desk Speakers"), AudioDeviceType::output, 1765000000000, false};
        const DeviceFacts mic{QStringLiteral("USB Mic"), AudioDeviceType::input, 0, true};
        QVERIFY(wait(storage->setDeviceFacts(QStringLiteral("linux-out-1"), desk)));
        QVERIFY(wait(storage->setDeviceFacts(QStringLiteral("linux-in-2"), mic)));
        QCOMPARE(readAll(names), namesBefore);
        QCOMPARE(readAll(settings), settingsBefore);
        // The old store has to be gone first. The assignment below would otherwise run openStore
        // while the old one still holds its locks, and the failed init would end the program.
        storage.reset();

        storage = openStore();
        DeviceFactsMap facts = storage->getAllDeviceFacts().value();
        QCOMPARE(facts.keys(), (QList<QString>{QStringLiteral("linux-in-2"), QStringLiteral("linux-out-1")}));
        QCOMPARE(*facts.find(QStringLiteral("linux-out-1")), desk);
        QCOMPARE(*facts.find(QStringLiteral("linux-in-2")), mic);
        QVERIFY(wait(storage->removeDeviceFacts(QStringLiteral("linux-in-2"))));
        QCOMPARE(storage->getAllDeviceFacts().value().keys(), QList<QString>{QStringLiteral("linux-out-1")});
        QVERIFY(wait(storage->clearAllDeviceFacts()));
        QVERIFY(storage->getAllDeviceFacts().value().isEmpty());
        // Clearing the facts must leave the name of the same device alone.
        QCOMPARE(storage->getAllCustomNames().value().keys(), QList<QString>{QStringLiteral("linux-out-1")});
    }

    void namesThatAreNotTextAreSkipped()
    {
        // The folder has to be made by hand, as no store has been opened in this home yet.
        QDir().mkpath(_home->storeDir());
        // Four intact frames of which two have no text as value: a number and a null. The last has
        // a text but an integer key.
        writeFile(_home->storeDir() + QStringLiteral("/devicenames.dolm"),
                  BoxCodec::encodePut(QStringLiteral("a"), QStringLiteral("Name")).value() +
                      BoxCodec::encodePut(QStringLiteral("b"), 5.0).value() +
                      BoxCodec::encodePut(QStringLiteral("c"), BoxValue()).value() +
                      BoxCodec::encodePut(7u, QStringLiteral("integer key")).value());
        auto storage = openStore();
        const CustomNamesMap names = storage->getAllCustomNames().value();
        // The entries with a number and a null are left out without failing the whole read. The
        // integer key 7 is kept and appears as the text "7".
        QCOMPARE(names.keys(), (QList<QString>{QStringLiteral("7"), QStringLiteral("a")}));
    }

    void clearingShowsOnlyOnceTheFileIsEmpty()
    {
        auto storage = openStore();
        QVERIFY(wait(storage->setCustomName(QStringLiteral("a"), QStringLiteral("A"))));
        // The task is kept and not yet waited for. Unlike a new name, which shows at once, the
        // clearing must not show before the file is emptied, so the old name is still there on the
        // next line.
        auto cleared = storage->clearAllCustomNames();
        QCOMPARE(storage->getAllCustomNames().value().size(), 1);
        QVERIFY(wait(std::move(cleared)));
        QVERIFY(storage->getAllCustomNames().value().isEmpty());
        QCOMPARE(QFileInfo(_home->storeDir() + QStringLiteral("/devicenames.dolm")).size(), 0);
    }

    void aSecondStoreOnTheSameFolderIsRefused()
    {
        auto first = openStore();
        StorageService second{&UserDirs::documentsDir};
        const Result<> r = wait(second.init());
        QVERIFY(!r);
        // The message names the lock file, so a user can see what is in the way.
        QVERIFY(r.error().contains(QStringLiteral("settings.lock")));
        first.reset();
        // The same object can try again after a refusal, once the other store has released its
        // locks.
        QVERIFY(wait(second.init()));
    }

    // A refusal says itself whether another holds the store (what a caller
    // waits for and tries again on), whichever box was held; other failures
    // are of no such kind.
    void aRefusalSaysWhetherTheStoreIsHeld_data()
    {
        // The blocker picks the obstacle in the test body. For the names box it is also the box
        // name passed to Box::open, and for the lock it is the name of the folder to create.
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<bool>("held");
        QTest::newRow("another store") << QStringLiteral("store") << true;
        QTest::newRow("the names box alone") << QStringLiteral("deviceNames") << true;
        QTest::newRow("a file where the folder goes") << QStringLiteral("file") << false;
        // Here the lock file can't be opened at all, because a folder has its name. Waiting
        // wouldn't help, so this must not be reported as held.
        QTest::newRow("a folder where a lock goes") << QStringLiteral("settings.lock") << false;
    }
    void aRefusalSaysWhetherTheStoreIsHeld()
    {
        QFETCH(QString, blocker);
        QFETCH(bool, held);
        // Declared outside the branches so that whatever holds the lock lives until after init
        // below.
        std::unique_ptr<StorageService> other;
        std::unique_ptr<Box> box;
        if (blocker == QLatin1String("store"))
            other = openStore();
        else if (blocker == QLatin1String("deviceNames"))
            box = std::move(Box::open(_home->storeDir(), blocker)).value();
        else if (blocker == QLatin1String("file"))
            QVERIFY(writeFile(_home->storeDir(), "a file, not a folder"));
        else
            QVERIFY(QDir().mkpath(_home->storeDir() + QLatin1Char('/') + blocker));
        StorageService storage{&UserDirs::documentsDir};
        const Result<> r = wait(storage.init());
        QVERIFY(!r);
        // Callers tell the cases apart by the error's kind and needn't search its text.
        QCOMPARE(r.toError().kind == Error::Kind::heldElsewhere, held);
        // Matters most for the names box: a store of which only some boxes could be opened must
        // not count as open.
        QVERIFY(!storage.isOpen());
    }

    void drainWritesWhatIsQueued()
    {
        auto storage = openStore();
        (void)storage->setCustomName(QStringLiteral("a"), QStringLiteral("A"));
        // Blocks for up to five seconds until the queued write is done. The task itself was
        // dropped above, so drain is the only thing here that waits for the file.
        QVERIFY(storage->drain(std::chrono::seconds(5)));
        QCOMPARE(readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm")),
                 BoxCodec::encodePut(QStringLiteral("a"), QStringLiteral("A")).value());
    }
};

QTEST_GUILESS_MAIN(TstStorageService)
#include "tst_StorageService.moc"
