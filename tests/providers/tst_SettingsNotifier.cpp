/*
 * Tests the holder that shows the app's switches against a real store in a temporary HOME, made
 * anew for each test. A change goes through a setter into the store's file and only then into the
 * holder's state, so the tests look at three places: the returned result, the state and the file's
 * bytes. Closing and reopening the store between steps shows what a restart would read. The last
 * tests add a login item and a log, to check that the autostart entry follows the run-at-startup
 * switch only once that switch is stored.
 */
#include "core/logging/LogService.h"
#include "core/storage/BoxCodec.h"
#include "core/storage/StorageService.h"
#include "core/theme/ThemeNotifier.h"
#include "core/theme/ThemePreferences.h"
#include "platform/UserDirs.h"
#include "platform/XdgLoginItem.h"
#include "providers/SettingsNotifier.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

// Lets a BoxValue be a column of a data-driven test and come back through QFETCH.
Q_DECLARE_METATYPE(BoxValue)

namespace {

// Brings typed reads of different settings to one type, so that a single test body can compare a
// double and a bool. A failed read keeps its error.
template <typename T> Result<QVariant> asVariant(const Result<T> &read)
{
    return read ? Result<QVariant>(QVariant(read.value())) : Result<QVariant>(read.toError());
}

} // namespace

class TstSettingsNotifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;
    // Declared after _home, so it is also destroyed first if cleanup() did not run: the store's
    // files lie in that folder.
    std::unique_ptr<StorageService> _storage;

    QString settingsFile() const { return _home->storeDir() + QStringLiteral("/settings.dolm"); }

    // A failed QVERIFY leaves only this helper, not the test that called it; the test is still
    // marked as failed.
    void openStore()
    {
        _storage = std::make_unique<StorageService>(&UserDirs::documentsDir);
        QVERIFY(QCoro::waitFor(_storage->init()));
    }

private slots:
    // Writing past the process's file size limit raises SIGXFSZ, which ends the process by
    // default. With the signal ignored the write fails with EFBIG instead, and the tests that use
    // FileSizeLimit can check how the error is handled.
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }
    void init()
    {
        _home = std::make_unique<TestHome>();
        openStore();
    }
    void cleanup()
    {
        // The store goes before the folder that holds its files.
        _storage.reset();
        _home.reset();
    }

    void startsFromTheDefaultsWritingNothing()
    {
        SettingsNotifier holder(*_storage);
        // The arguments are runAtStartup, minimizeToTray and autoUpdate, in that order; an
        // optional fourth is notConnectedOpen.
        QCOMPARE(*holder.state(), AppSettings(false, false, true));
        QCOMPARE(QFileInfo(settingsFile()).size(), 0);
    }

    void startsFromTheStoredValues()
    {
        // Both values differ from their defaults (true and false), so a holder that ignored the
        // store would fail here.
        QVERIFY(QCoro::waitFor(_storage->set(SettingsKeys::autoUpdate, false)));
        QVERIFY(QCoro::waitFor(_storage->set(SettingsKeys::minimizeToTray, true)));
        _storage.reset();
        openStore();
        SettingsNotifier holder(*_storage);
        QCOMPARE(*holder.state(), AppSettings(false, true, false));
    }

    // A store edited by hand: the holder uses the default for that switch.
    void aWrongTypedSwitchYieldsItsDefault()
    {
        _storage.reset();
        // runAtStartup is stored as true, not its default, to show that the bad value beside it
        // costs only its own switch.
        QVERIFY(seedSettings(
            *_home, {{QStringLiteral("autoUpdate"), QStringLiteral("no")}, {QStringLiteral("runAtStartup"), true}}));
        openStore();
        // Taken after the store has opened, so the comparison below covers just what the holder
        // and the read do to the file.
        const QByteArray bytes = readAll(settingsFile());
        SettingsNotifier holder(*_storage);
        QCOMPARE(*holder.state(), AppSettings(true, false, true));
        QVERIFY(!_storage->get(SettingsKeys::autoUpdate)); // still reported as a type error
        QCOMPARE(readAll(settingsFile()), bytes);
    }

    // A store written by hand holds 2 where the program writes 2.0, or a
    // null: the holder that shows a setting reads what the store's typed
    // read gives, or its fallback where that read fails.
    void aStoredSettingReadsTheSameInTheStoreAndTheHolder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<BoxValue>("stored");
        QTest::addColumn<QVariant>("shown");
        QTest::addColumn<bool>("readable");
        const QString scale = SettingsKeys::uiScale.key(), update = SettingsKeys::autoUpdate.key();
        QTest::newRow("scale 2.0") << scale << BoxValue(2.0) << QVariant(2.0) << true;
        QTest::newRow("scale 2") << scale << BoxValue(qint64(2)) << QVariant(2.0) << true;
        // A null counts as not set: the read succeeds and gives the default, where a value of the
        // wrong type fails it.
        QTest::newRow("scale null") << scale << BoxValue() << QVariant(1.0) << true;
        QTest::newRow("scale as text") << scale << BoxValue(QStringLiteral("1.5")) << QVariant(1.0) << false;
        QTest::newRow("scale as switch") << scale << BoxValue(true) << QVariant(1.0) << false;
        QTest::newRow("switch null") << update << BoxValue() << QVariant(true) << true;
        // The number 0 is not taken as false: the read fails and the switch shows its default,
        // true.
        QTest::newRow("switch as number") << update << BoxValue(qint64(0)) << QVariant(true) << false;
    }
    void aStoredSettingReadsTheSameInTheStoreAndTheHolder()
    {
        QFETCH(QString, key);
        QFETCH(BoxValue, stored);
        QFETCH(QVariant, shown);
        QFETCH(bool, readable);
        // The store is closed while its file is seeded, and reads the new content when it opens
        // again.
        _storage.reset();
        QVERIFY(seedSettings(*_home, {{key, stored}}));
        openStore();
        LogService log([] { return QString(); });
        ThemeNotifier theme;
        ThemePreferences(theme, *_storage, log).load(); // as at start
        // Built without the log, so the entries counted below come from the theme's load alone.
        const SettingsNotifier settings(*_storage);

        Result<QVariant> read;
        QVariant held;
        if (key == SettingsKeys::uiScale.key()) {
            read = asVariant(_storage->get(SettingsKeys::uiScale));
            held = theme.state()->uiScale();
        } else {
            read = asVariant(_storage->get(SettingsKeys::autoUpdate));
            held = settings.state()->autoUpdate();
        }
        QCOMPARE(held, shown);
        QCOMPARE(read.ok(), readable);
        if (read)
            QCOMPARE(read.value(), held);
        else
            QVERIFY2(read.error().contains(key), qPrintable(read.error()));
        if (key == SettingsKeys::uiScale.key()) { // the theme's load fails as that read does, in the same words
            const QList<LogEntry> entries = log.entries();
            QCOMPARE(entries.size(), readable ? 0 : 1);
            if (!readable)
                QCOMPARE(entries.first().detail().value_or(QString()), read.error());
        }
    }

    void settersStoreFirstThenShow()
    {
        SettingsNotifier holder(*_storage);
        QSignalSpy changes(&holder, &StateNotifier::stateChanged);
        bool storedWhenShown = false;
        // Runs on every change and overwrites the flag, so the flag has to be checked before the
        // next setter appends another frame to the file.
        connect(&holder, &StateNotifier::stateChanged, this, [&] {
            storedWhenShown =
                readAll(settingsFile()).endsWith(BoxCodec::encodePut(QStringLiteral("minimizeToTray"), true).value());
        });
        // The task is kept rather than awaited at once, to look at the state while the write is
        // still under way.
        auto pending = holder.setMinimizeToTray(true);
        QCOMPARE(holder.state()->minimizeToTray(), false); // not before the write
        QVERIFY(QCoro::waitFor(std::move(pending)));
        QVERIFY(storedWhenShown);
        QCOMPARE(*holder.state(), AppSettings(false, true, true));
        QVERIFY(QCoro::waitFor(holder.setRunAtStartup(true)));
        QVERIFY(QCoro::waitFor(holder.setRunAtStartup(true)));
        QVERIFY(QCoro::waitFor(holder.setAutoUpdate(false)));
        // One for minimizeToTray, two for runAtStartup and one for autoUpdate: setting a value it
        // already has is stored and signalled again.
        QCOMPARE(changes.count(), 4);
        QCOMPARE(*holder.state(), AppSettings(true, true, false));
        // Both writes of the same value reached the file.
        QCOMPARE(readAll(settingsFile()).count(QByteArray("runAtStartup")), 2);
        // The holder above was built on the store closed here and must not be used from now on; a
        // new one reads the reopened file.
        _storage.reset();
        openStore();
        QCOMPARE(*SettingsNotifier(*_storage).state(), AppSettings(true, true, false));
    }

    // Whether the devices page's "Not connected" sections are open is kept
    // as the switches are: stored first, then shown, and read back at start.
    void theNotConnectedSectionsAreASetting()
    {
        SettingsNotifier holder(*_storage);
        QVERIFY(!holder.state()->notConnectedOpen());
        auto pending = holder.setNotConnectedOpen(true);
        QVERIFY(!holder.state()->notConnectedOpen()); // not before the write
        QVERIFY(QCoro::waitFor(std::move(pending)));
        QVERIFY(holder.state()->notConnectedOpen());
        QVERIFY(
            readAll(settingsFile()).endsWith(BoxCodec::encodePut(QStringLiteral("notConnectedOpen"), true).value()));
        _storage.reset();
        openStore();
        QCOMPARE(*SettingsNotifier(*_storage).state(), AppSettings(false, false, true, true));
    }

    void aFailedWriteKeepsTheOldState()
    {
        SettingsNotifier holder(*_storage);
        // The lambda bounds the limit's life: it covers the whole wait for the write and is gone
        // before the checks run.
        const Result<> r = [&holder] {
            FileSizeLimit noRoom(0);
            return QCoro::waitFor(holder.setAutoUpdate(false));
        }();
        QVERIFY(!r);
        QCOMPARE(holder.state()->autoUpdate(), true);
        // The store's own memory must not keep the refused value either; the key was never stored,
        // so this is the default.
        QCOMPARE(_storage->get(SettingsKeys::autoUpdate).value(), true);
    }

    void interleavedSettersLoseNothing()
    {
        SettingsNotifier holder(*_storage);
        // Both setters start before either is awaited. If each built its new state from a copy
        // taken at its start, the one finishing last would undo the other, giving (true, false,
        // true) or (false, true, true).
        auto a = holder.setRunAtStartup(true);
        auto b = holder.setMinimizeToTray(true);
        QVERIFY(QCoro::waitFor(std::move(b)) && QCoro::waitFor(std::move(a)));
        QCOMPARE(*holder.state(), AppSettings(true, true, true));
    }

    // The switch acts on a real autostart entry in the temporary HOME.
    void runAtStartupAddsAndRemovesTheEntry()
    {
        // Spelled out rather than asked of the item, so the test also pins where the entry is put.
        const QString entry = _home->path() + QStringLiteral("/.config/autostart/sonalyn.desktop");
        XdgLoginItem item(QStringLiteral("/usr/local/bin/sonalyn"));
        LogService log([] { return QString(); });
        SettingsNotifier holder(*_storage, item, log);
        QVERIFY(QCoro::waitFor(holder.setRunAtStartup(true)));
        QVERIFY(readAll(entry).contains("Exec=\"/usr/local/bin/sonalyn\" --at-login\n"));
        QVERIFY(holder.state()->runAtStartup());
        // The other switches leave it alone.
        QVERIFY(QCoro::waitFor(holder.setMinimizeToTray(true)));
        QVERIFY(QFileInfo::exists(entry));
        QVERIFY(QCoro::waitFor(holder.setRunAtStartup(false)));
        QVERIFY(!QFileInfo::exists(entry));
        QCOMPARE(_storage->get(SettingsKeys::runAtStartup).value(), false);
        // Adding and removing the entry may be logged, but not as a problem.
        for (const LogEntry &e : log.entries())
            QCOMPARE(e.level(), LogLevel::info);
    }

    // An entry that can't be written: one ERROR with the reason; the switch
    // is stored and shown all the same.
    void anEntryThatCannotBeWrittenIsLoggedAndTheSwitchStillChanges()
    {
        // A plain file stands where the folder should be, so the entry has no place to go.
        QVERIFY(writeFile(_home->path() + QStringLiteral("/.config/autostart"), "a file, not a folder"));
        XdgLoginItem item(QStringLiteral("/usr/local/bin/sonalyn"));
        LogService log([] { return QString(); });
        SettingsNotifier holder(*_storage, item, log);
        // The result tells whether the switch was stored; the failed entry shows up only in the
        // log.
        QVERIFY(QCoro::waitFor(holder.setRunAtStartup(true)));
        QVERIFY(holder.state()->runAtStartup());
        QCOMPARE(_storage->get(SettingsKeys::runAtStartup).value(), true);
        QCOMPARE(log.entries().size(), 1);
        const LogEntry e = log.entries().first();
        QCOMPARE(e.level(), LogLevel::error);
        QCOMPARE(e.source(), QStringLiteral("SettingsNotifier"));
        QCOMPARE(e.message(), QStringLiteral("Could not add the start-at-login entry"));
        QVERIFY2(e.detail() && e.detail()->contains(_home->path() + QStringLiteral("/.config/autostart")),
                 qPrintable(e.detail().value_or(QString())));
    }

    // A switch the store did not take does not act either.
    void aFailedWriteLeavesTheEntryAlone()
    {
        XdgLoginItem item(QStringLiteral("/usr/local/bin/sonalyn"));
        LogService log([] { return QString(); });
        SettingsNotifier holder(*_storage, item, log);
        const Result<> r = [&holder] {
            FileSizeLimit noRoom(0);
            return QCoro::waitFor(holder.setRunAtStartup(true));
        }();
        QVERIFY(!r);
        QVERIFY(!holder.state()->runAtStartup());
        QVERIFY(!QFileInfo::exists(item.entryPath()));
        // The caller learns of the refused write from the result, and the log stays empty.
        QVERIFY(log.entries().isEmpty());
    }
};

// The waits need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TstSettingsNotifier)
#include "tst_SettingsNotifier.moc"
