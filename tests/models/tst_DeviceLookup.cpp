/*
 * Checks how a typed name is matched to a device, and the shell command that names a device in
 * return. Both tests work on the fixed list from devices(), and their rows refer to its entries by
 * id. The two belong together: the command must use a name that the lookup resolves to that one
 * device. The names in the list overlap, so an added or renamed entry can change what a prefix row
 * finds.
 */
#include "models/DeviceLookup.h"

#include <QTest>

// Lets the outcome be a column of the test tables; it has to stand outside any namespace and
// before its first use.
Q_DECLARE_METATYPE(DeviceLookup::Outcome)

namespace {

AudioDevice device(const QString &id, const QString &systemName, std::optional<QString> customName = std::nullopt)
{
    // The direction is read from the id, so "linux-in-4" is an input and an id without "-in-" is
    // an output.
    const auto type = id.contains(QStringLiteral("-in-")) ? AudioDeviceType::input : AudioDeviceType::output;
    return AudioDevice(id, systemName, std::move(customName), type, false, QStringLiteral("test"));
}

// Returns a reference to one list that is built on first use. Callers take begin() and end() from
// separate calls, which would belong to different lists if a copy were returned.
const QList<AudioDevice> &devices()
{
    static const QList<AudioDevice> list{
        device(QStringLiteral("linux-out-1"), QStringLiteral("Speakers"), QStringLiteral("Desk")),
        device(QStringLiteral("linux-out-2"), QStringLiteral("Desk Speakers")),
        device(QStringLiteral("linux-out-3"), QStringLiteral("HDMI Output"), QStringLiteral("TV")),
        device(QStringLiteral("linux-in-4"), QStringLiteral("USB Mic"), QStringLiteral("Mic")),
        device(QStringLiteral("linux-out-5"), QStringLiteral("\u00c9couteurs")), // composed É
        device(QStringLiteral("linux-out-6"), QStringLiteral("Line Out"), QStringLiteral("-")),
        device(QStringLiteral("linux-out-7"), QStringLiteral("Line Out 2"), QStringLiteral("--quiet \"Studio\"")),
        device(QStringLiteral("linux-in-8"), QStringLiteral("Webcam"), QStringLiteral("Twin")),
        device(QStringLiteral("linux-in-9"), QStringLiteral("Headset"), QStringLiteral("Twin")),
        device(QStringLiteral("linux-in-10"), QStringLiteral("Old Mic"), QString()), // an empty name is none
        device(QStringLiteral("linux-out-11"), QStringLiteral("Rock"), QStringLiteral("Rock $tar's \\ `amp`")),
    };
    return list;
}

} // namespace

class TstDeviceLookup : public QObject
{
    Q_OBJECT

private slots:
    void findsByWhatPeopleCallIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<DeviceLookup::Outcome>("outcome");
        QTest::addColumn<QStringList>("ids");
        using O = DeviceLookup::Outcome;
        auto ids = [](std::initializer_list<const char *> list) {
            QStringList out;
            for (const char *id : list)
                out << QString::fromLatin1(id);
            return out;
        };
        QTest::newRow("custom name") << QStringLiteral("Desk") << O::found << ids({"linux-out-1"});
        // "desk" also begins "Desk Speakers", but a whole name wins over a prefix, so this is
        // found and not ambiguous.
        QTest::newRow("custom name before a longer system name")
            << QStringLiteral("desk") << O::found << ids({"linux-out-1"});
        QTest::newRow("system name, case ignored")
            << QStringLiteral("DESK SPEAKERS") << O::found << ids({"linux-out-2"});
        // A renamed device still answers to its system name. "Desk Speakers" merely contains the
        // word and isn't matched.
        QTest::newRow("system name of a renamed device")
            << QStringLiteral("speakers") << O::found << ids({"linux-out-1"});
        QTest::newRow("id") << QStringLiteral("linux-out-3") << O::found << ids({"linux-out-3"});
        // The blank and the "s" rule out the device called just "Desk".
        QTest::newRow("unique prefix") << QStringLiteral("desk s") << O::found << ids({"linux-out-2"});
        // "USB Mic" and "Old Mic" hold these letters too, but not at the start.
        QTest::newRow("prefix of a custom name") << QStringLiteral("mi") << O::found << ids({"linux-in-4"});
        QTest::newRow("prefix of a system name") << QStringLiteral("hd") << O::found << ids({"linux-out-3"});
        // No whole name fits, so both devices that begin with it are returned, in the order of the
        // list.
        QTest::newRow("prefix of two devices")
            << QStringLiteral("de") << O::ambiguous << ids({"linux-out-1", "linux-out-2"});
        QTest::newRow("prefix of ids") << QStringLiteral("linux-in-") << O::ambiguous
                                       << ids({"linux-in-4", "linux-in-8", "linux-in-9", "linux-in-10"});
        // Two whole matches are ambiguous as well: the lookup doesn't settle for the first.
        QTest::newRow("one custom name on two devices")
            << QStringLiteral("twin") << O::ambiguous << ids({"linux-in-8", "linux-in-9"});
        // The typed text has "e" and a combining accent, the list a single capital letter. They
        // match only if both are brought to one composition and one case, and the text is then a
        // prefix.
        QTest::newRow("accents composed otherwise")
            << QStringLiteral("e\u0301cout") << O::found << ids({"linux-out-5"});
        QTest::newRow("accents, case ignored") << QStringLiteral("\u00e9COUTEURS") << O::found << ids({"linux-out-5"});
        // The name "--quiet ..." begins with a dash as well, but the whole match wins.
        QTest::newRow("a bare dash") << QStringLiteral("-") << O::found << ids({"linux-out-6"});
        QTest::newRow("dashes and quotes") << QStringLiteral("--quiet \"studio\"") << O::found << ids({"linux-out-7"});
        QTest::newRow("no such device") << QStringLiteral("Kitchen") << O::none << ids({});
        // An empty text begins every name, so it has to be turned away before prefixes are
        // compared.
        QTest::newRow("nothing") << QString() << O::none << ids({});
    }
    void findsByWhatPeopleCallIt()
    {
        QFETCH(QString, name);
        QFETCH(DeviceLookup::Outcome, outcome);
        QFETCH(QStringList, ids);
        const DeviceLookup found = DeviceLookup::find(devices(), name);
        QCOMPARE(found.outcome, outcome);
        QStringList foundIds;
        for (const AudioDevice &d : found.matches)
            foundIds << d.id();
        QCOMPARE(foundIds, ids);
    }

    // What "Copy Switch Command" puts on the clipboard, quoted for the shell.
    void switchCommandsAreQuotedForTheShell_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("command");
        // The custom name is enough although "Desk Speakers" begins with it, since the lookup
        // prefers whole names.
        QTest::newRow("a custom name") << QStringLiteral("linux-out-1") << QStringLiteral("sonalyn default \"Desk\"");
        QTest::newRow("a system name") << QStringLiteral("linux-out-2")
                                       << QStringLiteral("sonalyn default \"Desk Speakers\"");
        QTest::newRow("an input") << QStringLiteral("linux-in-4") << QStringLiteral("sonalyn default --input \"Mic\"");
        // Inside double quotes the shell would still expand the dollar sign and backticks, so
        // single quotes are used. A single quote can't stand inside those: the quoting is closed,
        // an escaped quote added and the quoting opened again, which gives '\''.
        QTest::newRow("what the shell would expand")
            << QStringLiteral("linux-out-11") << QStringLiteral("sonalyn default 'Rock $tar'\\''s \\ `amp`'");
        // Without the "--" a name that begins with a dash would be taken for an option; quotes
        // don't prevent that.
        QTest::newRow("a bare dash") << QStringLiteral("linux-out-6") << QStringLiteral("sonalyn default -- \"-\"");
        QTest::newRow("dashes and quotes")
            << QStringLiteral("linux-out-7") << QStringLiteral("sonalyn default -- '--quiet \"Studio\"'");
        // "Twin" would be ambiguous, so the id stands in for the name.
        QTest::newRow("a name two devices share")
            << QStringLiteral("linux-in-8") << QStringLiteral("sonalyn default --input \"linux-in-8\"");
    }
    void switchCommandsAreQuotedForTheShell()
    {
        QFETCH(QString, id);
        QFETCH(QString, command);
        const auto it =
            std::find_if(devices().begin(), devices().end(), [&id](const AudioDevice &d) { return d.id() == id; });
        // Stops here if a row's id isn't in the list, before the iterator is dereferenced.
        QVERIFY(it != devices().end());
        // The whole list goes along because a shared name shows only in comparison with the other
        // devices.
        QCOMPARE(DeviceLookup::switchCommand(*it, devices()), command);
    }
};

QTEST_GUILESS_MAIN(TstDeviceLookup)
#include "tst_DeviceLookup.moc"
