/*
 * Checks that device names, device facts and the preferred order survive export to a JSON file and
 * import into a store, and that a refused or failed import leaves the store as it was. Names and
 * facts start in a StorageService, go out through DeviceMemory or NamesTransfer as bytes, and come
 * back through parseImport, planImport and importNames, in that order, since each step takes the
 * result of the one before. The tests share one fixture: a temporary home and a store opened
 * inside it, made anew for each test and each data row. Several tests close the store and open it
 * again, so that what they compare comes from the files and not from memory.
 */
#include "core/logging/LogService.h"
#include "core/storage/Box.h"
#include "core/storage/BoxCodec.h"
#include "core/storage/StorageService.h"
#include "models/AudioDevice.h"
#include "platform/UserDirs.h"
#include "providers/DeviceMemory.h"
#include "providers/NamesTransfer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <csignal>

// QTest::addColumn and QFETCH carry values in a QVariant, so a BoxValue column needs its type
// declared to the meta-type system, outside any namespace and before the first use.
Q_DECLARE_METATYPE(BoxValue)

using namespace Qt::StringLiterals;

namespace {

// Runs the event loop until the coroutine has finished and hands back its result, which lets a
// test use the store's asynchronous calls in a plain expression such as QVERIFY(wait(...)). It
// needs the application object that QTEST_MAIN creates.
template <typename T> T wait(QCoro::Task<T> task)
{
    // A QCoro task can be moved but not copied, so it has to be passed on with std::move.
    return QCoro::waitFor(std::move(task));
}

// Gives back a store that has finished init(), so callers can read and write at once. A TestHome
// must be in place first, as the store's directory is looked up through UserDirs. A failure ends
// the whole run with qFatal, because QVERIFY leaves its function with a bare return and can't be
// used in one that returns a value.
std::unique_ptr<StorageService> openStore()
{
    auto storage = std::make_unique<StorageService>(&UserDirs::documentsDir);
    const Result<> r = wait(storage->init());
    if (!r)
        qFatal("init failed: %s", qPrintable(r.error()));
    return storage;
}

// These ids are also spelled out in the hand-written JSON and the expected messages further down,
// so a change here must be made there too. As text, the headset's id sorts before the other two,
// which the export format test relies on.
const QString Speakers = QStringLiteral("linux-out-1001");
const QString Headset = QStringLiteral("linux-in-2002");
const QString Dock = QStringLiteral("linux-out-3003");

// lastSeen is in milliseconds since the epoch, and 0 stands for a device that is present now.
DeviceFacts facts(const QString &systemName, AudioDeviceType type, qint64 lastSeen, bool hidden = false)
{
    return {systemName, type, lastSeen, hidden};
}

// A names file as JSON, with `devices` as given.
QByteArray namesFile(const QJsonArray &devices, int version = 1)
{
    // The version is a parameter so that a row can ask for 2 and be refused as newer; the other
    // callers take 1, the version the importer accepts.
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("sonalyn-names")},
                                     {QStringLiteral("version"), version},
                                     {QStringLiteral("exported"), QStringLiteral("2025-03-01T10:00:00Z")},
                                     {QStringLiteral("devices"), devices}})
        .toJson();
}

// A names file as written by hand: `devices` is the JSON text of its list.
QByteArray handWritten(const char *devices)
{
    // Joined as text because a QJsonObject can't hold the same key twice, and because the escapes
    // in the rows must reach the parser just as they are written.
    return QByteArrayLiteral(R"({"format": "sonalyn-names", "version": 1, "devices": [)") + devices + "]}";
}

// An entry with a name and no facts: without a system name and a type, parseImport leaves the
// device's facts unset. Tests that need facts insert those fields afterwards.
QJsonObject named(const QString &id, const QString &name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("customName"), name}};
}

} // namespace

class TstNamesTransfer : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHome> _home;
    // Declared after _home, so that it is destroyed first: the store must let go of its files
    // before their directory goes away.
    std::unique_ptr<StorageService> _store;
    LogService _log{[] { return QString(); }};

    // Builds the path from the current _home, so after a test has swapped homes the same name
    // points into the new one.
    QString storeFile(const char *name) { return _home->storeDir() + QLatin1Char('/') + QLatin1String(name); }
    // Raw contents of the settings, names and facts files, in a fixed order, so two snapshots can
    // be compared byte for byte. This also catches a rewrite that would leave the same values
    // behind.
    QList<QByteArray> storeBytes()
    {
        return {readAll(storeFile("settings.dolm")), readAll(storeFile("devicenames.dolm")),
                readAll(storeFile("devicefacts.dolm"))};
    }

    // Two names and three devices' facts, one device hidden and one present now.
    void fillStore(StorageService &store)
    {
        // The accent here and the quotes in the next name make the round trip cover text outside
        // ASCII and text that JSON has to escape.
        QVERIFY(wait(store.setCustomName(Speakers, QStringLiteral("Desk \u00e9 speakers"))));
        QVERIFY(wait(store.setCustomName(Headset, QStringLiteral("Headset \"mic\""))));
        QVERIFY(
            wait(store.setDeviceFacts(Speakers, facts(QStringLiteral("Built-in Audio"), AudioDeviceType::output, 0))));
        // The time ends in 123 ms so that an export which rounded to whole seconds would fail the
        // comparison of facts.
        QVERIFY(wait(store.setDeviceFacts(
            Headset, facts(QStringLiteral("USB Headset"), AudioDeviceType::input, 1740823200123))));
        // The dock gets facts but no custom name, so it is exported with a null name and an import
        // has to carry it by its facts alone.
        QVERIFY(wait(
            store.setDeviceFacts(Dock, facts(QStringLiteral("Dock"), AudioDeviceType::output, 1700000000000, true))));
    }

private slots:
    // A write past the process's file size limit raises SIGXFSZ, which by default kills the
    // process. Ignored, the write fails with an error instead, and that is what the last test
    // needs to see.
    void initTestCase() { std::signal(SIGXFSZ, SIG_IGN); }
    // Qt Test calls this before each test function and again for each data row, so no row sees
    // what another one stored. The home comes first because openStore() looks for its directory
    // there.
    void init()
    {
        _home = std::make_unique<TestHome>();
        _store = openStore();
    }
    // Runs after a failed test as well, so it has to undo whatever a test left behind when a check
    // made it return early.
    void cleanup()
    {
        // The fault injector outlives the test that set it, and its lambda refers to a local
        // variable of that test. It is cleared before the store is closed, so that no file
        // operation from here on can call it.
        Box::setFaultInjector({});
        _store.reset();
        _home.reset();
    }

    // Written to a real file and read into a store of another HOME: the
    // same names and facts, every one.
    void aRoundTripIntoAnEmptyStoreGivesTheSameNames()
    {
        fillStore(*_store);
        // DeviceMemory is built on the spot for each call here and keeps nothing between them that
        // the tests count on; the state lives in the store.
        const Result<QByteArray> exported = DeviceMemory(*_store, _log).exportNames();
        QVERIFY(exported);
        // The file goes into a directory of its own and not under the home, as the home is
        // replaced before the file is read back.
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("names.json"));
        QVERIFY(NamesTransfer::writeFile(path, exported.value()));
        // Copies of what the first store held, taken while it is still open, as the yardstick for
        // the second one.
        const CustomNamesMap names = _store->getAllCustomNames().value();
        const DeviceFactsMap known = _store->getAllDeviceFacts().value();
        // The first store is closed before its home is replaced below.
        _store.reset();

        _home = std::make_unique<TestHome>();
        _store = openStore();
        const Result<QByteArray> bytes = NamesTransfer::readFile(path);
        QVERIFY(bytes);
        const Result<NamesTransfer::File> file = NamesTransfer::parseImport(bytes.value());
        QVERIFY2(file, qPrintable(file ? QString() : file.error()));
        const Result<NamesTransfer::Plan> plan = DeviceMemory(*_store, _log).planImport(file.value());
        QVERIFY(plan);
        // The speakers and the headset have names this store lacks, which makes 2 new. The dock
        // has no name in the file and none here, so it counts as the same.
        QCOMPARE(plan.value().summary(), QStringLiteral("2 new, 1 the same, 0 different"));
        // The list of choices is empty because the plan has no conflicts to settle.
        const Result<NamesTransfer::Outcome> done = wait(DeviceMemory(*_store, _log).importNames(plan.value(), {}));
        QVERIFY2(done, qPrintable(done ? QString() : done.error()));
        // Two names are written but three facts: the dock counts as the same in the plan, yet its
        // facts are still brought in.
        QCOMPARE(done.value().names, 2);
        QCOMPARE(done.value().facts, 3);
        // Turns a map into a list of pairs ordered by id, so the comparison doesn't hang on the
        // order in which the map is walked. The map is taken by value, which lets a temporary be
        // passed in.
        const auto sorted = [](auto map) {
            QList<std::pair<QString, typename decltype(map)::mapped_type>> items;
            for (const auto &[key, value] : map.asKeyValueRange())
                items.append({key, value});
            std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            return items;
        };
        QCOMPARE(sorted(_store->getAllCustomNames().value()), sorted(names));
        QCOMPARE(sorted(_store->getAllDeviceFacts().value()), sorted(known));
        // And so on the disk.
        _store.reset();
        _store = openStore();
        QCOMPARE(sorted(_store->getAllCustomNames().value()), sorted(names));
        QCOMPARE(sorted(_store->getAllDeviceFacts().value()), sorted(known));
        // A second export of the same store says the same (but for its date).
        const auto devices = [](const QByteArray &json) { return QJsonDocument::fromJson(json)[u"devices"_s]; };
        QCOMPARE(devices(DeviceMemory(*_store, _log).exportNames().value()), devices(exported.value()));
    }

    void theExportIsTheDocumentedFormat()
    {
        // The speakers get a name without facts and the headset facts without a name, so one
        // export shows both shapes an entry can take.
        QVERIFY(wait(_store->setCustomName(Speakers, QStringLiteral("Desk"))));
        QVERIFY(wait(_store->setDeviceFacts(
            Headset, facts(QStringLiteral("USB Headset"), AudioDeviceType::input, 1740823200123))));
        // Calls the exporter itself, with a given time, because the \"exported\" stamp could not
        // be compared with a fixed text if it were the current time.
        const QByteArray bytes =
            NamesTransfer::exportNames(_store->getAllCustomNames().value(), _store->getAllDeviceFacts().value(),
                                       QDateTime::fromMSecsSinceEpoch(1740823200000).toUTC());
        QVERIFY(bytes.contains("\n    \"devices\"")); // indented
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(root[u"format"_s].toString(), QStringLiteral("sonalyn-names"));
        QCOMPARE(root[u"version"_s].toInt(), 1);
        QCOMPARE(root[u"exported"_s].toString(), QStringLiteral("2025-03-01T10:00:00Z"));
        const QJsonArray devices = root[u"devices"_s].toArray();
        QCOMPARE(devices.size(), 2);
        // The headset comes first, as its id sorts first as text. A missing name is written as
        // null rather than left out, and 1740823200123 ms becomes 10:00:00.123Z, with its
        // milliseconds.
        QCOMPARE(devices[0].toObject(),
                 (QJsonObject{{QStringLiteral("id"), Headset},
                              {QStringLiteral("customName"), QJsonValue()},
                              {QStringLiteral("systemName"), QStringLiteral("USB Headset")},
                              {QStringLiteral("type"), QStringLiteral("input")},
                              {QStringLiteral("lastSeen"), QStringLiteral("2025-03-01T10:00:00.123Z")},
                              {QStringLiteral("hidden"), false}}));
        // Whole objects are compared, so this also proves that an entry without facts has no
        // systemName, type, lastSeen or hidden field.
        QCOMPARE(devices[1].toObject(), named(Speakers, QStringLiteral("Desk")));
    }

    // A record of facts whose kind is not one this build knows (written by
    // hand, by another build, or with none at all) is exported as the kind
    // the device list shows for it, so the file reads back.
    void anExportReadsBackWhateverKindTheStoreHolds_data()
    {
        QTest::addColumn<BoxValue>("kind"); // nothing: the record has no kind
        QTest::addColumn<QString>("exported");
        QTest::newRow("input") << BoxValue(QStringLiteral("input")) << QStringLiteral("input");
        // The importer refuses a file whose type is \"speaker\", as a row of
        // hostileFilesAreRefused shows. Exporting the stored word unchanged would therefore give a
        // file that can't be read back.
        QTest::newRow("a kind of no known name") << BoxValue(QStringLiteral("speaker")) << QStringLiteral("output");
        QTest::newRow("empty text") << BoxValue(QString()) << QStringLiteral("output");
        QTest::newRow("not text") << BoxValue(1.0) << QStringLiteral("output");
        QTest::newRow("no kind") << BoxValue() << QStringLiteral("output");
    }
    void anExportReadsBackWhateverKindTheStoreHolds()
    {
        QFETCH(BoxValue, kind);
        QFETCH(QString, exported);
        std::vector<BoxMapEntry> record{{u"systemName"_s, u"USB Headset"_s}, {u"hidden"_s, true}};
        // A null kind leaves the field out of the record altogether, which is a different case
        // from a field with empty text.
        if (!kind.isNull())
            record.push_back({u"type"_s, kind});
        _store.reset();
        // The record is encoded and written straight to the file because setDeviceFacts takes an
        // AudioDeviceType, which can't express an unknown kind. The store is closed meanwhile and
        // reads the record when it is opened again.
        QVERIFY(writeFile(storeFile("devicefacts.dolm"), BoxCodec::encodePut(Headset, BoxMap(record)).value()));
        _store = openStore();

        const Result<QByteArray> bytes = DeviceMemory(*_store, _log).exportNames();
        QVERIFY(bytes);
        QCOMPARE(QJsonDocument::fromJson(bytes.value())[u"devices"_s][0][u"type"_s].toString(), exported);
        const Result<NamesTransfer::File> file = NamesTransfer::parseImport(bytes.value());
        QVERIFY2(file, qPrintable(file ? QString() : file.error()));
        QCOMPARE(file.value().devices.size(), 1);
        // The other fields of the record must survive when its kind is replaced. The size check
        // above comes first, as it returns from the test before an empty list could be indexed.
        QVERIFY(file.value().devices[0].facts->hidden);
    }

    // Each file is refused with its reason, and the store's files keep every byte.
    void hostileFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The expected text is only the start of the message. A row such as \"This file is
        // damaged: \" leaves the rest open, where the wording depends on the details of the error.
        QTest::addColumn<QString>("reason");
        // One character over the limit, the shortest name that must be refused.
        const QString tooLong(AudioDevice::MaxNameLength + 1, QLatin1Char('x'));
        QJsonObject wrongType = named(Dock, QStringLiteral("Dock"));
        wrongType.insert(QStringLiteral("systemName"), QStringLiteral("Dock"));
        wrongType.insert(QStringLiteral("type"), QStringLiteral("output"));
        wrongType.insert(QStringLiteral("hidden"), QStringLiteral("yes"));
        QJsonObject badType = named(Dock, QStringLiteral("Dock"));
        badType.insert(QStringLiteral("systemName"), QStringLiteral("Dock"));
        badType.insert(QStringLiteral("type"), QStringLiteral("speaker"));
        QByteArray huge = namesFile({named(Speakers, QStringLiteral("Desk"))});
        // The spaces go in after the opening brace, where JSON allows white space, so size is the
        // one thing wrong with this file. It ends up larger than the limit by the length of the
        // original text.
        huge.insert(1, QByteArray(NamesTransfer::MaxFileSize, ' ')); // valid JSON, too large
        const QByteArray valid = namesFile({named(Speakers, QStringLiteral("Desk"))});

        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n binary") << "This file is not a Sonalyn names file.";
        QTest::newRow("damaged JSON") << valid.left(valid.size() / 2) << "This file is damaged: ";
        QTest::newRow("JSON but not ours") << QByteArray(R"({"format": "other-app", "version": 1, "devices": []})")
                                           << "This file is not a Sonalyn names file.";
        QTest::newRow("a JSON list") << QByteArray("[1, 2]") << "This file is not a Sonalyn names file.";
        QTest::newRow("newer version") << namesFile({named(Speakers, QStringLiteral("Desk"))}, 2)
                                       << "This file was written by a newer Sonalyn (format version 2).";
        QTest::newRow("over 1 MB") << huge << "This file is larger than 1 MB.";
        // The first device is fine and the second is not: one bad entry refuses the whole file,
        // and the message names the device by its id.
        QTest::newRow("name too long") << namesFile({named(Speakers, QStringLiteral("ok")), named(Dock, tooLong)})
                                       << "The name for linux-out-3003 is longer than 256 characters.";
        QTest::newRow("duplicate ids") << namesFile({named(Speakers, QStringLiteral("A")),
                                                     named(Speakers, QStringLiteral("B"))})
                                       << "This file is damaged: the device linux-out-1001 is listed twice.";
        // Devices are counted from 1 in these messages, so the first entry of the list is device
        // 1.
        QTest::newRow("wrong type")
            << namesFile({wrongType})
            << "This file is damaged: device 1 has a \u201chidden\u201d that is not true or false.";
        QTest::newRow("unknown device type")
            << namesFile({badType}) << "This file is damaged: device 1 has a \u201ctype\u201d";
        QTest::newRow("name a number") << namesFile({QJsonObject{{u"id"_s, Dock}, {u"customName"_s, 5}}})
                                       << "This file is damaged: device 1 has a \u201ccustomName\u201d";
        QJsonObject orderAsText = QJsonDocument::fromJson(valid).object();
        orderAsText.insert(u"preferredOrder"_s, u"linux-out-1001"_s);
        QTest::newRow("an order that is no record")
            << QJsonDocument(orderAsText).toJson() << "This file is damaged: its preferred order is not a record.";
        // Here the order is a record as it should be, but its list holds numbers where ids are
        // expected, so the check has to look at the single items.
        QJsonObject orderOfNumbers = QJsonDocument::fromJson(valid).object();
        orderOfNumbers.insert(u"preferredOrder"_s, QJsonObject{{u"output"_s, QJsonArray{1, 2}}});
        QTest::newRow("an order of numbers")
            << QJsonDocument(orderOfNumbers).toJson()
            << "This file is damaged: its preferred output order holds an id that is not one.";
        QTest::newRow("empty id") << namesFile({named(QString(), QStringLiteral("A"))})
                                  << "This file is damaged: device 1 has an empty id.";
        // The limit on ids is in bytes, while the one on names is in characters. 256 ASCII letters
        // take 256 bytes, one more than allowed.
        QTest::newRow("id over the key limit") << namesFile({named(QString(256, QLatin1Char('i')), u"A"_s)})
                                               << "This file is damaged: device 1 has an id longer than 255 bytes.";
        QTest::newRow("devices not a list") << QByteArray(R"({"format": "sonalyn-names", "version": 1, "devices": {}})")
                                            << "This file is damaged: it has no list of devices.";
        QTest::newRow("version not a number")
            << QByteArray(R"({"format": "sonalyn-names", "version": "1", "devices": []})")
            << "This file is damaged: its format version";

        // Texts the store can't write, or that are not one line: refused
        // before the preview, not by the store halfway through the import.
        const struct
        {
            const char *row;
            const char *devices;
            const char *reason;
        } texts[] = {
            {"half a pair in a name", R"({"id": "linux-out-3003", "customName": "Desk \ud800"})",
             "The name for linux-out-3003 is not valid text (half of a surrogate pair alone, U+D800)."},
            {"the other half in a name", R"({"id": "linux-out-3003", "customName": "\udc00 Desk"})",
             "The name for linux-out-3003 is not valid text (half of a surrogate pair alone, U+DC00)."},
            {"a pair the wrong way round", R"({"id": "linux-out-3003", "customName": "Desk \udc00\ud800"})",
             "The name for linux-out-3003 is not valid text (half of a surrogate pair alone, U+DC00)."},
            {"NUL in a name", R"({"id": "linux-out-3003", "customName": "Desk\u0000"})",
             "The name for linux-out-3003 holds a control character (U+0000)."},
            {"a newline in a name", R"({"id": "linux-out-3003", "customName": "Desk\nLeft"})",
             "The name for linux-out-3003 holds a control character (U+000A)."},
            {"a tab in a name", R"({"id": "linux-out-3003", "customName": "Desk\tLeft"})",
             "The name for linux-out-3003 holds a control character (U+0009)."},
            {"DEL in a name", R"({"id": "linux-out-3003", "customName": "Desk\u007f"})",
             "The name for linux-out-3003 holds a control character (U+007F)."},
            {"a C1 control in a name", R"({"id": "linux-out-3003", "customName": "\u009b31mDesk"})",
             "The name for linux-out-3003 holds a control character (U+009B)."},
            {"a line separator in a name", R"({"id": "linux-out-3003", "customName": "Desk\u2028Left"})",
             "The name for linux-out-3003 holds a line break (U+2028)."},
            {"an escape in an id", R"({"id": "linux-out-\u001b3003", "customName": "Desk"})",
             "This file is damaged: device 1 has an id that holds a control character (U+001B)."},
            {"half a pair in an id", R"({"id": "linux-out-\udfff", "customName": "Desk"})",
             "This file is damaged: device 1 has an id that is not valid text (half of a surrogate pair alone, "
             "U+DFFF)."},
            {"a control character in a system name",
             R"({"id": "linux-out-3003", "customName": null, "systemName": "Dock\r", "type": "output"})",
             "This file is damaged: device 1 has a system name that holds a control character (U+000D)."},
            {"half a pair in a system name",
             R"({"id": "linux-out-3003", "customName": null, "systemName": "\ud83c Dock", "type": "output"})",
             "This file is damaged: device 1 has a system name that is not valid text (half of a surrogate pair "
             "alone, U+D83C)."},
        };
        // The entry is wrapped into an otherwise valid file here, so the text in the row is the
        // only reason for a refusal.
        for (const auto &t : texts)
            QTest::newRow(t.row) << handWritten(t.devices) << QString::fromUtf8(t.reason);

        // The reader keeps one of two fields of a name and drops the other unsaid.
        QTest::newRow("a field twice in a device")
            << handWritten(R"({"id": "linux-out-3003", "customName": "Desk", "customName": "Dock"})")
            << "This file is damaged: the field \u201ccustomName\u201d is given twice in one record.";
        QTest::newRow("a field twice, once escaped")
            << handWritten(R"({"id": "linux-out-3003", "\u0069d": "linux-out-1001", "customName": "Desk"})")
            << "This file is damaged: the field \u201cid\u201d is given twice in one record.";
        // The repeated field sits in a record the importer has no use for and is refused all the
        // same. The list and the empty record between the two fields check that the search still
        // knows which record it is in after inner ones have closed.
        QTest::newRow("a field twice in a record of its own")
            << handWritten(R"({"id": "linux-out-3003", "customName": "Desk", "more": {"a": [1, {}], "a": 2}})")
            << "This file is damaged: the field \u201ca\u201d is given twice in one record.";
        QTest::newRow("the devices twice")
            << QByteArray(R"({"format": "sonalyn-names", "version": 1, "devices": [],
                             "devices": [{"id": "linux-out-3003", "customName": "Desk"}]})")
            << "This file is damaged: the field \u201cdevices\u201d is given twice in one record.";
    }
    void hostileFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        fillStore(*_store);
        // Taken after the store is filled, so the comparison at the end covers real contents and
        // not empty files.
        const QList<QByteArray> before = storeBytes();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.json"));
        QVERIFY(writeFile(path, bytes));
        // As the page does: read, check, and only a plan is ever written.
        Result<NamesTransfer::File> file = Error{};
        // A file can be refused here already, before it is parsed. The result then stays the error
        // it was set to, and the message is taken from the read.
        const Result<QByteArray> read = NamesTransfer::readFile(path);
        if (read)
            file = NamesTransfer::parseImport(read.value());
        // If neither step refuses the file this is empty, and the check below fails because no
        // reason is empty.
        const QString error = read ? (file ? QString() : file.error()) : read.error();
        QVERIFY2(error.startsWith(reason), qPrintable(error));
        QCOMPARE(NamesTransfer::parseImport(bytes).ok(), false); // the bytes alone, too
        // Lets the event loop run for a moment, so that a write queued by mistake would reach the
        // files before they are compared.
        QTest::qWait(20);
        QCOMPARE(storeBytes(), before);
    }

    // The preferred order goes out with the names, under a field a reader
    // of version 1 that does not know it passes over; it comes in where this
    // store has none, and an order kept here stays.
    void theOrderTravelsWithTheNames_data()
    {
        // The order kept by the importing store, the order in the exporting one, the order
        // expected after the import, and how many orders the import should report as written.
        QTest::addColumn<QStringList>("here");
        QTest::addColumn<QStringList>("exported");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("orders");
        QTest::newRow("into a store without one")
            << QStringList{} << QStringList{Dock, Speakers} << QStringList{Dock, Speakers} << 1;
        QTest::newRow("a store's own order stays")
            << QStringList{Speakers} << QStringList{Dock, Speakers} << QStringList{Speakers} << 0;
        QTest::newRow("a file without one") << QStringList{} << QStringList{} << QStringList{} << 0;
    }
    void theOrderTravelsWithTheNames()
    {
        QFETCH(QStringList, here);
        QFETCH(QStringList, exported);
        QFETCH(QStringList, after);
        QFETCH(int, orders);
        fillStore(*_store);
        // In the last row the list is empty, and an empty order must leave the field out of the
        // file altogether.
        QVERIFY(wait(_store->setPreferredOrder(QStringLiteral("output"), exported)));
        const QByteArray bytes = DeviceMemory(*_store, _log).exportNames().value();
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(root.value(u"version"_s).toInt(), 1);
        QCOMPARE(root.contains(u"preferredOrder"_s), !exported.isEmpty());
        _store.reset();

        _home = std::make_unique<TestHome>();
        _store = openStore();
        // Set before the plan is made, so the plan and the import both meet a store that already
        // has its own order.
        QVERIFY(wait(_store->setPreferredOrder(QStringLiteral("output"), here)));
        const Result<NamesTransfer::File> file = NamesTransfer::parseImport(bytes);
        QVERIFY2(file, qPrintable(file ? QString() : file.error()));
        const Result<NamesTransfer::Plan> plan = DeviceMemory(*_store, _log).planImport(file.value());
        const Result<NamesTransfer::Outcome> done = wait(DeviceMemory(*_store, _log).importNames(plan.value(), {}));
        QVERIFY2(done, qPrintable(done ? QString() : done.error()));
        // Both names come in whichever order wins: keeping the store's own order holds nothing
        // else back.
        QCOMPARE(done.value().names, 2);
        QCOMPARE(done.value().orders, orders);
        QCOMPARE(_store->preferredOrder(QStringLiteral("output")).value(), after);
        // Only the output order was ever set, so one for inputs would mean the import had mixed up
        // the two directions.
        QVERIFY(_store->preferredOrder(QStringLiteral("input")).value().isEmpty());
    }

    // Fields a later version 1 may add are ignored.
    void unknownFieldsAreIgnored()
    {
        // An unknown field is placed on the device here and another on the root below, since both
        // levels have to pass over what they don't know.
        QJsonObject device = named(Speakers, QStringLiteral("Desk"));
        device.insert(QStringLiteral("colour"), QStringLiteral("blue"));
        QJsonObject root = QJsonDocument::fromJson(namesFile({device})).object();
        root.insert(QStringLiteral("exportedBy"), QStringLiteral("a later Sonalyn"));
        const Result<NamesTransfer::File> file = NamesTransfer::parseImport(QJsonDocument(root).toJson());
        QVERIFY2(file, qPrintable(file ? QString() : file.error()));
        QCOMPARE(file.value().devices.size(), 1);
        QCOMPARE(file.value().devices[0].customName, QStringLiteral("Desk"));
        QVERIFY(!file.value().devices[0].facts);
    }

    // Five entries, sorted by comparing names. The speakers are \"Desk\" on both sides and
    // linux-out-5 has no name on either, so 2 are the same. The dock and linux-out-4 have no name
    // here, so 2 are new. The headset is \"Mic\" here and \"Podcast mic\" in the file, so 1 is
    // different.
    void thePlanCounts()
    {
        QVERIFY(wait(_store->setCustomName(Speakers, QStringLiteral("Desk"))));
        QVERIFY(wait(_store->setCustomName(Headset, QStringLiteral("Mic"))));
        QVERIFY(wait(_store->setDeviceFacts(Headset, facts(QStringLiteral("USB Headset"), AudioDeviceType::input, 0))));
        const Result<NamesTransfer::File> file = NamesTransfer::parseImport(
            namesFile({named(Speakers, QStringLiteral("Desk")), named(Headset, QStringLiteral("Podcast mic")),
                       named(Dock, QStringLiteral("Dock")), named(QStringLiteral("linux-out-4"), QStringLiteral("TV")),
                       QJsonObject{{u"id"_s, u"linux-out-5"_s},
                                   {u"customName"_s, QJsonValue()},
                                   {u"systemName"_s, u"HDMI"_s},
                                   {u"type"_s, u"output"_s},
                                   {u"lastSeen"_s, QJsonValue()},
                                   {u"hidden"_s, true}}}));
        QVERIFY2(file, qPrintable(file ? QString() : file.error()));
        const NamesTransfer::Plan plan = DeviceMemory(*_store, _log).planImport(file.value()).value();
        QCOMPARE(plan.added, 2);
        QCOMPARE(plan.same, 2);
        QCOMPARE(plan.conflicts.size(), 1);
        QCOMPARE(plan.summary(), QStringLiteral("2 new, 2 the same, 1 different"));
        const NamesTransfer::Conflict &c = plan.conflicts[0];
        QCOMPARE(c.id, Headset);
        // The file's entry for the headset has only an id and a name, so this system name can only
        // come from the facts in the store.
        QCOMPARE(c.systemName, QStringLiteral("USB Headset"));
        QCOMPARE(c.current, QStringLiteral("Mic"));
        QCOMPARE(c.theirs, QStringLiteral("Podcast mic"));
    }

    // The choice travels as an int in the data table and is cast back to the enum when the import
    // is called.
    void aConflictsChoiceIsHonoured_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keep current") << int(NamesTransfer::Choice::keepCurrent) << "Mic";
        QTest::newRow("take the file's") << int(NamesTransfer::Choice::takeFile) << "Podcast mic";
    }
    void aConflictsChoiceIsHonoured()
    {
        QFETCH(int, choice);
        QFETCH(QString, expected);
        QVERIFY(wait(_store->setCustomName(Headset, QStringLiteral("Mic"))));
        QVERIFY(wait(_store->setCustomName(Dock, QStringLiteral("Dock"))));
        const NamesTransfer::File file =
            NamesTransfer::parseImport(
                namesFile({named(Headset, QStringLiteral("Podcast mic")), named(Dock, QStringLiteral("Other dock")),
                           named(Speakers, QStringLiteral("Desk"))}))
                .value();
        const NamesTransfer::Plan plan = DeviceMemory(*_store, _log).planImport(file).value();
        // The headset and the dock differ from the file; the speakers are new and need no choice.
        QCOMPARE(plan.conflicts.size(), 2);
        // Only the headset is chosen; the dock, unchosen, keeps its name.
        const Result<NamesTransfer::Outcome> done =
            wait(DeviceMemory(*_store, _log).importNames(plan, {{Headset, NamesTransfer::Choice(choice)}}));
        QVERIFY(done);
        // The speakers' new name is written in both rows. Taking the file's name for the headset
        // makes it 2, and a conflict that keeps its current name is not counted.
        QCOMPARE(done.value().names, expected == QLatin1String("Mic") ? 1 : 2);
        _store.reset();
        _store = openStore();
        const CustomNamesMap names = _store->getAllCustomNames().value();
        QCOMPARE(names.value(Headset), expected);
        QCOMPARE(names.value(Dock), QStringLiteral("Dock"));
        QCOMPARE(names.value(Speakers), QStringLiteral("Desk"));
    }

    // The disk fails on the n-th write of the import: what it had written
    // is written back, in memory and in the files.
    void aFailureHalfwayLeavesTheStoreAsBefore_data()
    {
        // Counts the import's writes from 1. Facts go first, so writes 1 and 2 are the two facts
        // and 3 to 5 the three names.
        QTest::addColumn<int>("failingWrite");
        QTest::newRow("the first facts") << 1;
        QTest::newRow("the second facts") << 2;
        QTest::newRow("the first name") << 3;
        QTest::newRow("the last name") << 5;
    }
    void aFailureHalfwayLeavesTheStoreAsBefore()
    {
        QFETCH(int, failingWrite);
        // The store starts with a name and facts of its own, so undoing the import must remove
        // what was added and still keep these.
        QVERIFY(wait(_store->setCustomName(Speakers, QStringLiteral("Desk"))));
        QVERIFY(wait(_store->setDeviceFacts(Speakers, facts(QStringLiteral("Built-in"), AudioDeviceType::output, 0))));
        const CustomNamesMap names = _store->getAllCustomNames().value();
        const DeviceFactsMap known = _store->getAllDeviceFacts().value();
        QJsonObject headset = named(Headset, QStringLiteral("Mic"));
        headset.insert(QStringLiteral("systemName"), QStringLiteral("USB Headset"));
        headset.insert(QStringLiteral("type"), QStringLiteral("input"));
        QJsonObject dock = named(Dock, QStringLiteral("Dock"));
        dock.insert(QStringLiteral("systemName"), QStringLiteral("Dock"));
        dock.insert(QStringLiteral("type"), QStringLiteral("output"));
        // Two facts, then three names (a new one, a new one, a conflict taken).
        const NamesTransfer::File file =
            NamesTransfer::parseImport(namesFile({headset, dock, named(Speakers, QStringLiteral("Other"))})).value();
        const NamesTransfer::Plan plan = DeviceMemory(*_store, _log).planImport(file).value();
        QCOMPARE(plan.summary(), QStringLiteral("2 new, 0 the same, 1 different"));

        int appends = 0;
        // Installed after the setup, so that only the import's own appends are counted; other
        // operations don't raise the count. The returned number is the error the operation fails
        // with, and 0 lets it pass. The count equals failingWrite just once, so the appends that
        // write the old values back go through.
        Box::setFaultInjector([&appends, failingWrite](Box::FileOperation op) {
            return op == Box::FileOperation::append && ++appends == failingWrite ? ENOSPC : 0;
        });
        const Result<NamesTransfer::Outcome> done =
            wait(DeviceMemory(*_store, _log).importNames(plan, {{Speakers, NamesTransfer::Choice::takeFile}}));
        QVERIFY(!done);
        QVERIFY2(done.error().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(done.error()));
        // At least, not exactly: writing the old values back can append further records after the
        // one that failed.
        QVERIFY(appends >= failingWrite);
        Box::setFaultInjector({});
        // The open store is checked first, then the same values once more after a reopen, since
        // memory and files could be restored unequally.
        QCOMPARE(_store->getAllCustomNames().value(), names);
        QCOMPARE(_store->getAllDeviceFacts().value(), known);
        _store.reset();
        _store = openStore();
        QCOMPARE(_store->getAllCustomNames().value(), names);
        QCOMPARE(_store->getAllDeviceFacts().value(), known);
    }

    // A file that fills the disk halfway through its export leaves the old one.
    void anExportThatCantBeWrittenKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("names.json"));
        QVERIFY(writeFile(path, "old"));
        {
            // Caps file sizes at 16 bytes until the end of this block, so a write of 64 bytes
            // can't be completed. The block ends before the checks below, which then run without
            // the cap.
            const FileSizeLimit full(16);
            const Result<> r = NamesTransfer::writeFile(path, QByteArray(64, 'x'));
            QVERIFY(!r);
            QVERIFY2(r.error().startsWith(QStringLiteral("Could not write ")), qPrintable(r.error()));
        }
        QCOMPARE(readAll(path), QByteArray("old"));
        // Besides the old contents, the listing must show names.json alone, with no half-written
        // file left next to it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("names.json")});
    }
};

// Supplies main() with an application object, whose event loop wait() and qWait() depend on. The
// generated moc file is included below because the class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TstNamesTransfer)
#include "tst_NamesTransfer.moc"
