#pragma once

#include "core/storage/BoxKey.h"
#include "core/storage/BoxValue.h"

#include <QList>

#include <map>

// A box's entries in key order, their values decoded: a box holds a few
// dozen, a store of a year's use a thousand.
class BoxIndex final
{
public:
    struct Entry
    {
        BoxValue value;
        quint32 frameLength = 0;
        qint64 offset = -1;    // -1 while its frame is not written
        quint64 pendingOp = 0; // the queued operation that writes it
    };

    qsizetype size() const { return qsizetype(_entries.size()); }
    Entry *find(const BoxKey &key)
    {
        const auto it = _entries.find(key);
        return it == _entries.end() ? nullptr : &it->second;
    }
    const Entry *find(const BoxKey &key) const { return const_cast<BoxIndex *>(this)->find(key); }
    // Returns true when an entry was replaced.
    bool insert(const BoxKey &key, Entry entry) { return !_entries.insert_or_assign(key, std::move(entry)).second; }
    bool remove(const BoxKey &key) { return _entries.erase(key) > 0; }

    const BoxValue &valueOf(const Entry &entry) const { return entry.value; }
    QList<BoxKey> keys() const
    {
        QList<BoxKey> keys;
        keys.reserve(size());
        for (const auto &item : _entries)
            keys.append(item.first);
        return keys;
    }

    template <typename F> void forEach(F f)
    {
        for (auto &[key, entry] : _entries)
            f(key, entry);
    }
    // Removes every entry `drop` picks; returns how many.
    template <typename Pred> int removeIf(Pred drop)
    {
        return int(std::erase_if(_entries, [&drop](const auto &item) { return drop(item.second); }));
    }

private:
    std::map<BoxKey, Entry> _entries;
};
