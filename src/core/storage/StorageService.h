#pragma once

#include "core/Result.h"
#include "core/storage/BoxValue.h"
#include "core/storage/DeviceFacts.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Box;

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

    // The stored value of `key`, or `defaultValue` when absent; a stored
    // value of another type is an error, never converted.
    template <typename T> Result<T> getSetting(const QString &key, const T &defaultValue) const;

    QCoro::Task<Result<>> setSetting(QString key, BoxValue value);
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
    void _watch(Box &box);

    DirectoryFn _documentsDir;
    QString _storeDir;
    std::unique_ptr<Box> _settings;
    std::unique_ptr<Box> _deviceNames;
    std::unique_ptr<Box> _deviceFacts;
    std::unique_ptr<Box> _deviceOrder;
};

extern template Result<bool> StorageService::getSetting<bool>(const QString &, const bool &) const;
extern template Result<double> StorageService::getSetting<double>(const QString &, const double &) const;
extern template Result<QString> StorageService::getSetting<QString>(const QString &, const QString &) const;
