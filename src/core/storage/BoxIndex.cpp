/*
 * Maps encoded keys to entries with a linear-probing hash table. Slots hold a hash and a record
 * number, while keys and entries sit in _records, so growing the table moves slots only. The table
 * stays at most half full and has no deletion markers: a lookup may stop at the first empty slot,
 * and removal must close the gap it leaves. BoxKey calls first encode the key, then take the same
 * path as the encoded ones.
 */
#include "core/storage/BoxIndex.h"

#include "core/storage/BoxCodec.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr size_t MinSlots = 16;

} // namespace

void BoxIndex::setSource(QByteArray bytes, qsizetype expectedEntries)
{
    _source = std::move(bytes);
    // 100 expected entries give 256 slots, the next power of two from 200.
    _records.reserve(size_t(expectedEntries));
    // At most half full, so that probe runs stay short.
    _slots.assign(std::max(MinSlots, std::bit_ceil(size_t(expectedEntries) * 2)), Slot{});
}

quint32 BoxIndex::hashOf(QByteArrayView key) const
{
    return quint32(qHashBits(key.data(), size_t(key.size()), _seed));
}

// The slot holding `key`, or the empty slot where it would go.
qsizetype BoxIndex::_slotOf(QByteArrayView key, quint32 hash) const
{
    const size_t mask = _slots.size() - 1;
    // Masking replaces a modulo and needs a power-of-two table. The loop has no other end than a
    // match or an empty slot, so the table must never be full.
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = _slots[i];
        if (slot.record == 0)
            return qsizetype(i);
        // The stored hash rules out most mismatches without visiting the record.
        if (slot.hash == hash) {
            const Record &r = _records[slot.record - 1];
            if (qsizetype(r.keyLength) == key.size() && std::memcmp(r.key, key.data(), size_t(key.size())) == 0)
                return qsizetype(i);
        }
    }
}

void BoxIndex::_grow()
{
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(std::max(MinSlots, old.size() * 2), Slot{});
    const size_t mask = _slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.record == 0)
            continue;
        // Keys are already distinct, so the stored hash suffices and no key is compared.
        size_t i = slot.hash & mask;
        while (_slots[i].record != 0)
            i = (i + 1) & mask;
        _slots[i] = slot;
    }
}

// Keeps only a pointer to the key, whose bytes must outlive the record, as those held in _source
// do.
bool BoxIndex::putEncoded(QByteArrayView key, quint32 hash, Entry entry)
{
    return _put(key, hash, std::move(entry), false);
}

bool BoxIndex::_put(QByteArrayView key, quint32 hash, Entry entry, bool copyKey)
{
    // Growing comes before the slot search because it would invalidate the slot found. Of 16
    // slots, 8 may be used; a put after that doubles the table.
    if (_slots.empty() || size_t(_size + 1) * 2 > _slots.size())
        _grow();
    const qsizetype i = _slotOf(key, hash);
    Slot &slot = _slots[size_t(i)];
    if (slot.record != 0) {
        // A replaced entry keeps its record and its existing key bytes.
        _records[slot.record - 1].entry = std::move(entry);
        return true;
    }
    quint32 index;
    if (!_freeRecords.empty()) {
        index = _freeRecords.back();
        _freeRecords.pop_back();
    } else {
        index = quint32(_records.size());
        _records.emplace_back();
    }
    Record &r = _records[index];
    if (copyKey) {
        r.ownedKey = std::make_unique<char[]>(size_t(key.size()));
        std::memcpy(r.ownedKey.get(), key.data(), size_t(key.size()));
        r.key = r.ownedKey.get();
    } else {
        r.key = key.data();
    }
    r.keyLength = quint32(key.size());
    r.live = true;
    r.entry = std::move(entry);
    // Record numbers start at 1 because 0 marks an empty slot.
    slot = Slot{hash, index + 1};
    ++_size;
    return false;
}

bool BoxIndex::removeEncoded(QByteArrayView key, quint32 hash)
{
    if (_size == 0)
        return false;
    const size_t mask = _slots.size() - 1;
    size_t i = size_t(_slotOf(key, hash));
    if (_slots[i].record == 0)
        return false;
    const quint32 index = _slots[i].record - 1;
    _records[index] = Record{};
    _freeRecords.push_back(index);
    --_size;
    // Backward-shift deletion: close the gap so that no probe run is broken.
    for (size_t j = (i + 1) & mask; _slots[j].record != 0; j = (j + 1) & mask) {
        const size_t home = _slots[j].hash & mask;
        // An entry may fill the gap unless its home lies after i and up to j, going round the end.
        // With the gap at 3 and an entry at 5, home 2 moves and home 4 stays, since a probe from 4
        // would never look at 3.
        const bool movable = j > i ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            _slots[i] = _slots[j];
            i = j;
        }
    }
    _slots[i] = Slot{};
    return true;
}

BoxIndex::Entry *BoxIndex::find(const BoxKey &key)
{
    return const_cast<Entry *>(std::as_const(*this).find(key));
}

// The pointer leads into _records, so a later insertion may invalidate it.
const BoxIndex::Entry *BoxIndex::find(const BoxKey &key) const
{
    if (_size == 0)
        return nullptr;
    BoxCodec::EncodedKey encoded;
    BoxCodec::encodeKey(key, encoded);
    if (encoded.length == 0)
        return nullptr; // no frame can hold it
    const Slot &slot = _slots[size_t(_slotOf(encoded.view(), hashOf(encoded.view())))];
    return slot.record == 0 ? nullptr : &_records[slot.record - 1].entry;
}

void BoxIndex::insert(const BoxKey &key, Entry entry)
{
    BoxCodec::EncodedKey encoded;
    BoxCodec::encodeKey(key, encoded);
    // Callers encode the key's frame first, which refuses what can't be a key.
    if (encoded.length > 0)
        _put(encoded.view(), hashOf(encoded.view()), std::move(entry), true);
}

bool BoxIndex::remove(const BoxKey &key)
{
    BoxCodec::EncodedKey encoded;
    BoxCodec::encodeKey(key, encoded);
    return encoded.length > 0 && removeEncoded(encoded.view(), hashOf(encoded.view()));
}

BoxValue BoxIndex::valueOf(const Entry &entry) const
{
    // An entry without a held value is decoded again on each call.
    if (entry.held)
        return *entry.held;
    // Checked when the file was read, so this decodes.
    auto value = BoxCodec::decodeValue(entry.valueBytes());
    return value ? std::move(value).value() : BoxValue();
}

QList<BoxKey> BoxIndex::keys() const
{
    QList<BoxKey> keys;
    keys.reserve(_size);
    for (const Record &r : _records)
        if (r.live)
            keys.append(BoxCodec::decodeKey(QByteArrayView(r.key, r.keyLength)));
    // Records are in insertion order, with freed places reused, so key order has to be made here.
    std::sort(keys.begin(), keys.end());
    return keys;
}
