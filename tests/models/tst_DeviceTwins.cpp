/*
 * Checks the labels that tell devices of the same shown name apart. Each row writes its devices as
 * short strings, which device() turns into records; DeviceTwins::details() then looks at the whole
 * list, and label() builds each label from that result. The rows show the order in which a
 * distinction is looked for: the port, the card, a short node name and at last a number.
 */
#include "models/DeviceTwins.h"

#include <QTest>

namespace {

// "out|Name|port|card|node", "in|…"; a custom name after a fifth bar.
AudioDevice device(const QString &spec)
{
    // At least the direction and the name must be there, as they are read by index; value() gives
    // an empty string for a field left out. Bars separate the fields because card texts hold
    // commas.
    const QStringList p = spec.split(u'|');
    const AudioDeviceType type = p[0] == QLatin1String("in") ? AudioDeviceType::input : AudioDeviceType::output;
    // Without a node name, one is made up from the name, port and card.
    const QString node = p.value(4).isEmpty() ? p[1] + p.value(2) + p.value(3) : p[4];
    // The whole spec goes into the id, so devices that share a node name but differ elsewhere
    // still get different ids.
    AudioDevice d = AudioDevice(AudioDevice::linuxIdFor(type, node + spec), p[1], std::nullopt, type, false,
                                QStringLiteral("pulseaudio"))
                        .withSystemDetails({p.value(2), p.value(3), p.value(4)});
    return p.size() > 5 ? d.copyWith(p[5]) : d;
}

} // namespace

class TstDeviceTwins : public QObject
{
    Q_OBJECT

private slots:
    // Each row: the devices, and the label each is listed by.
    void labels_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("labels");
        const QString longNode =
            QStringLiteral("alsa_output.usb-C-Media_Electronics_USB_Audio_Device-00.analog-stereo");
        QTest::newRow("no twins") << QStringList{QStringLiteral("out|Speakers|||a"), QStringLiteral("out|Headset|||b")}
                                  << QStringList{QStringLiteral("Speakers"), QStringLiteral("Headset")};
        QTest::newRow("by the port") << QStringList{QStringLiteral("out|Built-in Audio|Speakers|PCI, card 0|a"),
                                                    QStringLiteral("out|Built-in Audio|Headphones|PCI, card 0|b")}
                                     << QStringList{QStringLiteral("Built-in Audio (Speakers)"),
                                                    QStringLiteral("Built-in Audio (Headphones)")};
        // The node names differ too, but the card is taken before them.
        QTest::newRow("by the card when the ports are alike")
            << QStringList{QStringLiteral("out|USB Audio Device|Analog Output|USB, card 1|") + longNode,
                           QStringLiteral("out|USB Audio Device|Analog Output|USB, card 2|") + longNode + u'2'}
            << QStringList{QStringLiteral("USB Audio Device (USB, card 1)"),
                           QStringLiteral("USB Audio Device (USB, card 2)")};
        QTest::newRow("by the node name")
            << QStringList{QStringLiteral("out|Twin|||twin_a"), QStringLiteral("out|Twin|||twin_b")}
            << QStringList{QStringLiteral("Twin (twin_a)"), QStringLiteral("Twin (twin_b)")};
        // The node names differ but are too long to show, so the devices are numbered in list
        // order. The third is a twin despite its lower case and trailing blank; its label keeps
        // both, hence the two spaces before "(3)".
        QTest::newRow("by number when nothing short differs")
            << QStringList{QStringLiteral("out|USB Audio Device|||") + longNode,
                           QStringLiteral("out|USB Audio Device|||") + longNode + u'2',
                           QStringLiteral("out|usb audio device |||") + longNode + u'3'}
            << QStringList{QStringLiteral("USB Audio Device (1)"), QStringLiteral("USB Audio Device (2)"),
                           QStringLiteral("usb audio device  (3)")};
        // Twins must also share a direction, so neither label gets an addition.
        QTest::newRow("an output and an input of one name are no twins")
            << QStringList{QStringLiteral("out|Headset|||a"), QStringLiteral("in|Headset|||b")}
            << QStringList{QStringLiteral("Headset"), QStringLiteral("Headset")};
        // Custom and system names are compared alike, by what is shown and without regard to case.
        // The system names "Speakers" and "Monitor" play no part.
        QTest::newRow("by the name shown: a custom one")
            << QStringList{QStringLiteral("out|Speakers|||a|Desk"), QStringLiteral("out|Monitor|||b|desk"),
                           QStringLiteral("out|Desk|||c")}
            << QStringList{QStringLiteral("Desk (a)"), QStringLiteral("desk (b)"), QStringLiteral("Desk (c)")};
    }
    void labels()
    {
        QFETCH(QStringList, devices);
        QFETCH(QStringList, labels);
        QList<AudioDevice> list;
        for (const QString &spec : std::as_const(devices))
            list << device(spec);
        // Worked out once for the whole list, since a device can't tell from its own record
        // whether it has a twin.
        const QHash<QString, QString> details = DeviceTwins::details(list);
        QStringList actual;
        for (const AudioDevice &d : std::as_const(list))
            actual << DeviceTwins::label(d, details);
        QCOMPARE(actual, labels);
    }
};

QTEST_GUILESS_MAIN(TstDeviceTwins)
#include "tst_DeviceTwins.moc"
