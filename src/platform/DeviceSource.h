#pragma once

#include "core/Result.h"
#include "models/AudioDevice.h"
#include "platform/LevelMeter.h"

#include <QList>
#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class LogService;

// Where the machine's audio devices are listed from: system_profiler's
// report, or the Linux sound server, which can also do more with a device.
class DeviceSource : public QObject
{
    Q_OBJECT

public:
    // What a source can do beyond listing; the UI offers only these.
    struct Capabilities
    {
        bool defaults = false;   // reports the default devices and can make one the default
        bool testSound = false;  // plays a short sound on one output
        bool levelMeter = false; // reads the live level of one input
        // Lists no device of a kind when the system has none (and says when
        // it can't be reached), where another source stands placeholders in.
        bool reportsNone = false;
    };

    // The tag of the log lines an enumeration writes: the service's, whose
    // enumeration this is.
    static constexpr const char *LogSource = "AudioDeviceService";

    using QObject::QObject;
    ~DeviceSource() override = default;

    // The devices present now. Every step is logged. A source that can't
    // tell "none" from "could not ask" (system_profiler) answers with the
    // placeholders instead of nothing; one that can (the sound server)
    // answers with what it found, nothing included, and unreachable() says
    // when it could not ask, so no card stands in for a missing device.
    virtual QCoro::Task<QList<AudioDevice>> listDevices(std::chrono::milliseconds limit) = 0;
    // Why the last listing could not reach the system at all (the sound
    // server not running, say); nothing when the system answered, with
    // devices or without.
    virtual std::optional<QString> unreachable() const { return std::nullopt; }
    // True while its listings fail for a reason already logged: a further
    // try that fails the same way logs nothing, the service's line included,
    // so a system that stays unreachable is told once, not at every check.
    virtual bool isFailing() const { return false; }
    // True while changes are reported as they happen (devicesChanged will come).
    virtual bool isWatchingForChanges() const { return false; }
    // Ends whatever is still running, without waiting for it (at quit).
    virtual void stop() {}

    // How the program finds devices here, as the About page tells it.
    struct Facts
    {
        QString origin;       // where the devices come from
        QString identity;     // how a device is recognised again
        QString effects = {}; // what it changes in the system, if anything
    };
    virtual Facts facts() const = 0;
    // Why the last listing gave only the placeholders, as a command says it.
    virtual QString whyNone() const { return QStringLiteral("the system reports none"); }

    virtual Capabilities capabilities() const { return {}; }
    // Makes the device with `deviceId` (from the last listing) the default
    // of its direction.
    virtual QCoro::Task<Result<>> makeDefault(QString deviceId);
    // A short, soft sound on the output `deviceId` only; asked again while it
    // plays, it starts over (the earlier one ends as done). Completes when
    // it has played.
    virtual QCoro::Task<Result<>> playTestSound(QString deviceId);
    // A meter of the input `deviceId`, or the reason there is none.
    virtual Result<std::unique_ptr<LevelMeter>> startLevelMeter(const QString &deviceId);

    // system_profiler on macOS, or wherever it is on PATH; otherwise, on
    // Linux, the sound server.
    static std::unique_ptr<DeviceSource> forThisSystem(LogService &log);

signals:
    // The system reported a device added or removed.
    void devicesChanged();
    // The system's default output or input changed, or may have while
    // nobody listened (reported once when the first subscription starts).
    void defaultsChanged();
    // isWatchingForChanges() turned true or false: changes are reported as
    // they happen, or no longer (the server went away, say).
    void watchingChanged(bool watching);
};
