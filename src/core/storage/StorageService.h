#pragma once

#include "core/Result.h"
#include "core/storage/BoxValue.h"
#include "core/storage/DeviceFacts.h"
#include "core/storage/SettingsKeys.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class Box;

// What `key` reads as from the value stored under it (null: none stored).
// None, or a stored null, is the key's fallback; a whole number under a
// floating-point key is that number; any other type is an error, never
// converted. Every reader of a setting goes through here.
template <typename T> Result<T> settingValue(const SettingKey<T> &key, const BoxValue *stored)
{
    if (!stored || stored->isNull())
        return T(key.fallback);
    if (const T *value = std::get_if<T>(&stored->storage()))
        return *value;
    if constexpr (std::is_same_v<T, double>) {
        if (stored->isInteger()) // a store written by hand: 2 for 2.0
            return double(stored->toInteger());
    }
    const char *expected = std::is_same_v<T, bool> ? "boolean" : std::is_same_v<T, double> ? "number" : "text";
    return Error{QStringLiteral("The setting \"%1\" holds a %2, not a %3")
                     .arg(key.key(), stored->typeName(), QLatin1StringView(expected))};
}

// A copy of a box in key order, by each key's text form; value() says
// whether the key is there at all.
template <typename V> class BoxCopy final : public QMap<QString, V>
{
public:
    using QMap<QString, V>::QMap;
    std::optional<V> value(const QString &key) const
    {
        const auto it = this->constFind(key);
        return it == this->cend() ? std::nullopt : std::optional<V>(*it);
    }
};

using SettingsMap = BoxCopy<BoxValue>;
using CustomNamesMap = BoxCopy<QString>;
using DeviceFactsMap = BoxCopy<DeviceFacts>;

// The value of `key` in `map`, or null.
template <typename V> const V *valueIn(const QMap<QString, V> &map, const QString &key)
{
    const auto it = map.constFind(key);
    return it == map.cend() ? nullptr : &*it;
}

// What the store knows of devices: the custom names and what is remembered.
struct KnownDevices
{
    CustomNamesMap names;
    DeviceFactsMap facts;
};

// The program's one store: the boxes "settings", "deviceNames",
// "deviceFacts" (what is remembered of a device while it is away) and
// "deviceOrder" (the devices the user prefers, by kind) in the folder
// "Sonalyn" under the user's documents. Reads come from memory and are
// synchronous; writes complete once their frame is in the file.
class StorageService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StorageService)

public:
    using DirectoryFn = std::function<QString()>;

    explicit StorageService(DirectoryFn documentsDir = {}, QObject *parent = nullptr);
    ~StorageService() override;

    // Opens "settings", "deviceNames", "deviceFacts", then "deviceOrder". Fails when
    // there is no documents folder, the store can't be created or read, or
    // another process holds it (the program, or a command of its own): that
    // failure's kind is Error::Kind::heldElsewhere.
    QCoro::Task<Result<>> init();
    bool isOpen() const { return _settings && _deviceNames && _deviceFacts && _deviceOrder; }
    QString storeDirectory() const { return _storeDir; }

    // What `key` reads as from the store (settingValue).
    template <typename T> Result<T> get(const SettingKey<T> &key) const
    {
        const Result<BoxValue> stored = _setting(key.key());
        return stored ? settingValue(key, &stored.value()) : Result<T>(stored.toError());
    }
    // Stores `value` under `key`, only ever as the key's own type.
    template <typename T, std::same_as<T> V> QCoro::Task<Result<>> set(const SettingKey<T> &key, V value)
    {
        return _put(key.key(), std::move(value));
    }
    Result<SettingsMap> getAllSettings() const;

    Result<CustomNamesMap> getAllCustomNames() const;
    QCoro::Task<Result<>> setCustomName(QString deviceId, QString name);
    QCoro::Task<Result<>> removeCustomName(QString deviceId);
    // The names leave memory only once the file is empty.
    QCoro::Task<Result<>> clearAllCustomNames();
    // Completes once every clear of the names issued so far has run, so that
    // a read after it can't see a name that is being removed.
    QCoro::Task<> customNamesSettled();

    Result<DeviceFactsMap> getAllDeviceFacts() const;
    Result<KnownDevices> knownDevices() const;
    QCoro::Task<Result<>> setDeviceFacts(QString deviceId, DeviceFacts facts);
    QCoro::Task<Result<>> removeDeviceFacts(QString deviceId);
    QCoro::Task<Result<>> clearAllDeviceFacts();

    // The preferred order of one kind ("output" or "input"): device ids, most
    // preferred first. A value that is no list of texts reads as no order.
    Result<QStringList> preferredOrder(const QString &kind) const;
    // An empty list removes the kind's entry.
    QCoro::Task<Result<>> setPreferredOrder(QString kind, QStringList deviceIds);

    // Writes out what is still queued, within `timeout`; used at exit.
    bool drain(std::chrono::milliseconds timeout);

signals:
    // Something went wrong that is no change's failure (a box that could
    // not be compacted), in a line for the log.
    void warning(const QString &message);

private:
    static Error notOpen();
    Result<BoxValue> _setting(const QString &key) const; // null when absent
    QCoro::Task<Result<>> _put(QString key, BoxValue value);
    void _watch(Box &box);

    DirectoryFn _documentsDir;
    QString _storeDir;
    std::unique_ptr<Box> _settings;
    std::unique_ptr<Box> _deviceNames;
    std::unique_ptr<Box> _deviceFacts;
    std::unique_ptr<Box> _deviceOrder;
};
