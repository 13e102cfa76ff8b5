#include "platform/SoundServerSource.h"

#include "core/logging/LogService.h"
#include "platform/SoundServerLibrary.h"
#include "platform/SoundServerLoop.h"
#include "platform/SoundServerStreams.h"

#include <QCoreApplication>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <utility>

// One exchange with the server on a connection of its own: its operations
// are issued once the connection is ready, and `finished` reaches the
// owner's thread when the last has answered or one has failed. The loop
// thread fills it under the loop's lock.
class SoundServerRequest : public QObject
{
    Q_OBJECT

public:
    const SoundServerLoop *loop = nullptr; // the one `context` is on
    pa_context *context = nullptr;
    int pending = 0;
    bool ended = false;
    QString failure;

    // Issues the operations on the ready connection; false when one can't be.
    virtual bool issue(pa_context *ready) = 0;

    void end(const QString &why = {})
    {
        if (ended)
            return;
        ended = true;
        failure = why;
        QMetaObject::invokeMethod(this, &SoundServerRequest::finished, Qt::QueuedConnection);
    }
    void answered()
    {
        if (--pending == 0)
            end();
    }

signals:
    void finished();
};

namespace {

// One property of a device, or nothing.
QString property(const pa_proplist *properties, const char *key)
{
    const char *value = properties ? pulse().pa_proplist_gets(properties, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// The port in use and the bus and card, as far as the server says.
template <typename Info> AudioDevice::SystemDetails detailsOf(const Info &info)
{
    AudioDevice::SystemDetails details;
    if (info.active_port && info.active_port->description)
        details.port = QString::fromUtf8(info.active_port->description);
    const QString bus = property(info.proplist, "device.bus");
    const QString card = property(info.proplist, "alsa.card");
    QStringList parts;
    if (bus == QLatin1String("usb") || bus == QLatin1String("pci"))
        parts << bus.toUpper();
    else if (bus == QLatin1String("bluetooth"))
        parts << QStringLiteral("Bluetooth");
    else if (!bus.isEmpty())
        parts << bus;
    if (!card.isEmpty())
        parts << QStringLiteral("card ") + card;
    details.card = parts.join(QStringLiteral(", "));
    return details;
}

// The server's defaults, the sinks and the sources.
class Listing final : public SoundServerRequest
{
public:
    QByteArray defaultSink, defaultSource;
    QList<SoundServerDevice> outputs, inputs;

    bool issue(pa_context *ready) override;

    template <typename Info> void add(AudioDeviceType type, const Info &info)
    {
        // A device without a node name could not keep its id; none is known to exist.
        if (!info.name || !*info.name)
            return;
        SoundServerDevice device;
        device.type = type;
        device.nodeName = QString::fromUtf8(info.name);
        device.description =
            info.description && *info.description ? QString::fromUtf8(info.description) : device.nodeName;
        device.details = detailsOf(info);
        device.details.node = device.nodeName;
        (type == AudioDeviceType::output ? outputs : inputs).append(std::move(device));
    }

    QList<SoundServerDevice> devices() const
    {
        QList<SoundServerDevice> all = outputs + inputs;
        for (SoundServerDevice &device : all) {
            const QByteArray &chosen = device.type == AudioDeviceType::output ? defaultSink : defaultSource;
            device.isDefault = !chosen.isEmpty() && device.nodeName.toUtf8() == chosen;
        }
        return all;
    }
};

// The default sink or source, set by node name.
class SettingDefault final : public SoundServerRequest
{
public:
    SettingDefault(AudioDeviceType type, QByteArray nodeName)
        : _type(type)
        , _nodeName(std::move(nodeName))
    {}

    bool issue(pa_context *ready) override;

private:
    AudioDeviceType _type;
    QByteArray _nodeName;
};

const QString Source = QLatin1StringView(DeviceSource::LogSource);

} // namespace

// libpulse's callbacks; they run on the loop thread with its lock held.
struct SoundServerCallbacks
{
    static void requestState(pa_context *context, void *data)
    {
        auto *request = static_cast<SoundServerRequest *>(data);
        switch (pulse().pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            if (!request->issue(context))
                request->end(SoundServerLoop::failureOf(context));
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            request->end(SoundServerLoop::failureOf(context));
            break;
        default:
            break;
        }
    }

    static void server(pa_context *, const pa_server_info *info, void *data)
    {
        auto *listing = static_cast<Listing *>(data);
        if (info) {
            listing->defaultSink = info->default_sink_name ? QByteArray(info->default_sink_name) : QByteArray();
            listing->defaultSource = info->default_source_name ? QByteArray(info->default_source_name) : QByteArray();
        }
        listing->answered();
    }

    static void sink(pa_context *context, const pa_sink_info *info, int eol, void *data)
    {
        auto *listing = static_cast<Listing *>(data);
        if (eol < 0)
            listing->end(SoundServerLoop::failureOf(context));
        else if (eol > 0)
            listing->answered();
        else if (info)
            listing->add(AudioDeviceType::output, *info);
    }

    static void source(pa_context *context, const pa_source_info *info, int eol, void *data)
    {
        auto *listing = static_cast<Listing *>(data);
        if (eol < 0)
            listing->end(SoundServerLoop::failureOf(context));
        else if (eol > 0)
            listing->answered();
        // A monitor only echoes a sink: no device of its own.
        else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            listing->add(AudioDeviceType::input, *info);
    }

    static void success(pa_context *context, int ok, void *data)
    {
        auto *request = static_cast<SoundServerRequest *>(data);
        if (ok)
            request->answered();
        else
            request->end(SoundServerLoop::failureOf(context));
    }
};

bool Listing::issue(pa_context *ready)
{
    pending = 3;
    const SoundServerOperation server(pulse().pa_context_get_server_info(ready, SoundServerCallbacks::server, this));
    const SoundServerOperation sinks(pulse().pa_context_get_sink_info_list(ready, SoundServerCallbacks::sink, this));
    const SoundServerOperation sources(
        pulse().pa_context_get_source_info_list(ready, SoundServerCallbacks::source, this));
    return server && sinks && sources;
}

bool SettingDefault::issue(pa_context *ready)
{
    pending = 1;
    const SoundServerOperation op(
        _type == AudioDeviceType::output
            ? pulse().pa_context_set_default_sink(ready, _nodeName.constData(), SoundServerCallbacks::success, this)
            : pulse().pa_context_set_default_source(ready, _nodeName.constData(), SoundServerCallbacks::success, this));
    return bool(op);
}

SoundServerSource::SoundServerSource(LogService &log, QObject *parent)
    : DeviceSource(parent)
    , _log(log)
    , _watch(log)
{
    connect(&_watch, &SoundServerWatch::devicesChanged, this, &DeviceSource::devicesChanged);
    connect(&_watch, &SoundServerWatch::defaultsChanged, this, &DeviceSource::defaultsChanged);
    connect(&_watch, &SoundServerWatch::watchingChanged, this, &DeviceSource::watchingChanged);
    // A loop can wedge while nothing here waits on it (a meter's connection,
    // with the watch then deaf): asked now and then, it is found all the same.
    _probe.setInterval(ProbeInterval);
    connect(&_probe, &QTimer::timeout, this, [this] {
        if (_loop)
            _loop->probe();
    });
}

SoundServerSource::~SoundServerSource()
{
    delete _playback;
    if (!_loop)
        return;
    const QList<SoundServerRequest *> requests = _requests.values();
    _loop->withLock([requests] {
        for (SoundServerRequest *request : requests) {
            if (request->context)
                SoundServerLoop::close(request->context);
            request->context = nullptr;
        }
    });
    for (SoundServerRequest *request : requests)
        request->end(QStringLiteral("Stopped"));
}

DeviceSource::Facts SoundServerSource::facts() const
{
    // The buttons are named as their cards name them.
    return {tr("Lists the audio devices of the sound server (%1, or %2's %1 server), and hears at once when one "
               "comes or goes")
                .arg(QStringLiteral("PulseAudio"), QStringLiteral("PipeWire")),
            tr("A device is recognised by the sound server's node name, so two identical devices keep names of "
               "their own, and a rename in the system's settings keeps yours"),
            tr("%1 changes the sound server's default device, and %2 plays a short sound on that output: both act "
               "on the system's devices")
                .arg(QCoreApplication::translate("DeviceCard", "Make Default"),
                     QCoreApplication::translate("DeviceCard", "Play Test Sound"))};
}

QString SoundServerSource::whyNone() const
{
    if (_failure)
        return QStringLiteral("can't reach the sound server (PulseAudio or PipeWire): ") + *_failure;
    return QStringLiteral("the sound server reports none");
}

Result<> SoundServerSource::_startLoop()
{
    if (_loop && _loop->isWedged())
        _abandonLoop(_loop.get()); // found by a call that has not yet told this object
    if (_loop)
        return {};
    Result<std::shared_ptr<SoundServerLoop>> started = SoundServerLoop::start();
    if (!started)
        return started.toError();
    _loop = std::move(started).value();
    // Found on whatever call met it: the fresh loop starts from this object's own turn.
    QPointer<SoundServerSource> self(this);
    SoundServerLoop *loop = _loop.get();
    _loop->setOnWedged([self, loop] {
        if (self)
            QMetaObject::invokeMethod(
                self, [self, loop] { self->_abandonLoop(loop); }, Qt::QueuedConnection);
    });
    _probe.start();
    return {};
}

void SoundServerSource::_abandonLoop(SoundServerLoop *wedged)
{
    if (_loop.get() != wedged)
        return; // given up on already
    // Out of reach first: what is told below may ask for the loop at once,
    // and gets a fresh one.
    const std::shared_ptr<SoundServerLoop> left = std::move(_loop);
    _probe.stop();
    _log.warn(Source, QStringLiteral("The sound server client stopped answering; starting it again"));
    const QString why = SoundServerLoop::wedgedFailure();
    _watch.abandon();
    // Whatever waits on it now would wait for nothing: each ends with the reason.
    for (SoundServerRequest *request : _requests.values()) {
        if (request->loop != wedged)
            continue;               // on a fresh loop already
        request->context = nullptr; // stays with the wedged loop
        request->end(why);
    }
    if (_playback)
        _playback->abandon(why);
    const QList<QPointer<SoundServerMeter>> meters = std::exchange(_meters, {});
    for (const QPointer<SoundServerMeter> &meter : meters) {
        if (meter)
            meter->abandon(why);
    }
    // As after a server restart: listen again, and list again.
    watch();
    emit devicesChanged();
}

QCoro::Task<QList<AudioDevice>> SoundServerSource::listDevices(std::chrono::milliseconds limit)
{
    // A server that stays away (5-second checks, for days) is told when the
    // listings start failing, when the reason changes and when it is back.
    if (!_failure)
        _log.info(Source, QStringLiteral("Enumerating Linux audio devices via the sound server"));
    QPointer<SoundServerSource> self(this);
    const Result<QList<SoundServerDevice>> listed = co_await list(limit);
    if (!self)
        co_return {}; // shutting down; nobody reads the result
    // After every enumeration: a server that went away and came back is watched again.
    watch();

    // No placeholders here: this source can tell a server that has no
    // devices from one it can't reach, and a stand-in card would take a
    // name that sticks to no device.
    QList<AudioDevice> devices;
    if (!listed) {
        if (_failure == listed.error())
            co_return devices;
        _failure = listed.error();
        _log.error(Source, QStringLiteral("Sound server enumeration failed"), listed.error());
        co_return devices;
    }
    if (_failure)
        _log.info(Source, QStringLiteral("The sound server is reachable again"));
    _failure.reset();
    _nodes.clear();
    for (const SoundServerDevice &found : listed.value()) {
        const QString id = AudioDevice::linuxIdFor(found.type, found.nodeName);
        _nodes.insert(id, found);
        devices.append(
            AudioDevice(id, found.description, std::nullopt, found.type, found.isDefault, QStringLiteral("pulseaudio"))
                .withSystemDetails(found.details));
    }
    _log.info(Source, QStringLiteral("Found %1 Linux audio device(s) via the sound server").arg(devices.size()));
    if (devices.isEmpty())
        _log.warn(Source, QStringLiteral("The sound server reports no devices"));
    co_return devices;
}

QCoro::Task<Result<>> SoundServerSource::_run(SoundServerRequest &request, std::chrono::milliseconds limit)
{
    if (Result<> started = _startLoop(); !started)
        co_return started;
    // This request's loop, even should the source have started another meanwhile.
    std::shared_ptr<SoundServerLoop> loop = _loop;
    const auto open = [&request](SoundServerLoop &on) {
        return on.withLock(
            [raw = &on, data = &request] { return raw->open(SoundServerCallbacks::requestState, data); });
    };
    std::optional<Result<pa_context *>> context = open(*loop);
    if (!context) {
        // Wedged just now: once more, on a fresh loop.
        if (Result<> started = _startLoop(); !started)
            co_return started;
        loop = _loop;
        context = open(*loop);
    }
    if (!context)
        co_return Error{SoundServerLoop::wedgedFailure()};
    if (!*context)
        co_return context->toError();
    request.loop = loop.get();
    request.context = context->value();
    // `finished` is queued: it can't have been emitted before this wait starts.
    _requests.insert(&request);
    QPointer<SoundServerSource> self(this);
    const auto finished = co_await qCoro(&request, &SoundServerRequest::finished, limit);
    if (!self)
        co_return Error{QStringLiteral("Stopped")}; // the destructor closed the connection
    _requests.remove(&request);

    if (request.context)
        loop->withLock([context = request.context] { SoundServerLoop::close(context); });
    request.context = nullptr; // on a wedged loop it stays with the loop
    if (!finished)
        co_return Error{tr("The sound server did not answer within %1 ms").arg(limit.count())};
    if (!request.failure.isEmpty())
        co_return Error{request.failure};
    co_return {};
}

QCoro::Task<Result<QList<SoundServerDevice>>> SoundServerSource::list(std::chrono::milliseconds limit)
{
    Listing listing;
    const Result<> answered = co_await _run(listing, limit);
    if (!answered)
        co_return answered.toError();
    co_return listing.devices();
}

Result<SoundServerDevice> SoundServerSource::_node(const QString &deviceId, std::optional<AudioDeviceType> type) const
{
    const auto found = _nodes.constFind(deviceId);
    if (found == _nodes.constEnd())
        return Error{tr("The sound server does not list this device any more")};
    if (type && found->type != *type)
        return Error{*type == AudioDeviceType::output ? tr("This device is not an output")
                                                      : tr("This device is not an input")};
    return *found;
}

QCoro::Task<Result<>> SoundServerSource::makeDefault(QString deviceId)
{
    const Result<SoundServerDevice> node = _node(deviceId, std::nullopt);
    if (!node)
        co_return node.toError();
    SettingDefault request(node.value().type, node.value().nodeName.toUtf8());
    const bool expectEcho = !node.value().isDefault && _watch.expectDefaultChange();
    QPointer<SoundServerSource> self(this);
    Result<> done = co_await _run(request, ActionLimit);
    if (self && !done && expectEcho)
        _watch.forgetDefaultChange();
    co_return done;
}

QCoro::Task<Result<>> SoundServerSource::playTestSound(QString deviceId)
{
    const Result<SoundServerDevice> node = _node(deviceId, AudioDeviceType::output);
    if (!node)
        co_return node.toError();
    // Pressed again while it plays: the sound starts over, never twice at once.
    if (_playback)
        _playback->cancel();
    QPointer<SoundServerPlayback> playback;
    // Twice at most: once more on a fresh loop when this one is found wedged.
    for (int tries = 0; !playback && tries < 2; ++tries) {
        if (Result<> started = _startLoop(); !started)
            co_return started;
        playback = new SoundServerPlayback(_loop, node.value().nodeName, this);
        if (const Result<> started = playback->start(); !started) {
            delete playback;
            if (!_loop->isWedged())
                co_return started;
        }
    }
    if (!playback)
        co_return Error{SoundServerLoop::wedgedFailure()};
    _playback = playback;
    const auto finished = co_await qCoro(playback.data(), &SoundServerPlayback::finished, ActionLimit);
    if (!playback)
        co_return Error{QStringLiteral("Stopped")};
    Result<> result;
    if (!finished)
        result = Error{tr("The sound server did not play it within %1 ms").arg(ActionLimit.count())};
    else if (!playback->failure().isEmpty())
        result = Error{playback->failure()};
    if (_playback == playback)
        _playback = nullptr;
    // A `finished` queued behind the time limit would reach this wait's
    // handler after the wait has gone.
    QCoreApplication::removePostedEvents(playback, QEvent::MetaCall);
    playback->deleteLater();
    co_return result;
}

Result<std::unique_ptr<LevelMeter>> SoundServerSource::startLevelMeter(const QString &deviceId)
{
    const Result<SoundServerDevice> node = _node(deviceId, AudioDeviceType::input);
    if (!node)
        return node.toError();
    std::unique_ptr<SoundServerMeter> meter;
    // Twice at most: once more on a fresh loop when this one is found wedged.
    for (int tries = 0; !meter && tries < 2; ++tries) {
        if (Result<> started = _startLoop(); !started)
            return started.toError();
        meter = std::make_unique<SoundServerMeter>(_loop, node.value().nodeName);
        if (const Result<> started = meter->start(); !started) {
            meter.reset();
            if (!_loop->isWedged())
                return started.toError();
        }
    }
    if (!meter)
        return Error{SoundServerLoop::wedgedFailure()};
    _meters.removeAll(nullptr);
    _meters.append(meter.get());
    return std::unique_ptr<LevelMeter>(std::move(meter));
}

void SoundServerSource::watch()
{
    if (_startLoop())
        _watch.watch(_loop); // each listing says why when there is no loop
}

#include "SoundServerSource.moc"
