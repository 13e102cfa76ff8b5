#pragma once

#include "core/AudioDeviceType.h"
#include "core/Result.h"
#include "models/AudioDevice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class DeviceMemory;
class DeviceListState;
class LogService;
class StorageService;

// The devices the user prefers, one list per kind, most preferred first, by
// device id (box "deviceOrder"). A device in it may be away; what it was
// called is remembered by the device memory from the moment it is added.
// Like the memory, its state is the store itself: each change is stored
// first and told after (`changed`). Only the user changes it: a switch of
// the default, by hand or by the order, never does.
class PreferredOrder final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferredOrder)

public:
    PreferredOrder(StorageService &storage, DeviceMemory &memory, LogService &log, QObject *parent = nullptr);

    // The ids in order; none when the store can't be read.
    QStringList ids(AudioDeviceType type) const;
    bool contains(const QString &deviceId, AudioDeviceType type) const { return ids(type).contains(deviceId); }

    // One place of the order as the window and the command line show it.
    struct Entry
    {
        QString id;
        QString name;       // the custom name, else the system name, else the id
        QString systemName; // empty when never seen
        bool present = false;
        bool isDefault = false;
    };
    // The order laid over the devices listed now and what is remembered.
    QList<Entry> entries(AudioDeviceType type, const DeviceListState &devices) const;
    // Every device of a kind a name may pick for the order: those listed
    // now and those remembered while away, by the names they are shown by.
    QList<AudioDevice> candidates(AudioDeviceType type, const DeviceListState &devices) const;

    // Replaces the whole order (repeats dropped, the first kept).
    QCoro::Task<Result<>> set(AudioDeviceType type, QStringList deviceIds);
    // At the end; a device there already stays where it is.
    QCoro::Task<Result<>> add(QString deviceId, AudioDeviceType type);
    QCoro::Task<Result<>> remove(QString deviceId, AudioDeviceType type);
    // One place up (`by` -1) or down (+1); at either end nothing changes.
    QCoro::Task<Result<>> move(QString deviceId, AudioDeviceType type, int by);

    // Whether a switch the order makes is told by a notification (the
    // section's own switch; a setting).
    bool announcesSwitches() const;
    QCoro::Task<Result<>> setAnnouncesSwitches(bool announce);

signals:
    // The order of `type` changed; stored already.
    void changed(AudioDeviceType type);
    void announcingChanged(bool announce);

private:
    StorageService &_storage;
    DeviceMemory &_memory;
    LogService &_log;
};
