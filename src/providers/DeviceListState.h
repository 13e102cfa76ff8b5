#pragma once

#include "models/AudioDevice.h"

#include <QList>
#include <QString>

#include <memory>

// What the device list shows: an enumeration under way, the devices, or the
// failure of the last refresh (its text; C++ carries no portable stack trace).
class DeviceListState final
{
public:
    enum class Kind { loading, data, error };

    static std::shared_ptr<const DeviceListState> loading()
    {
        return std::shared_ptr<const DeviceListState>(new DeviceListState(Kind::loading, {}, {}));
    }
    static std::shared_ptr<const DeviceListState> data(QList<AudioDevice> devices)
    {
        return std::shared_ptr<const DeviceListState>(new DeviceListState(Kind::data, std::move(devices), {}));
    }
    static std::shared_ptr<const DeviceListState> error(QString error)
    {
        return std::shared_ptr<const DeviceListState>(new DeviceListState(Kind::error, {}, std::move(error)));
    }

    Kind kind() const { return _kind; }
    bool isLoading() const { return _kind == Kind::loading; }
    bool isData() const { return _kind == Kind::data; }
    bool isError() const { return _kind == Kind::error; }
    const QList<AudioDevice> &devices() const { return _devices; }
    const QString &error() const { return _error; }

private:
    DeviceListState(Kind kind, QList<AudioDevice> devices, QString error)
        : _kind(kind)
        , _devices(std::move(devices))
        , _error(std::move(error))
    {}

    Kind _kind;
    QList<AudioDevice> _devices;
    QString _error;
};
