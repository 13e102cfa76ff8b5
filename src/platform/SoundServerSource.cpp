#include "platform/SoundServerSource.h"

#include "core/logging/LogService.h"

#include <QPointer>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <qcoro/qcorosignal.h>

namespace {

// Holds the loop's lock for a scope: every libpulse call outside the loop's
// own callbacks must.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop)
        : _loop(loop)
    {
        pa_threaded_mainloop_lock(_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *_loop;
};

pa_context *newContext(pa_threaded_mainloop *loop)
{
    pa_proplist *props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Sonalyn");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.nimbrel.sonalyn");
    pa_context *context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop), "Sonalyn", props);
    pa_proplist_free(props);
    return context;
}

// The callbacks go first: a disconnect reports its state change at once.
void closeContext(pa_context *context)
{
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
}

bool isDead(pa_context *context)
{
    const pa_context_state_t state = pa_context_get_state(context);
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

QString failureOf(pa_context *context)
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(context)));
}

} // namespace

// One enumeration: its connection and what has come back so far. The loop
// thread fills it under the loop's lock; `finished` reaches the owner's thread.
class SoundServerListing final : public QObject
{
    Q_OBJECT

public:
    pa_context *context = nullptr;
    int pendingLists = 0;
    bool ended = false;
    QString failure;
    QList<SoundServerDevice> outputs;
    QList<SoundServerDevice> inputs;

    void end(const QString &why = {})
    {
        if (ended)
            return;
        ended = true;
        failure = why;
        QMetaObject::invokeMethod(this, &SoundServerListing::finished, Qt::QueuedConnection);
    }

    void add(AudioDeviceType type, const char *name, const char *description)
    {
        // A device without a node name could not keep its id; none is known to exist.
        if (!name || !*name)
            return;
        SoundServerDevice device;
        device.type = type;
        device.nodeName = QString::fromUtf8(name);
        device.description = description && *description ? QString::fromUtf8(description) : device.nodeName;
        (type == AudioDeviceType::output ? outputs : inputs).append(std::move(device));
    }

    void listEnded()
    {
        if (--pendingLists == 0)
            end();
    }

signals:
    void finished();
};

// libpulse's callbacks; they run on the loop thread with its lock held.
struct SoundServerCallbacks
{
    static void listingState(pa_context *context, void *data)
    {
        auto *listing = static_cast<SoundServerListing *>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            listing->pendingLists = 2;
            pa_operation *sinks = pa_context_get_sink_info_list(context, sink, listing);
            pa_operation *sources = pa_context_get_source_info_list(context, source, listing);
            if (!sinks || !sources)
                listing->end(failureOf(context));
            if (sinks)
                pa_operation_unref(sinks);
            if (sources)
                pa_operation_unref(sources);
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            listing->end(failureOf(context));
            break;
        default:
            break;
        }
    }

    static void sink(pa_context *context, const pa_sink_info *info, int eol, void *data)
    {
        auto *listing = static_cast<SoundServerListing *>(data);
        if (eol < 0)
            listing->end(failureOf(context));
        else if (eol > 0)
            listing->listEnded();
        else if (info)
            listing->add(AudioDeviceType::output, info->name, info->description);
    }

    static void source(pa_context *context, const pa_source_info *info, int eol, void *data)
    {
        auto *listing = static_cast<SoundServerListing *>(data);
        if (eol < 0)
            listing->end(failureOf(context));
        else if (eol > 0)
            listing->listEnded();
        // A monitor only echoes a sink: no device of its own.
        else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            listing->add(AudioDeviceType::input, info->name, info->description);
    }

    static void watchState(pa_context *context, void *data)
    {
        auto *self = static_cast<SoundServerSource *>(data);
        switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            pa_context_set_subscribe_callback(context, event, self);
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE);
            if (pa_operation *op = pa_context_subscribe(context, mask, subscribed, self))
                pa_operation_unref(op);
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            self->_watching = false;
            // Closed on the owner's thread: not from inside its own callback.
            QMetaObject::invokeMethod(self, &SoundServerSource::_watchLost, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }

    static void subscribed(pa_context *, int success, void *data)
    {
        static_cast<SoundServerSource *>(data)->_watching = success != 0;
    }

    static void event(pa_context *, pa_subscription_event_type_t type, uint32_t, void *data)
    {
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // Changes (volume, port, description) come often and leave the set of devices alone.
        if ((facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE) ||
            (kind != PA_SUBSCRIPTION_EVENT_NEW && kind != PA_SUBSCRIPTION_EVENT_REMOVE))
            return;
        auto *self = static_cast<SoundServerSource *>(data);
        QMetaObject::invokeMethod(&self->_burst, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }
};

SoundServerSource::SoundServerSource(LogService &log, QObject *parent)
    : DeviceSource(parent)
    , _log(log)
{
    // A new sink brings its monitor source along: one signal for both.
    _burst.setSingleShot(true);
    _burst.setInterval(50);
    connect(&_burst, &QTimer::timeout, this, &SoundServerSource::devicesChanged);
}

SoundServerSource::~SoundServerSource()
{
    if (!_loop)
        return;
    {
        LoopLock lock(_loop);
        for (SoundServerListing *listing : std::as_const(_listings)) {
            if (listing->context) {
                closeContext(listing->context);
                listing->context = nullptr;
            }
            listing->end(QStringLiteral("Stopped"));
        }
        if (_watchContext)
            closeContext(_watchContext);
        _watchContext = nullptr;
    }
    pa_threaded_mainloop_stop(_loop);
    pa_threaded_mainloop_free(_loop);
}

bool SoundServerSource::_startLoop()
{
    if (_loop)
        return true;
    _loop = pa_threaded_mainloop_new();
    if (!_loop)
        return false;
    if (pa_threaded_mainloop_start(_loop) < 0) {
        pa_threaded_mainloop_free(_loop);
        _loop = nullptr;
        return false;
    }
    return true;
}

QCoro::Task<QList<AudioDevice>> SoundServerSource::listDevices(std::chrono::milliseconds limit)
{
    const QString source = QLatin1StringView(LogSource);
    _log.info(source, QStringLiteral("Enumerating Linux audio devices via the sound server"));
    QPointer<SoundServerSource> self(this);
    const Result<QList<SoundServerDevice>> listed = co_await list(limit);
    if (!self)
        co_return AudioDevice::placeholders(); // shutting down; nobody reads the result
    // After every enumeration: a server that went away and came back is watched again.
    watch();

    QList<AudioDevice> devices;
    if (!listed) {
        _log.error(source, QStringLiteral("Sound server enumeration failed"), listed.error());
    } else {
        for (const SoundServerDevice &found : listed.value())
            devices.append(AudioDevice(AudioDevice::linuxIdFor(found.type, found.nodeName), found.description,
                                       std::nullopt, found.type, false, QStringLiteral("pulseaudio")));
        _log.info(source, QStringLiteral("Found %1 Linux audio device(s) via the sound server").arg(devices.size()));
    }
    if (!devices.isEmpty())
        co_return devices;
    _log.warn(source, QStringLiteral("No Linux devices found, using stubs"));
    co_return AudioDevice::placeholders();
}

QCoro::Task<Result<QList<SoundServerDevice>>> SoundServerSource::list(std::chrono::milliseconds limit)
{
    if (!_startLoop())
        co_return Error{QStringLiteral("The sound server client could not start its loop")};

    auto listing = std::make_unique<SoundServerListing>();
    QString refused;
    {
        LoopLock lock(_loop);
        listing->context = newContext(_loop);
        if (!listing->context) {
            refused = QStringLiteral("The sound server client could not be made");
        } else {
            pa_context_set_state_callback(listing->context, SoundServerCallbacks::listingState, listing.get());
            if (pa_context_connect(listing->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
                refused = failureOf(listing->context);
                closeContext(listing->context);
                listing->context = nullptr;
            }
        }
    }
    if (!refused.isEmpty())
        co_return Error{refused};

    // `finished` is queued: it can't have been emitted before this wait starts.
    _listings.insert(listing.get());
    QPointer<SoundServerSource> self(this);
    const auto finished = co_await qCoro(listing.get(), &SoundServerListing::finished, limit);
    if (!self)
        co_return Error{QStringLiteral("Stopped")}; // the destructor closed the connection
    _listings.remove(listing.get());

    Result<QList<SoundServerDevice>> result;
    {
        LoopLock lock(_loop);
        if (!finished)
            result = Error{QStringLiteral("The sound server did not answer within %1 ms").arg(limit.count())};
        else if (!listing->failure.isEmpty())
            result = Error{listing->failure};
        else
            result = listing->outputs + listing->inputs;
        closeContext(listing->context);
        listing->context = nullptr;
    }
    co_return result;
}

void SoundServerSource::watch()
{
    if (!_startLoop())
        return;
    LoopLock lock(_loop);
    if (_watchContext && !isDead(_watchContext))
        return;
    if (_watchContext)
        closeContext(_watchContext); // its loss is still on the way here
    _watchContext = newContext(_loop);
    if (!_watchContext)
        return;
    pa_context_set_state_callback(_watchContext, SoundServerCallbacks::watchState, this);
    if (pa_context_connect(_watchContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        closeContext(_watchContext);
        _watchContext = nullptr;
    }
}

void SoundServerSource::_watchLost()
{
    LoopLock lock(_loop);
    // The report may be older than a connection made since: close only a dead one.
    if (!_watchContext || !isDead(_watchContext))
        return;
    closeContext(_watchContext);
    _watchContext = nullptr;
}

#include "SoundServerSource.moc"
