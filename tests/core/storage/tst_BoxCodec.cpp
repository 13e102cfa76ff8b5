/*
 * Checks the byte format of a single storage frame in both directions. A frame is a four-byte
 * little-endian length that counts the whole frame, a key, an optional typed value and a four-byte
 * checksum; without the value it is a delete. Sound frames come from fixed hex or from the
 * byte-building helpers of the test support, pass the length and checksum check, are decoded, and
 * are compared with what the encoder writes. Damaged frames have to stop at the first check, while
 * frames with a right checksum and impossible contents have to pass it and fail in the decoder.
 */
#include "core/storage/BoxCodec.h"
#include "support/TestSupport.h"

#include <QTest>

#include <cmath>
#include <limits>

// Lets the QTest data tables carry a BoxValue in a typed column and QFETCH take it out again.
Q_DECLARE_METATYPE(BoxValue)

namespace {

// Decodes a frame down to its value for one-line comparisons. A failed decode and a delete frame
// both come back as the text "<no value>", so the caller's comparison fails instead of an empty
// optional being dereferenced. Don't use it where that text is the expected value.
BoxValue decodeOnly(const QByteArray &frame)
{
    auto decoded = BoxCodec::decodeFrame(frame.constData(), quint32(frame.size()));
    return decoded && decoded.value().value ? *decoded.value().value : BoxValue(QStringLiteral("<no value>"));
}

} // namespace

class TstBoxCodec : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before frameExamples and runs that slot once per row. The hex is written
    // out rather than built, so a change of format can't slip through by altering the encoder and
    // the decoder alike.
    void frameExamples_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isDelete");
        QTest::addColumn<BoxValue>("value");
        QTest::addColumn<QByteArray>("hex");
        // Traced: 16000000 is length 22, 01 a text key, 0a its 10 bytes, then "autoUpdate", 03 the
        // bool type, 01 true and four checksum bytes: 4+1+1+10+1+1+4 = 22.
        QTest::newRow("put autoUpdate true") << QStringLiteral("autoUpdate") << false << BoxValue(true)
                                             << QByteArray("16000000010a6175746f5570646174650301ac7e9c90");
        // Two bytes shorter than the put above (0x14 = 20): the type byte and the bool are left
        // out, and that absence is what marks a delete.
        QTest::newRow("delete autoUpdate") << QStringLiteral("autoUpdate") << true << BoxValue()
                                           << QByteArray("14000000010a6175746f557064617465f8f61958");
        QTest::newRow("put uiScale 1.25") << QStringLiteral("uiScale") << false << BoxValue(1.25)
                                          << QByteArray("1a000000010775695363616c65020000000000"
                                                        "00f43f70709a16");
        // A text value has a four-byte length (04000000) before its UTF-8 bytes, while the key's
        // length takes a single byte (0b).
        QTest::newRow("put themeFamily nord")
            << QStringLiteral("themeFamily") << false << BoxValue(QStringLiteral("nord"))
            << QByteArray("1e000000010b7468656d6546616d696c7904040000006e6f7264daaa9aa7");
    }
    void frameExamples()
    {
        QFETCH(QString, key);
        QFETCH(bool, isDelete);
        QFETCH(BoxValue, value);
        QFETCH(QByteArray, hex);
        const QByteArray expected = QByteArray::fromHex(hex);

        auto encoded = isDelete ? BoxCodec::encodeDelete(key) : BoxCodec::encodePut(key, value);
        QVERIFY(encoded);
        // Compared as hex so that a failure prints readable bytes.
        QCOMPARE(encoded.value().toHex(), expected.toHex());

        // The length check reports the size of the whole frame, its own length field and the
        // checksum included, which is how a reader knows where the next frame starts.
        QCOMPARE(BoxCodec::intactFrameLength(expected.constData(), expected.size()), quint32(expected.size()));
        auto decoded = BoxCodec::decodeFrame(expected.constData(), quint32(expected.size()));
        QVERIFY(decoded);
        QCOMPARE(decoded.value().key, BoxKey(key));
        // A delete has no value at all. That differs from a put of null, which has a value whose
        // type is null, as the "0 null" row below shows.
        QCOMPARE(decoded.value().value.has_value(), !isDelete);
        if (!isDelete)
            QVERIFY(*decoded.value().value == value);
    }

    // Every value type of the format, from bytes built by hand; each must
    // also encode back to the very same bytes.
    void decodesEveryType_data()
    {
        QTest::addColumn<QByteArray>("valueBytes");
        QTest::addColumn<BoxValue>("expected");
        const QByteArray key = textKey("k");
        QTest::newRow("0 null") << typed(0) << BoxValue();
        // Integers are stored as eight-byte doubles, not as integer bytes, so -42 is written as
        // -42.0.
        QTest::newRow("1 integer") << typed(1, f64(-42)) << BoxValue(qint64(-42));
        QTest::newRow("2 double") << typed(2, f64(0.1)) << BoxValue(0.1);
        QTest::newRow("3 bool") << typed(3, "\x01") << BoxValue(true);
        // The count is in UTF-8 bytes, not characters: "héllo" has five characters, but é takes
        // two bytes, which makes 6.
        QTest::newRow("4 text") << typed(4, u32(6) + "h\xc3\xa9llo") << BoxValue(QStringLiteral("h\u00e9llo"));
        // The explicit size of 3 is needed because a QByteArray made from a bare literal ends at
        // the first zero byte, here the very first one.
        QTest::newRow("5 bytes") << typed(5, u32(3) + QByteArray("\x00\xff\x10", 3))
                                 << BoxValue(QByteArray("\x00\xff\x10", 3));
        // -9007199254740992 is -2^53, the edge of the range in which a double holds every whole
        // number exactly, so it survives the trip through a double.
        QTest::newRow("6 integers") << typed(6, u32(2) + f64(1) + f64(-9007199254740992.0))
                                    << BoxValue(QList<qint64>{1, -9007199254740992LL});
        // -0.0 differs from 0.0 in its sign bit, so an encoder that dropped the sign would fail
        // the byte comparison.
        QTest::newRow("7 doubles") << typed(7, u32(2) + f64(1.5) + f64(-0.0)) << BoxValue(QList<double>{1.5, -0.0});
        QTest::newRow("8 bools") << typed(8, u32(3) + QByteArray("\x01\x00\x01", 3))
                                 << BoxValue(QList<bool>{true, false, true});
        QTest::newRow("9 texts") << typed(9, u32(2) + u32(1) + "a" + u32(0))
                                 << BoxValue(QStringList{QStringLiteral("a"), QString()});
        // Each element of a mixed list carries its own type byte, so lists can nest: here null,
        // false and a list holding the single double 2.0.
        QTest::newRow("10 mixed")
            << typed(10, u32(3) + typed(0) + typed(3, QByteArray(1, '\0')) + typed(10, u32(1) + typed(2, f64(2))))
            << BoxValue(BoxMixedList{{BoxValue(), BoxValue(false), BoxValue(BoxMixedList{{BoxValue(2.0)}})}});
        // The count is of pairs, not of values: 2 stands for four typed values, each key directly
        // followed by its value.
        QTest::newRow("11 map") << typed(11, u32(2) + typed(1, f64(7)) + typed(4, u32(1) + "x") +
                                                 typed(4, u32(1) + "y") + typed(0))
                                << BoxValue(BoxMap{{{BoxValue(qint64(7)), BoxValue(QStringLiteral("x"))},
                                                    {BoxValue(QStringLiteral("y")), BoxValue()}}});
        // After the count come the length and name of the box referred to, then the keys in the
        // same form as a frame's own key: 00 with four bytes for integer 7, 01 01 and "z" for a
        // text.
        QTest::newRow("12 references") << typed(12, u32(2) + "\x05other" + QByteArray("\x00", 1) + u32(7) + "\x01\x01z")
                                       << BoxValue(BoxReferences{QStringLiteral("other"),
                                                                 {BoxKey(7u), BoxKey(QStringLiteral("z"))}});
        // Types 16 and 18 both hold a date as a double, but 16 has no flag byte after it. The
        // second field of BoxDateTime keeps the two apart, without which a date of type 16
        // couldn't encode back to the same bytes.
        QTest::newRow("16 local date") << typed(16, f64(1700000000123.0))
                                       << BoxValue(BoxDateTime{1700000000123.0, false, false});
        // The digits are kept as text after a one-byte length: 0x20 is 32, the minus sign and 31
        // digits.
        QTest::newRow("17 big integer") << typed(17, "\x20-1234567890123456789012345678901")
                                        << BoxValue(BoxBigInt{"-1234567890123456789012345678901"});
        QTest::newRow("18 utc date") << typed(18, f64(-86400000.0) + "\x01")
                                     << BoxValue(BoxDateTime{-86400000.0, true, true});
        QTest::newRow("18 local date") << typed(18, f64(5.0) + QByteArray("\x00", 1))
                                       << BoxValue(BoxDateTime{5.0, true, false});
        Q_UNUSED(key);
    }
    void decodesEveryType()
    {
        QFETCH(QByteArray, valueBytes);
        QFETCH(BoxValue, expected);
        const QByteArray frame = handFrame(textKey("k") + valueBytes);
        QCOMPARE(BoxCodec::intactFrameLength(frame.constData(), frame.size()), quint32(frame.size()));
        auto decoded = BoxCodec::decodeFrame(frame.constData(), quint32(frame.size()));
        // The message asks for error() only when decoding failed, since the macro may evaluate its
        // message on success too.
        QVERIFY2(decoded, qPrintable(decoded ? QString() : decoded.error()));
        QVERIFY(decoded.value().value.has_value());
        QVERIFY(*decoded.value().value == expected);
        // The first value byte is the type number, and the decoded value has to report that same
        // number.
        QCOMPARE(int(decoded.value().value->type()), int(quint8(valueBytes[0])));

        auto reencoded = BoxCodec::encodePut(QStringLiteral("k"), expected);
        QVERIFY(reencoded);
        QCOMPARE(reencoded.value().toHex(), frame.toHex());
    }

    void lenientReads()
    {
        // Integers are read back truncated toward zero; any non-zero byte is true.
        QVERIFY(decodeOnly(handFrame(textKey("k") + typed(1, f64(-3.9)))) == BoxValue(qint64(-3)));
        // The type is bool and the byte is 7, so a comparison with 1 alone would read it as false.
        QVERIFY(decodeOnly(handFrame(textKey("k") + typed(3, "\x07"))) == BoxValue(true));
        // Bytes between the value and the checksum are skipped.
        QVERIFY(decodeOnly(handFrame(textKey("k") + typed(3, QByteArray(1, '\0')) + "junk")) == BoxValue(false));
        // An integer key.
        const QByteArray frame = handFrame(QByteArray("\x00", 1) + u32(4000000000u) + typed(0));
        // 4000000000 is above 2147483647, the largest signed 32-bit number, so a key read as
        // signed would come out negative.
        auto decoded = BoxCodec::decodeFrame(frame.constData(), quint32(frame.size()));
        QVERIFY(decoded);
        QCOMPARE(decoded.value().key, BoxKey(4000000000u));
    }

    // Frames whose checksum is right but whose contents the format can't
    // hold: each is refused with an error, without a crash or a huge allocation.
    void refusesUndecodable_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Wraps a bool in 40 one-element lists. The result is only 2 + 40 * 5 = 202 bytes and well
        // formed at each level, so nothing but a limit on nesting can refuse it.
        QByteArray deep = typed(3, "\x01");
        for (int i = 0; i < 40; ++i)
            deep = typed(10, u32(1) + deep);
        QTest::newRow("no key type byte") << QByteArray();
        QTest::newRow("key type 2") << QByteArray("\x02\x01", 2);
        // The key claims 9 bytes where 2 are left before the checksum. The literal is split
        // because "\x09ab" would be read as one long hex escape.
        QTest::newRow("key runs past frame") << QByteArray("\x01\x09"
                                                           "ab",
                                                           4);
        // C3 opens a two-byte sequence, but 28 is no continuation byte.
        QTest::newRow("key not utf-8") << (QByteArray("\x01\x02", 2) + "\xc3\x28" + typed(0));
        QTest::newRow("value type 13") << (textKey("k") + typed(13));
        QTest::newRow("value type 255") << (textKey("k") + typed(255));
        // ED A0 is the start of a three-byte sequence whose last byte is absent; the next row
        // completes it to U+D800, a surrogate, which UTF-8 doesn't allow either.
        QTest::newRow("text not utf-8") << (textKey("k") + typed(4, u32(2) + "\xed\xa0"));
        QTest::newRow("surrogate in utf-8") << (textKey("k") + typed(4, u32(3) + "\xed\xa0\x80"));
        // C0 AF spells "/" in two bytes where one is enough, which UTF-8 forbids.
        QTest::newRow("overlong utf-8") << (textKey("k") + typed(4, u32(2) + "\xc0\xaf"));
        QTest::newRow("text count beyond frame") << (textKey("k") + typed(4, u32(100) + "abc"));
        // A count of 4294967295 doubles would need about 34 GB, so the count has to be held
        // against the bytes left in the frame before memory is reserved.
        QTest::newRow("huge integer list") << (textKey("k") + typed(6, u32(0xFFFFFFFFu)));
        QTest::newRow("huge mixed list") << (textKey("k") + typed(10, u32(0x7FFFFFFFu) + typed(0)));
        QTest::newRow("huge map") << (textKey("k") + typed(11, u32(0x10000000u)));
        QTest::newRow("huge references") << (textKey("k") + typed(12, u32(0x10000000u) + "\x00"));
        QTest::newRow("nested too deep") << (textKey("k") + deep);
        QTest::newRow("integer NaN") << (textKey("k") + typed(1, f64(std::nan(""))));
        QTest::newRow("integer infinite") << (textKey("k") + typed(1, f64(std::numeric_limits<double>::infinity())));
        // 1e300 is finite but far beyond the 64-bit range, where converting a double to an integer
        // is undefined in C++; the range has to be checked first.
        QTest::newRow("integer out of range") << (textKey("k") + typed(1, f64(1e300)));
        QTest::newRow("integer list NaN") << (textKey("k") + typed(6, u32(1) + f64(std::nan(""))));
        QTest::newRow("big integer not decimal") << (textKey("k") + typed(17, "\x03"
                                                                              "12a"));
        QTest::newRow("big integer empty") << (textKey("k") + typed(17, QByteArray("\x00", 1)));
        QTest::newRow("double cut short") << (textKey("k") + typed(2, "\x00\x00\x00"));
        // The bytes right after the double are the checksum, and the decoder mustn't take one of
        // them for the flag.
        QTest::newRow("date without flag") << (textKey("k") + typed(18, f64(1)));
    }
    void refusesUndecodable()
    {
        QFETCH(QByteArray, body);
        const QByteArray frame = handFrame(body);
        // Shows that length and checksum are accepted, so the refusal below can only come from the
        // contents.
        QCOMPARE(BoxCodec::intactFrameLength(frame.constData(), frame.size()), quint32(frame.size()));
        auto decoded = BoxCodec::decodeFrame(frame.constData(), quint32(frame.size()));
        QVERIFY(!decoded);
        QVERIFY(!decoded.error().isEmpty());
    }

    void spotsBadFrames()
    {
        // This frame has 13 bytes: length 4, key type 1, key length 1, "a" 1, value type 1, bool 1
        // and checksum 4.
        const QByteArray good = BoxCodec::encodePut(QStringLiteral("a"), BoxValue(true)).value();
        QCOMPARE(BoxCodec::intactFrameLength(good.constData(), good.size() - 1), 0u); // cut short
        // Three bytes can't even hold the length field, so it must not be read.
        QCOMPARE(BoxCodec::intactFrameLength(good.constData(), 3), 0u);
        QByteArray flipped = good;
        // Byte 6 is the key's only letter, and the flip turns "a" into "A". The frame is still
        // well formed, so only the checksum can tell.
        flipped[6] = char(flipped[6] ^ 0x20);
        QCOMPARE(BoxCodec::intactFrameLength(flipped.constData(), flipped.size()), 0u);
        QByteArray tiny = handFrame({});
        tiny[0] = 7; // below the minimum length
        QCOMPARE(BoxCodec::intactFrameLength(tiny.constData(), tiny.size()), 0u);
        QByteArray huge = good;
        // The length now claims 4294967280 bytes where 13 exist. Read as a signed number it would
        // be -16, which would pass a plain "not more than available" test.
        qToLittleEndian(quint32(0xFFFFFFF0u), huge.data());
        QCOMPARE(BoxCodec::intactFrameLength(huge.constData(), huge.size()), 0u);
    }

    void writeRules()
    {
        // Keys must read back as themselves.
        QVERIFY(BoxCodec::encodePut(QString(255, QLatin1Char('k')), BoxValue(true)));
        // The key's length is stored in one byte, so 255 bytes is the most a text key can have.
        // The limit counts UTF-8 bytes, as the next line shows with 128 characters of two bytes
        // each.
        QVERIFY(!BoxCodec::encodePut(QString(256, QLatin1Char('k')), BoxValue(true)));
        QVERIFY(!BoxCodec::encodePut(QString(128, QChar(0x00e9)), BoxValue(true))); // 256 bytes of UTF-8
        // Half a surrogate pair has no UTF-8 form. Keys and text values are refused alike, rather
        // than stored as something that reads back differently.
        QVERIFY(!BoxCodec::encodePut(QString(QChar(0xd800)), BoxValue(true)));
        QVERIFY(!BoxCodec::encodePut(QStringLiteral("k"), BoxValue(QString(QChar(0xdc00)))));
        QVERIFY(BoxCodec::encodePut(4294967295u, BoxValue(true)));

        // Lists take the type byte of their element type; mixed ones (which
        // alone can hold a null) are type 10.
        const auto typeByte = [](const BoxValue &v) {
            // With the one-letter key the value's type byte is at offset 7: four bytes of length,
            // key type, key length and "k". A longer key would shift it.
            return int(BoxCodec::encodePut(QStringLiteral("k"), v).value()[7]);
        };
        QCOMPARE(typeByte(QByteArray("ab")), 5);
        QCOMPARE(typeByte(QList<qint64>{1}), 6);
        QCOMPARE(typeByte(QList<double>{1.0}), 7);
        QCOMPARE(typeByte(QList<bool>{true}), 8);
        QCOMPARE(typeByte(QStringList{QStringLiteral("a")}), 9);
        QCOMPARE(typeByte(BoxMixedList{{BoxValue(), BoxValue(1)}}), 10);
    }

    void keyOrder()
    {
        // Integer keys sort before texts and by number, so 2 comes before 10. Texts go by code
        // unit: "B" (0x42) before "a" (0x61), and "a" before the longer "ab".
        QList<BoxKey> keys{
            QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"),    QStringLiteral("ab"),
            BoxKey(10u),         BoxKey(2u),          QString(QChar(0xffff)), QStringLiteral("\U00010000")};
        std::sort(keys.begin(), keys.end());
        const QList<BoxKey> expected{BoxKey(2u), BoxKey(10u), QStringLiteral("B"), QStringLiteral("a"),
                                     QStringLiteral("ab"), QStringLiteral("b"),
                                     // UTF-16 code units, not code points: a surrogate pair sorts before U+FFFF.
                                     QStringLiteral("\U00010000"), QString(QChar(0xffff))};
        // The sizes have to match before the loop, which indexes both lists with the same counter.
        QCOMPARE(keys.size(), expected.size());
        for (qsizetype i = 0; i < keys.size(); ++i)
            QVERIFY2(keys[i] == expected[i], qPrintable(QString::number(i)));
    }
};

QTEST_GUILESS_MAIN(TstBoxCodec)
#include "tst_BoxCodec.moc"
