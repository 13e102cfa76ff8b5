#pragma once

#include "core/AudioDeviceType.h"
#include "models/AudioDevice.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class AudioDevicesNotifier;
class LogService;
class PreferredOrder;

// Applies the preferred order to the system's defaults while the program
// runs. It acts only when devices come or go, never on a change of the
// default alone, so a choice by hand (the window, the tray, a command, the
// desktop's own settings) stands until the next device comes or goes:
// - at the first listing, the highest-ranked device present becomes the default;
// - a device of the order that comes and ranks above the default (a device
//   outside the order ranks below all of it) makes the highest-ranked
//   present the default;
// - when the default goes, the highest-ranked present becomes the default;
//   with none present, the sound server's own choice stands.
// Devices outside the order are never chosen. One listing is one event and
// brings one switch at most: the echo of its own switch is a listing with the
// same devices, which does nothing.
class PreferredDefaults final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreferredDefaults)

public:
    PreferredDefaults(AudioDevicesNotifier &devices, PreferredOrder &order, LogService &log, QObject *parent = nullptr);

signals:
    // The order made `device` the default (stored by the system already).
    void switched(AudioDeviceType type, const QString &shownName);

private:
    struct Seen
    {
        std::optional<QSet<QString>> ids; // none before the first listing with devices
        QString defaultId;
        QString pending; // the switch under way
    };

    void _onState();
    void _decide(AudioDeviceType type, const QList<AudioDevice> &devices);
    QCoro::Task<> _switchTo(AudioDevice device);

    AudioDevicesNotifier &_devices;
    PreferredOrder &_order;
    LogService &_log;
    Seen _seen[2];
};
