/*
 * Checks the device record: the ids made from names, the faults found in a text, the printing of a
 * hash and the copies made on renaming. The first two are driven by tables: a function ending in
 * _data fills the rows, and QTest runs the test of the same name once for each. The ids are
 * compared with literal numbers instead of computed ones, so a change to the hashing can't pass
 * unnoticed.
 */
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
        // Even an empty name has a fixed id.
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
        // One number serves all four ids: the hash depends on the name alone, and the direction
        // and platform are told apart by the prefix. An output and an input of one name therefore
        // still differ.
        QCOMPARE(AudioDevice::idFor(AudioDeviceType::output, name), QStringLiteral("macos-out-") + number);
        QCOMPARE(AudioDevice::idFor(AudioDeviceType::input, name), QStringLiteral("macos-in-") + number);
        QCOMPARE(AudioDevice::linuxIdFor(AudioDeviceType::output, name), QStringLiteral("linux-out-") + number);
        QCOMPARE(AudioDevice::linuxIdFor(AudioDeviceType::input, name), QStringLiteral("linux-in-") + number);
    }

    // One line of valid text, or what is wrong with it, by its code.
    void textFaultNamesWhatIsWrong_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault"); // empty: none
        // Builds a text from raw UTF-16 units, because a string literal can't hold half of a
        // surrogate pair. The length comes from the list, so a zero unit is kept too.
        const auto units = [](std::initializer_list<char16_t> u) {
            return QStringView(u.begin(), qsizetype(u.size())).toString();
        };
        QTest::newRow("plain") << QStringLiteral("Desk speakers") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("a pair: an emoji") << QStringLiteral("Kopfh\u00f6rer \U0001F3A7") << QString();
        QTest::newRow("spaces and no-break spaces") << QStringLiteral(" Desk\u00a0 ") << QString();
        QTest::newRow("a high half alone")
            << units({u'A', 0xd83c}) << "is not valid text (half of a surrogate pair alone, U+D83C)";
        QTest::newRow("a low half alone")
            << units({0xdfa7, u'A'}) << "is not valid text (half of a surrogate pair alone, U+DFA7)";
        // The first unit is alone because another high half follows it; the second and third do
        // form a pair. The fault names the first.
        QTest::newRow("two high halves") << units({0xd83c, 0xd83c, 0xdfa7})
                                         << "is not valid text (half of a surrogate pair alone, U+D83C)";
        QTest::newRow("NUL") << units({u'A', 0}) << "holds a control character (U+0000)";
        QTest::newRow("tab") << QStringLiteral("A\tB") << "holds a control character (U+0009)";
        QTest::newRow("newline") << QStringLiteral("A\nB") << "holds a control character (U+000A)";
        QTest::newRow("unit separator") << QStringLiteral("A\u001fB") << "holds a control character (U+001F)";
        QTest::newRow("DEL") << QStringLiteral("A\u007f") << "holds a control character (U+007F)";
        // U+0080 and U+009F are the two ends of the second block of control characters; U+00A0,
        // the no-break space right after it, is allowed.
        QTest::newRow("C1 first") << QStringLiteral("\u0080A") << "holds a control character (U+0080)";
        QTest::newRow("C1 last") << QStringLiteral("A\u009f") << "holds a control character (U+009F)";
        QTest::newRow("after C1") << QStringLiteral("\u00a0") << QString();
        // U+2028 and U+2029 aren't control characters, so a check of those ranges alone would let
        // them break the line.
        QTest::newRow("line separator") << QStringLiteral("A\u2028B") << "holds a line break (U+2028)";
        QTest::newRow("paragraph separator") << QStringLiteral("A\u2029B") << "holds a line break (U+2029)";
    }
    void textFaultNamesWhatIsWrong()
    {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        // No fault at all becomes the empty string, which is how the rows write it.
        QCOMPARE(AudioDevice::textFault(text).value_or(QString()), fault);
    }

    // The 64 bits are read as a signed number and printed without the sign: all ones is -1 and
    // gives "1". The lowest value, -9223372036854775808, has no positive counterpart in a signed
    // 64-bit integer, so negating it as one would overflow.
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
        // Without a custom name the system name is shown.
        QCOMPARE(stub.displayName(), QStringLiteral("Default Output Device"));

        // copyWith returns a new record with the name exactly as given, blanks included. The id,
        // system name, default flag and detection method carry over.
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
        // Looks at the stored name itself, as isRenamed would also be false for an empty one.
        QVERIFY(!cleared.customName().has_value());
        QVERIFY(cleared.isDefault());
    }
};

QTEST_GUILESS_MAIN(TstAudioDevice)
#include "tst_AudioDevice.moc"
