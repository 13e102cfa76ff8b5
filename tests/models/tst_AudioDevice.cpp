#include "models/AudioDevice.h"

#include <QTest>

class TstAudioDevice : public QObject
{
    Q_OBJECT

private slots:
    // Stored names hang on these exact ids: a change here orphans them all.
    void idsNeverChange_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::newRow("empty") << QString() << QStringLiteral("3750763034362895579");
        QTest::newRow("Unknown Device") << QStringLiteral("Unknown Device") << QStringLiteral("6861780670281257137");
        QTest::newRow("speakers") << QStringLiteral("MacBook Pro Speakers") << QStringLiteral("4160761821830986960");
        QTest::newRow("trailing space") << QStringLiteral("USB Audio CODEC ") << QStringLiteral("3183555468590703161");
        QTest::newRow("non-ASCII") << QStringLiteral("\u00dcn\u00efc\u00f6d\u00e9 \U0001F3A7")
                                   << QStringLiteral("5753560676134198292");
        QTest::newRow("node name") << QStringLiteral("alsa_output.usb-Generic_USB_Audio-00.analog-stereo")
                                   << QStringLiteral("3452838280004617066");
    }
    void idsNeverChange()
    {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QCOMPARE(AudioDevice::idFor(AudioDeviceType::output, name), QStringLiteral("macos-out-") + number);
        QCOMPARE(AudioDevice::idFor(AudioDeviceType::input, name), QStringLiteral("macos-in-") + number);
        QCOMPARE(AudioDevice::linuxIdFor(AudioDeviceType::output, name), QStringLiteral("linux-out-") + number);
        QCOMPARE(AudioDevice::linuxIdFor(AudioDeviceType::input, name), QStringLiteral("linux-in-") + number);
    }

    void hashMagnitudeCoversTheWholeRange()
    {
        QCOMPARE(AudioDevice::hashMagnitude(0), QStringLiteral("0"));
        QCOMPARE(AudioDevice::hashMagnitude(0x7fffffffffffffffULL), QStringLiteral("9223372036854775807"));
        QCOMPARE(AudioDevice::hashMagnitude(0x8000000000000000ULL), QStringLiteral("9223372036854775808"));
        QCOMPARE(AudioDevice::hashMagnitude(0xffffffffffffffffULL), QStringLiteral("1"));
    }

    void recordOperations()
    {
        const AudioDevice stub(QStringLiteral("stub-output-default"), QStringLiteral("Default Output Device"),
                               std::nullopt, AudioDeviceType::output, true, QStringLiteral("stub"));
        QVERIFY(!stub.isRenamed());
        QCOMPARE(stub.displayName(), QStringLiteral("Default Output Device"));

        const AudioDevice renamed = stub.copyWith(QStringLiteral(" Desk "));
        QVERIFY(renamed.isRenamed());
        QCOMPARE(renamed.displayName(), QStringLiteral(" Desk "));
        QCOMPARE(renamed.id(), stub.id());
        QCOMPARE(renamed.systemName(), stub.systemName());
        QVERIFY(renamed.isDefault());
        QCOMPARE(renamed.detectionMethod(), QStringLiteral("stub"));
        QVERIFY(!stub.isRenamed()); // the original is untouched

        QVERIFY(!stub.copyWith(QString()).isRenamed()); // an empty name is no name
        const AudioDevice cleared = renamed.clearCustomName();
        QVERIFY(!cleared.customName().has_value());
        QVERIFY(cleared.isDefault());
    }
};

QTEST_GUILESS_MAIN(TstAudioDevice)
#include "tst_AudioDevice.moc"
