#pragma once

#include "core/Result.h"
#include "core/storage/BoxValue.h"
#include "core/storage/DeviceFacts.h"
#include "core/storage/SettingsKeys.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Box;

// What `key` reads as from the value stored under it (null: none stored).
// None, or a stored null, is the key's fallback; a whole number under a
// floating-point key is that number; any other type is an error, never
// converted. Every reader of a setting goes through here.
Result<bool> settingValue(const SettingKey<bool> &key, const BoxValue *stored);
Result<double> settingValue(const SettingKey<double> &key, const BoxValue *stored);
Result<QString> settingValue(const SettingKey<QString> &key, const BoxValue *stored);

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

// The program's one store: the boxes "settings", "deviceNames" and
// "deviceFacts" (what is remembered of a device while it is away) in the
// folder "Sonalyn" under the user's documents. Reads come from memory and are
// synchronous; writes complete once their frame is in the file.
class StorageService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StorageService)

public:
    using DirectoryFn = std::function<QString()>;

    explicit StorageService(DirectoryFn documentsDir = {}, QObject *parent = nullptr);
    ~StorageService() override;

    // Opens "settings", then "deviceNames", then "deviceFacts". Fails when
    // there is no documents folder, the store can't be created or read, or
    // another process holds it (the program, or a command of its own): that
    // failure's kind is Error::Kind::heldElsewhere.
    QCoro::Task<Result<>> init();
    bool isOpen() const { return _settings && _deviceNames && _deviceFacts; }
    QString storeDirectory() const { return _storeDir; }

    // What `key` reads as from the store (settingValue).
    template <typename T> Result<T> get(const SettingKey<T> &key) const;
    // Stores `value` under `key`, always as the key's own type.
    QCoro::Task<Result<>> set(const SettingKey<bool> &key, bool value);
    QCoro::Task<Result<>> set(const SettingKey<double> &key, double value);
    QCoro::Task<Result<>> set(const SettingKey<QString> &key, QString value);
    template <typename T, typename V> QCoro::Task<Result<>> set(const SettingKey<T> &, V) = delete;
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

    // Writes out what is still queued, within `timeout`; used at exit.
    bool drain(std::chrono::milliseconds timeout);

signals:
    // Something went wrong that is no change's failure (a box that could
    // not be compacted), in a line for the log.
    void warning(const QString &message);

private:
    static Error notOpen();
    QCoro::Task<Result<>> _put(QString key, BoxValue value);
    void _watch(Box &box);

    DirectoryFn _documentsDir;
    QString _storeDir;
    std::unique_ptr<Box> _settings;
    std::unique_ptr<Box> _deviceNames;
    std::unique_ptr<Box> _deviceFacts;
};

extern template Result<bool> StorageService::get(const SettingKey<bool> &) const;
extern template Result<double> StorageService::get(const SettingKey<double> &) const;
extern template Result<QString> StorageService::get(const SettingKey<QString> &) const;
