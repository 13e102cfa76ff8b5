#pragma once

#include "models/AudioDevice.h"

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

// A device the user named that is not connected now, as last seen.
struct AwayDevice
{
    QString id;
    QString customName;
    QString systemName; // empty when never seen by a build that remembers
    AudioDeviceType type = AudioDeviceType::output;
    qint64 lastSeen = 0; // milliseconds since the epoch; 0 when not known
};

// What the device list shows: an enumeration under way, the devices, or the
// failure of the last refresh (its text; C++ carries no portable stack trace).
// With the devices: the named ones not connected now, which are hidden, and
// whether the system could be reached at all.
class DeviceListState final
{
public:
    enum class Kind { loading, data, error };

    static std::shared_ptr<const DeviceListState> loading()
    {
        return std::shared_ptr<const DeviceListState>(new DeviceListState(Kind::loading, {}, {}));
    }
    static std::shared_ptr<const DeviceListState> data(QList<AudioDevice> devices, QList<AwayDevice> away = {},
                                                       QSet<QString> hidden = {},
                                                       std::optional<QString> unreachable = std::nullopt)
    {
        auto *state = new DeviceListState(Kind::data, std::move(devices), {});
        state->_away = std::move(away);
        state->_hidden = std::move(hidden);
        state->_unreachable = std::move(unreachable);
        return std::shared_ptr<const DeviceListState>(state);
    }
    static std::shared_ptr<const DeviceListState> error(QString error)
    {
        return std::shared_ptr<const DeviceListState>(new DeviceListState(Kind::error, {}, std::move(error)));
    }

    Kind kind() const { return _kind; }
    bool isLoading() const { return _kind == Kind::loading; }
    bool isData() const { return _kind == Kind::data; }
    bool isError() const { return _kind == Kind::error; }
    // Every device connected now, hidden ones included.
    const QList<AudioDevice> &devices() const { return _devices; }
    const QString &error() const { return _error; }
    const QList<AwayDevice> &away() const { return _away; }
    bool isHidden(const QString &deviceId) const { return _hidden.contains(deviceId); }
    // Why the system could not be asked (the sound server not running): then
    // no device is connected. Nothing when it answered, with devices or none.
    const std::optional<QString> &unreachable() const { return _unreachable; }
    // The connected devices of one kind, hidden ones included.
    qsizetype count(AudioDeviceType type) const
    {
        return std::count_if(_devices.begin(), _devices.end(),
                             [type](const AudioDevice &d) { return d.type() == type; });
    }
    // The connected devices the lists show, or only those the user hid.
    QList<AudioDevice> shown(bool hidden = false) const
    {
        QList<AudioDevice> out;
        for (const AudioDevice &device : _devices)
            if (isHidden(device.id()) == hidden)
                out << device;
        return out;
    }

private:
    DeviceListState(Kind kind, QList<AudioDevice> devices, QString error)
        : _kind(kind)
        , _devices(std::move(devices))
        , _error(std::move(error))
    {}

    Kind _kind;
    QList<AudioDevice> _devices;
    QString _error;
    QList<AwayDevice> _away;
    QSet<QString> _hidden;
    std::optional<QString> _unreachable;
};
