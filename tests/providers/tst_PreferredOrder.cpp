/*
 * Drives the preferred device order from its stored form to the default it picks, with real
 * storage, device list and policy objects over a scripted device source. A test writes an order,
 * starts the device list, then replaces the source's devices; the source signals the change, the
 * list is read again, and the policy may ask the source for another default. Much of this runs on
 * the event loop, so the tests wait for the list to match the source before they compare. Each
 * test builds the objects anew, the temporary home first, and takes them down in reverse, since
 * the later ones hold references to the earlier.
 */
#include "core/logging/LogService.h"
#include "core/storage/BoxCodec.h"
#include "core/storage/StorageService.h"
#include "platform/DeviceSource.h"
#include "platform/UserDirs.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceMemory.h"
#include "providers/PreferredDefaults.h"
#include "providers/PreferredOrder.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

// Blocks the test until the coroutine ends, but keeps the event loop turning meanwhile, so signals
// and other coroutines may run inside the call. The task is taken by value and moved on because it
// can't be copied.
template <typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The prefix keeps an output and an input of the same name apart: "S" is "test-out-S" as an output
// and "test-in-S" as an input.
QString idOf(AudioDeviceType type, const QString &name)
{
    return (type == AudioDeviceType::output ? QStringLiteral("test-out-") : QStringLiteral("test-in-")) + name;
}

// "S* H": the devices S and H of `type`, S the default.
QList<AudioDevice> devicesOf(AudioDeviceType type, const QString &text)
{
    QList<AudioDevice> out;
    // Skipping empty parts makes an empty text an empty list rather than one device without a
    // name.
    for (QString name : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The star is read before it is stripped, because both the id and the name below must be
        // free of it: "H*" gives the id "test-out-H" with the default flag set.
        const bool isDefault = name.endsWith(QLatin1Char('*'));
        name.remove(QLatin1Char('*'));
        out << AudioDevice(idOf(type, name), name, std::nullopt, type, isDefault, QStringLiteral("test"));
    }
    return out;
}

// A system whose devices the test plugs and unplugs, and that makes a
// device the default when asked, as a sound server does.
class SwitchingSource final : public DeviceSource
{
public:
    QList<AudioDevice> devices;
    // Holds requests from a test's own choice as well as from the order, so a test that counts the
    // order's switches compares sizes before and after an event.
    QStringList made; // every device made the default, in order

    Facts facts() const override { return {QStringLiteral("A test's list"), QStringLiteral("By id")}; }
    Capabilities capabilities() const override { return {true, false, false}; }
    QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds) override
    {
        // Hands out a copy, so a later plug or change of default doesn't alter a listing already
        // given.
        co_return QList<AudioDevice>(devices);
    }
    // Moves the default mark within the list and emits nothing, so the holder has to pick up the
    // new default without a devicesChanged signal. The id comes by value, which keeps it alive for
    // as long as the coroutine runs.
    QCoro::Task<Result<>> makeDefault(QString deviceId) override
    {
        made << deviceId;
        // The type is looked up from the id, because the default is kept per type: making an input
        // the default must leave the default output alone. An id that isn't in the list counts as
        // an output.
        AudioDeviceType type = AudioDeviceType::output;
        for (const AudioDevice &d : devices)
            if (d.id() == deviceId)
                type = d.type();
        // Each device of the type is rebuilt with its flag recomputed, which clears the old
        // default and sets the new one in one pass. With "S* H" and a request for H, the list
        // becomes "S H*".
        for (AudioDevice &d : devices)
            if (d.type() == type)
                d = AudioDevice(d.id(), d.systemName(), d.customName(), d.type(), d.id() == deviceId,
                                d.detectionMethod());
        co_return {};
    }
    // Replaces the whole list, default marks included, so the caller must star the device that the
    // system would have as default after the event. The list is set before the signal, so a
    // listing begun by a slot already sees the new devices.
    void plug(QList<AudioDevice> now)
    {
        devices = std::move(now);
        emit devicesChanged();
    }
};

// Gives the system's name for the device, without the test prefix, so it compares directly with
// the short names in the test tables. Empty when the type has no default.
QString defaultOf(const AudioDevicesNotifier &holder, AudioDeviceType type)
{
    for (const AudioDevice &d : holder.state()->devices())
        if (d.type() == type && d.isDefault())
            return d.systemName();
    return {};
}

} // namespace

// The order in a real store in a fresh HOME, applied by the real device list
// holder to a system the test plugs devices into.
class TstPreferredOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;
    // Shared by the storage-side and device-side objects; it stays alive across closeStore(), so a
    // test can reopen the store with the same log.
    std::unique_ptr<LogService> _log;
    std::unique_ptr<StorageService> _storage;
    std::unique_ptr<DeviceMemory> _memory;
    std::unique_ptr<PreferredOrder> _order;
    std::unique_ptr<SwitchingSource> _source;
    std::unique_ptr<AudioDevicesNotifier> _devices;
    std::unique_ptr<PreferredDefaults> _defaults;

    // Needs the home and the log to exist. The storage must be initialised before the memory and
    // the order are built on it.
    void openStore()
    {
        _storage = std::make_unique<StorageService>(&UserDirs::documentsDir);
        const Result<> opened = wait(_storage->init());
        // The error text is asked for only when opening failed.
        QVERIFY2(opened, qPrintable(opened ? QString() : opened.error()));
        _memory = std::make_unique<DeviceMemory>(*_storage, *_log);
        _order = std::make_unique<PreferredOrder>(*_storage, *_memory, *_log);
    }
    // Drops the users before what they refer to: the policy before the list and the order, and
    // these before the memory and the storage. Resetting an empty pointer does nothing, so this
    // also serves tests that never started the devices. The source and the log stay, and
    // openStore() may follow to act as a restart.
    void closeStore()
    {
        _defaults.reset();
        _devices.reset();
        _order.reset();
        _memory.reset();
        _storage.reset();
    }
    // The holder and the order's policy over the source, after its first listing.
    void startDevices()
    {
        _devices = std::make_unique<AudioDevicesNotifier>(*_source, *_memory, *_log, 1h);
        // The policy is attached before start(), so the first listing can already lead to a
        // switch; a table row below relies on that.
        _defaults = std::make_unique<PreferredDefaults>(*_devices, *_order, *_log);
        _devices->start();
        // Waits for the first data only. A switch that this listing leads to may still be under
        // way, so callers go on to settled().
        QVERIFY(QTest::qWaitFor([this] { return _devices->state()->isData(); }, 10000));
    }
    // Waits until the holder shows exactly the source's devices and defaults.
    bool settled()
    {
        // Compares ids, default marks and sequence: "S* H" must show as "test-out-S*",
        // "test-out-H". It can hold just before the policy asks for a switch, since the holder
        // then matches the source as plugged; a test that expects a switch waits for the request
        // and then calls this again. False after ten seconds without a match.
        return QTest::qWaitFor(
            [this] {
                QStringList shown, system;
                for (const AudioDevice &d : _devices->state()->devices())
                    shown << d.id() + (d.isDefault() ? QStringLiteral("*") : QString());
                for (const AudioDevice &d : _source->devices)
                    system << d.id() + (d.isDefault() ? QStringLiteral("*") : QString());
                return _devices->state()->isData() && shown == system;
            },
            10000);
    }
    // Takes names without stars; a star would end up in the id and match no device. An empty text
    // gives an empty order.
    QStringList idsOf(AudioDeviceType type, const QString &names)
    {
        QStringList ids;
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            ids << idOf(type, name);
        return ids;
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so no order or
    // device carries over from one row to the next.
    void init()
    {
        _home = std::make_unique<TestHome>();
        _log = std::make_unique<LogService>([] { return QString(); });
        _source = std::make_unique<SwitchingSource>();
        openStore();
    }
    // Runs after a failed test too. The policy and the list go before the source they work on, and
    // the home goes last because the store's files lie in it.
    void cleanup()
    {
        closeStore();
        _source.reset();
        _log.reset();
        _home.reset();
    }

    // Stored in a box of its own: the boxes an earlier build reads keep their
    // bytes, and the order outlives the process, repeats dropped.
    void theOrderIsStoredApartAndSurvivesARestart()
    {
        const QString settings = _home->storeDir() + QStringLiteral("/settings.dolm");
        const QString names = _home->storeDir() + QStringLiteral("/devicenames.dolm");
        // Gives the names box content first, so the later comparison of its bytes is made against
        // a real entry.
        QVERIFY(wait(_storage->setCustomName(QStringLiteral("test-out-H"), QStringLiteral("Headset"))));
        const QByteArray settingsBefore = readAll(settings), namesBefore = readAll(names);
        // The second H is dropped and the first keeps its place: H, S, H is stored as H, S.
        QVERIFY(wait(_order->set(AudioDeviceType::output, {QStringLiteral("test-out-H"), QStringLiteral("test-out-S"),
                                                           QStringLiteral("test-out-H")})));
        QVERIFY(wait(_order->set(AudioDeviceType::input, {QStringLiteral("test-in-M")})));
        QCOMPARE(readAll(settings), settingsBefore);
        QCOMPARE(readAll(names), namesBefore);
        // A missing file has size 0 here, so this checks both that the box exists and that
        // something was written.
        QVERIFY(QFileInfo(_home->storeDir() + QStringLiteral("/deviceorder.dolm")).size() > 0);
        closeStore();

        // New objects over the same directory: what they return can only have come from disk.
        openStore();
        QCOMPARE(_order->ids(AudioDeviceType::output),
                 (QStringList{QStringLiteral("test-out-H"), QStringLiteral("test-out-S")}));
        QCOMPARE(_order->ids(AudioDeviceType::input), QStringList{QStringLiteral("test-in-M")});
        // Setting an empty list is a valid change that clears the type's order.
        QVERIFY(wait(_order->set(AudioDeviceType::input, {})));
        QVERIFY(_order->ids(AudioDeviceType::input).isEmpty());
    }

    // A value of another shape (another build's, or a damaged one) is no
    // order: the program starts, and the first change replaces it.
    void aStoredValueOfAnotherShapeIsNoOrder_data()
    {
        QTest::addColumn<QByteArray>("frame");
        // Each row is a well-formed entry under the key of the output order, with a value that
        // isn't a list of ids, so reading the box succeeds and only the value has to be turned
        // down.
        QTest::newRow("text") << BoxCodec::encodePut(QStringLiteral("output"), QStringLiteral("test-out-H")).value();
        QTest::newRow("number") << BoxCodec::encodePut(QStringLiteral("output"), 3.0).value();
        QTest::newRow("null") << BoxCodec::encodePut(QStringLiteral("output"), BoxValue()).value();
    }
    void aStoredValueOfAnotherShapeIsNoOrder()
    {
        QFETCH(QByteArray, frame);
        // The store is closed before its file is overwritten, so that the frame is what the next
        // opening reads.
        closeStore();
        writeFile(_home->storeDir() + QStringLiteral("/deviceorder.dolm"), frame);
        openStore();
        QVERIFY(_order->ids(AudioDeviceType::output).isEmpty());
        // Adding to the unusable value starts from an empty order, so the result is this one id.
        QVERIFY(wait(_order->add(QStringLiteral("test-out-S"), AudioDeviceType::output)));
        QCOMPARE(_order->ids(AudioDeviceType::output), QStringList{QStringLiteral("test-out-S")});
    }

    void movesAndRemovalsKeepTheRest_data()
    {
        // Every row starts from "A B C". Moves past either end must succeed and change nothing,
        // adding a known device keeps its place, and a new one goes last.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("after");
        QTest::newRow("up") << "up"
                            << "B"
                            << "B A C";
        QTest::newRow("up at the top") << "up"
                                       << "A"
                                       << "A B C";
        QTest::newRow("down") << "down"
                              << "B"
                              << "A C B";
        QTest::newRow("down at the bottom") << "down"
                                            << "C"
                                            << "A B C";
        QTest::newRow("remove") << "remove"
                                << "B"
                                << "A C";
        QTest::newRow("add again") << "add"
                                   << "A"
                                   << "A B C";
        QTest::newRow("add") << "add"
                             << "D"
                             << "A B C D";
    }
    void movesAndRemovalsKeepTheRest()
    {
        QFETCH(QString, step);
        QFETCH(QString, device);
        QFETCH(QString, after);
        const auto type = AudioDeviceType::output;
        QVERIFY(wait(_order->set(type, idsOf(type, QStringLiteral("A B C")))));
        const QString id = idOf(type, device);
        // A step of -1 moves towards the front, which is the higher preference, and 1 towards the
        // back.
        Result<> done;
        if (step == QLatin1String("up"))
            done = wait(_order->move(id, type, -1));
        else if (step == QLatin1String("down"))
            done = wait(_order->move(id, type, 1));
        else if (step == QLatin1String("remove"))
            done = wait(_order->remove(id, type));
        else
            done = wait(_order->add(id, type));
        QVERIFY(done);
        QCOMPARE(_order->ids(type), idsOf(type, after));
    }

    // A device put in the order is remembered: while away, it is still
    // shown by its name, and a name may pick it for the order.
    void anAwayDeviceOfTheOrderKeepsItsName()
    {
        _source->devices = devicesOf(AudioDeviceType::output, QStringLiteral("S* Headset"));
        startDevices();
        const QString headset = idOf(AudioDeviceType::output, QStringLiteral("Headset"));
        QVERIFY(wait(_order->add(headset, AudioDeviceType::output)));
        // The device's facts may reach the storage after add() has returned, so the test waits for
        // them before unplugging; otherwise the name might not be there to look up.
        QVERIFY(QTest::qWaitFor([this, headset] { return _storage->getAllDeviceFacts().value().contains(headset); }));
        _source->plug(devicesOf(AudioDeviceType::output, QStringLiteral("S*")));
        QVERIFY(settled());
        const QList<PreferredOrder::Entry> entries = _order->entries(AudioDeviceType::output, *_devices->state());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].name, QStringLiteral("Headset"));
        QCOMPARE(entries[0].present, false);
        // The headset is listed although it is away and already in the order, after the device
        // that is present.
        QStringList candidates;
        for (const AudioDevice &d : _order->candidates(AudioDeviceType::output, *_devices->state()))
            candidates << d.displayName();
        QCOMPARE(candidates, (QStringList{QStringLiteral("S"), QStringLiteral("Headset")}));
    }

    // One listing at the start, then one event: who comes or goes. The
    // system's answer to a change (its own fallback when the default goes)
    // is in `after`; `switches` counts the order's switches at that event.
    void theOrderChoosesWhenDevicesComeAndGo_data()
    {
        QTest::addColumn<AudioDeviceType>("type");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("atStart");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("switches");
        const auto out = AudioDeviceType::output;
        // H ranks above the default S, so its arrival costs one switch.
        QTest::newRow("connect above the default") << out << "H S"
                                                   << "S*"
                                                   << "S"
                                                   << "S* H"
                                                   << "H" << 1;
        QTest::newRow("connect below the default") << out << "H S"
                                                   << "H*"
                                                   << "H"
                                                   << "H* S"
                                                   << "H" << 0;
        QTest::newRow("connect outside the order") << out << "H S"
                                                   << "S*"
                                                   << "S"
                                                   << "S* M"
                                                   << "S" << 0;
        // A device of the order beats one outside it, whatever the system prefers.
        QTest::newRow("the order above a default outside it") << out << "H"
                                                              << "M*"
                                                              << "M"
                                                              << "M* H"
                                                              << "H" << 1;
        // The system falls back to M when H goes, but S is the best of the order still present, so
        // one switch follows.
        QTest::newRow("the default goes") << out << "H S"
                                          << "H* S M"
                                          << "H"
                                          << "S M*"
                                          << "S" << 1;
        // The system's own fallback is already the order's choice, so nothing is asked of it.
        QTest::newRow("the default goes to the order's choice") << out << "H S"
                                                                << "H* S M"
                                                                << "H"
                                                                << "S* M"
                                                                << "S" << 0;
        // With H away nothing in the order can be chosen, and the system's M stands.
        QTest::newRow("none of the order present") << out << "H"
                                                   << "S* M"
                                                   << "S"
                                                   << "M*"
                                                   << "M" << 0;
        QTest::newRow("another device goes") << out << "H S"
                                             << "S* M"
                                             << "S"
                                             << "S*"
                                             << "S" << 0;
        // The event reports the same devices again, which must not cause a request.
        QTest::newRow("at start") << out << "H S"
                                  << "S H* M"
                                  << "H"
                                  << "S H* M"
                                  << "H" << 0;
        // The switch from M to S happens at the start, before counting begins, so the event itself
        // counts 0.
        QTest::newRow("at start, the default outside it") << out << "H S"
                                                          << "S M*"
                                                          << "S"
                                                          << "S*"
                                                          << "S" << 0;
        QTest::newRow("an input comes") << AudioDeviceType::input << "Mic Cam"
                                        << "Cam*"
                                        << "Cam"
                                        << "Cam* Mic"
                                        << "Mic" << 1;
        QTest::newRow("no order") << out << ""
                                  << "S*"
                                  << "S"
                                  << "S* H"
                                  << "S" << 0;
    }
    void theOrderChoosesWhenDevicesComeAndGo()
    {
        QFETCH(AudioDeviceType, type);
        QFETCH(QString, order);
        QFETCH(QString, start);
        QFETCH(QString, atStart);
        QFETCH(QString, after);
        QFETCH(QString, chosen);
        QFETCH(int, switches);
        // Stored before the devices start, so the first listing is judged by this order.
        QVERIFY(wait(_order->set(type, idsOf(type, order))));
        _source->devices = devicesOf(type, start);
        startDevices();
        QVERIFY(settled());
        QCOMPARE(defaultOf(*_devices, type), atStart);
        // Leaves out requests made at the start, so the difference below belongs to the event
        // alone.
        const qsizetype before = _source->made.size();
        QSignalSpy told(_defaults.get(), &PreferredDefaults::switched);

        _source->plug(devicesOf(type, after));
        QVERIFY(settled());
        // Waits for at least the expected number, since the holder can match the source before the
        // request is made. The exact count is compared further down, once extra requests have had
        // their chance; for 0 this returns at once.
        QVERIFY(QTest::qWaitFor([&] { return _source->made.size() - before >= switches; }, 10000));
        QCoreApplication::processEvents(); // an extra switch would have been asked by now
        // The request changed the source's default, so the holder has to catch up again before its
        // default is read.
        QVERIFY(settled());
        QCOMPARE(defaultOf(*_devices, type), chosen);
        QCOMPARE(_source->made.size() - before, qsizetype(switches));
        QCOMPARE(told.size(), switches);
        if (switches)
            QCOMPARE(told.first().at(1).toString(), chosen);
    }

    // A device that comes while the list follows a change of the default
    // (before any report of the system's) is shown, not only noted.
    void aDeviceFoundWhileFollowingTheDefaultIsShown()
    {
        _source->devices = devicesOf(AudioDeviceType::output, QStringLiteral("S*"));
        startDevices();
        // Assigned directly instead of through plug(), so no signal is sent and the holder can
        // learn of H only by following the default.
        _source->devices = devicesOf(AudioDeviceType::output, QStringLiteral("S* H"));
        wait(_devices->followDefaults());
        QVERIFY(settled());
    }

    // A choice by hand stands while nothing comes or goes; the next device
    // that comes applies the order again. The order itself never changes.
    void aChoiceByHandStandsUntilADeviceComes()
    {
        const auto out = AudioDeviceType::output;
        QVERIFY(wait(_order->set(out, idsOf(out, QStringLiteral("H S B")))));
        _source->devices = devicesOf(out, QStringLiteral("S* B"));
        startDevices();
        // Goes through the holder, which passes it to the source; the count of 1 below also shows
        // that the start asked for no switch, S being the best device present.
        QVERIFY(wait(_devices->makeDefault(idOf(out, QStringLiteral("B")))));
        QVERIFY(settled());
        QCOMPARE(defaultOf(*_devices, out), QStringLiteral("B"));
        QCOMPARE(_source->made.size(), 1);
        // M isn't in the order, so its arrival leaves B in place even though S ranks above B.
        _source->plug(devicesOf(out, QStringLiteral("S B* M")));
        QVERIFY(settled());
        QCOMPARE(defaultOf(*_devices, out), QStringLiteral("B"));
        // H is in the order and ranks first, so its arrival ends the choice by hand with the
        // second request.
        _source->plug(devicesOf(out, QStringLiteral("S B* M H")));
        QVERIFY(QTest::qWaitFor([&] { return _source->made.size() == 2; }, 10000));
        QVERIFY(settled());
        QCOMPARE(defaultOf(*_devices, out), QStringLiteral("H"));
        QCOMPARE(_order->ids(out), idsOf(out, QStringLiteral("H S B")));
    }
};

// Supplies an application without a GUI, whose event loop the waits above need.
QTEST_GUILESS_MAIN(TstPreferredOrder)
#include "tst_PreferredOrder.moc"
