#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// A small insertion-ordered map from text keys, as the storage service hands
// out copies of a box.
template <typename V> class OrderedMap final
{
public:
    using Item = std::pair<QString, V>;

    void insert(QString key, V value)
    {
        for (auto &item : _items)
            if (item.first == key) {
                item.second = std::move(value);
                return;
            }
        _items.append({std::move(key), std::move(value)});
    }

    // For a key known not to be present yet (copies built from a box).
    void append(QString key, V value) { _items.append({std::move(key), std::move(value)}); }

    bool contains(const QString &key) const { return find(key) != nullptr; }
    const V *find(const QString &key) const
    {
        for (const auto &item : _items)
            if (item.first == key)
                return &item.second;
        return nullptr;
    }
    std::optional<V> value(const QString &key) const
    {
        const V *v = find(key);
        return v ? std::optional<V>(*v) : std::nullopt;
    }

    qsizetype size() const { return _items.size(); }
    bool isEmpty() const { return _items.isEmpty(); }
    QList<QString> keys() const
    {
        QList<QString> keys;
        keys.reserve(_items.size());
        for (const auto &item : _items)
            keys.append(item.first);
        return keys;
    }
    const QList<Item> &items() const { return _items; }
    auto begin() const { return _items.cbegin(); }
    auto end() const { return _items.cend(); }

    bool operator==(const OrderedMap &) const = default;

private:
    QList<Item> _items;
};
