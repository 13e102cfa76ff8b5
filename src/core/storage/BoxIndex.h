#pragma once

#include "core/storage/BoxKey.h"
#include "core/storage/BoxValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QList>

#include <memory>
#include <vector>

// A box's entries by key. Entries read from the file at open stay as views
// into its bytes, decoded when asked for: a box of 100,000 entries opens
// without allocating per entry. Keys are compared as the frames encode them.
class BoxIndex final
{
public:
    struct Entry
    {
        // The value of a change made since open; without one, the value is
        // valueBytes() in the bytes the index was opened on.
        std::shared_ptr<const BoxValue> held;
        const char *valueData = nullptr;
        quint32 valueLength = 0;
        quint32 frameLength = 0;
        qint64 offset = -1;    // -1 while its frame is not written
        quint64 pendingOp = 0; // the queued operation that writes it

        QByteArrayView valueBytes() const { return QByteArrayView(valueData, valueLength); }
    };

    BoxIndex() = default;
    BoxIndex(BoxIndex &&) noexcept = default;
    BoxIndex &operator=(BoxIndex &&) noexcept = default;
    BoxIndex(const BoxIndex &) = delete;
    BoxIndex &operator=(const BoxIndex &) = delete;

    // Keeps the file's bytes, which the views of openFrame point into.
    void setSource(QByteArray bytes, qsizetype expectedEntries);
    const QByteArray &source() const { return _source; }

    // At open: `key` and the entry's value bytes are views into the source, and
    // `hash` is hashOf(key). Each returns true when an entry was replaced or
    // removed.
    quint32 hashOf(QByteArrayView key) const;
    // Asks for the slot `hash` leads to while other frames are read.
    void prefetch(quint32 hash) const { __builtin_prefetch(_slots.data() + (hash & (_slots.size() - 1))); }
    bool putEncoded(QByteArrayView key, quint32 hash, Entry entry);
    bool removeEncoded(QByteArrayView key, quint32 hash);

    qsizetype size() const { return _size; }
    Entry *find(const BoxKey &key);
    const Entry *find(const BoxKey &key) const;
    void insert(const BoxKey &key, Entry entry);
    bool remove(const BoxKey &key);

    BoxValue valueOf(const Entry &entry) const;
    // All keys in key order.
    QList<BoxKey> keys() const;

    template <typename F> void forEach(F f)
    {
        for (Record &r : _records)
            if (r.live)
                f(QByteArrayView(r.key, r.keyLength), r.entry);
    }
    // Removes every entry `drop` picks; returns how many.
    template <typename Pred> int removeIf(Pred drop)
    {
        std::vector<QByteArray> doomed;
        for (const Record &r : _records)
            if (r.live && drop(r.entry))
                doomed.emplace_back(r.key, qsizetype(r.keyLength));
        for (const QByteArray &key : doomed)
            removeEncoded(key, hashOf(key));
        return int(doomed.size());
    }

private:
    struct Slot
    {
        quint32 hash = 0;
        quint32 record = 0; // index + 1; 0 for an empty slot
    };
    struct Record
    {
        std::unique_ptr<char[]> ownedKey; // for a key not in the source
        const char *key = nullptr;        // in the source or in ownedKey
        quint32 keyLength = 0;
        bool live = false;
        Entry entry;
    };

    bool _put(QByteArrayView key, quint32 hash, Entry entry, bool copyKey);
    qsizetype _slotOf(QByteArrayView key, quint32 hash) const;
    void _grow();

    size_t _seed = QHashSeed::globalSeed();
    QByteArray _source;
    std::vector<Slot> _slots;
    std::vector<Record> _records;
    std::vector<quint32> _freeRecords;
    qsizetype _size = 0;
};
