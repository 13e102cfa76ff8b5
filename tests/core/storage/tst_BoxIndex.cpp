/*
 * Tests the in-memory table that maps keys to entries, where an entry holds either a ready value
 * or a pointer to encoded bytes that the index owns. One test applies the same pseudo-random
 * operations to the index and to a QMap and compares the two; the other fills the index from
 * encoded frames and then replaces an entry with a ready value.
 */
#include "core/storage/BoxCodec.h"
#include "core/storage/BoxIndex.h"

#include <QMap>
#include <QTest>

namespace {

// The same number gives an equal key each time and different numbers give different keys, so tests
// can name a key by its number. For example 3 gives the integer key 3, 4 gives "macos-out-4" and 5
// a key with an umlaut and an emoji.
BoxKey keyNumber(int n)
{
    // Integer keys, ASCII keys and keys with non-ASCII letters, all mixed.
    switch (n % 3) {
    case 0:
        return BoxKey(quint32(n));
    case 1:
        return BoxKey(QStringLiteral("macos-out-%1").arg(n));
    default:
        return BoxKey(QStringLiteral("Kopfhörer %1 🎧").arg(n));
    }
}

// Makes an entry with a ready value and no encoded bytes. The number goes in as the offset too, so
// removeIf can pick entries by it without looking at their values.
BoxIndex::Entry entryFor(qint64 n)
{
    return BoxIndex::Entry{std::make_shared<const BoxValue>(BoxValue(n)), nullptr, 0, 8, n, 0};
}

} // namespace

class TstBoxIndex : public QObject
{
    Q_OBJECT

private slots:
    // Random puts and removals against a plain map, with few keys so that
    // removals keep reshaping the probe runs (a small table wraps them often).
    void matchesAPlainMap_data()
    {
        QTest::addColumn<int>("keyCount");
        // With 15 possible keys, inserts and removals keep hitting the same few slots.
        QTest::newRow("small table") << 15;
        QTest::newRow("larger table") << 400;
    }
    void matchesAPlainMap()
    {
        QFETCH(int, keyCount);
        BoxIndex index;
        QMap<BoxKey, qint64> model;
        quint32 seed = 7;
        // The fixed seed makes each run repeat the same steps. The shift drops the lowest bits,
        // which repeat after short cycles in this kind of generator. Traced: seed 7 becomes
        // 1025555898, shifted 4006077, and modulo 15 that is 12, so the small table starts with
        // key 12.
        auto next = [&seed](quint32 bound) { return ((seed = seed * 1664525u + 1013904223u) >> 8) % bound; };
        for (int step = 0; step < 20000; ++step) {
            const BoxKey key = keyNumber(int(next(quint32(keyCount))));
            if (next(3) == 0) {
                QCOMPARE(index.remove(key), model.remove(key) > 0);
            } else {
                index.insert(key, entryFor(step));
                model.insert(key, step);
            }
            QCOMPARE(index.size(), model.size());
            // Looking up every key after every step would cost 8,000,000 lookups with 400 keys;
            // each 97th step brings that down to 82,800.
            if (keyCount < 50 || step % 97 == 0) {
                for (int n = 0; n < keyCount; ++n) {
                    const BoxIndex::Entry *entry = index.find(keyNumber(n));
                    // Absent keys are checked as well, since a removal that breaks a probe run can
                    // hide a key or leave one behind.
                    QCOMPARE(entry != nullptr, model.contains(keyNumber(n)));
                    if (entry)
                        QVERIFY(index.valueOf(*entry) == BoxValue(model.value(keyNumber(n))));
                }
            }
        }
        // QMap lists its keys in sorted order, so this also requires keys() to sort.
        QCOMPARE(index.keys(), model.keys());
        // The offset of an entry is the step that inserted it, which is also the model's value, so
        // the loop below removes the same keys.
        const int removed = index.removeIf([](const BoxIndex::Entry &e) { return e.offset % 2 == 0; });
        int expected = 0;
        for (auto it = model.begin(); it != model.end();)
            if (it.value() % 2 == 0) {
                it = model.erase(it);
                ++expected;
            } else {
                ++it;
            }
        QCOMPARE(removed, expected);
        QCOMPARE(index.keys(), model.keys());
    }

    // Entries read from a file point into its bytes; a later put of the
    // same key, given as a text, finds them.
    void entriesReadFromBytes()
    {
        QByteArray bytes;
        for (const BoxKey &key : {keyNumber(1), keyNumber(2), keyNumber(3)})
            bytes += BoxCodec::encodePut(key, BoxValue(key.toString())).value();
        BoxIndex index;
        // The pointers stored below must lead into the bytes the index holds, so data is taken
        // from source() after this call and not from the local array.
        index.setSource(bytes, 3);
        const char *data = index.source().constData();
        for (qsizetype pos = 0; pos < bytes.size();) {
            const quint32 length = BoxCodec::intactFrameLength(data + pos, bytes.size() - pos);
            // A length of 0 means no intact frame; without this check the loop would never move
            // on.
            QVERIFY(length > 0);
            auto view = BoxCodec::viewFrame(data + pos, length).value();
            // Each key is new here, so putEncoded has to report that nothing was there before. The
            // entry has no ready value, only the place and size of the encoded one.
            QVERIFY(!index.putEncoded(view.key, index.hashOf(view.key),
                                      {nullptr, view.value.data(), quint32(view.value.size()), length, pos, 0}));
            pos += length;
        }
        QCOMPARE(index.size(), 3);
        QVERIFY(index.valueOf(*index.find(keyNumber(2))) == BoxValue(keyNumber(2).toString()));
        // The key was stored from UTF-8 bytes and is now given as a QString. Both forms must hash
        // and compare alike, or the size would grow to 4.
        index.insert(keyNumber(2), entryFor(42));
        QCOMPARE(index.size(), 3);
        QVERIFY(index.valueOf(*index.find(keyNumber(2))) == BoxValue(qint64(42)));
        QVERIFY(!index.find(QString(300, QLatin1Char('k')))); // no frame could hold it
        QVERIFY(!index.find(QString(QChar(0xd800))));
    }
};

QTEST_GUILESS_MAIN(TstBoxIndex)
#include "tst_BoxIndex.moc"
