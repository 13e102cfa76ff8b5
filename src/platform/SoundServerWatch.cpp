#include "platform/SoundServerWatch.h"

#include "core/logging/LogService.h"
#include "platform/DeviceSource.h"
#include "platform/SoundServerLibrary.h"
#include "platform/SoundServerLoop.h"

#include <utility>

namespace {

const QString Source = QLatin1StringView(DeviceSource::LogSource);

} // namespace

// libpulse's callbacks; they run on the loop thread with its lock held.
struct SoundServerWatchCallbacks
{
    static void state(pa_context *context, void *data)
    {
        const auto *tag = static_cast<SoundServerWatch::Tag *>(data);
        SoundServerWatch *self = tag->watch;
        const quint64 generation = tag->generation;
        switch (pulse().pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            pulse().pa_context_set_subscribe_callback(context, event, data);
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                     PA_SUBSCRIPTION_MASK_SERVER);
            const SoundServerOperation subscribing(pulse().pa_context_subscribe(context, mask, subscribed, data));
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            // Closed on the owner's thread: not from inside its own callback.
            QMetaObject::invokeMethod(
                self, [self, generation] { self->_lost(generation); }, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }

    static void subscribed(pa_context *, int success, void *data)
    {
        const auto *tag = static_cast<SoundServerWatch::Tag *>(data);
        SoundServerWatch *self = tag->watch;
        const quint64 generation = tag->generation;
        QMetaObject::invokeMethod(
            self, [self, generation, success] { self->_subscribed(generation, success != 0); }, Qt::QueuedConnection);
    }

    static void event(pa_context *, pa_subscription_event_type_t type, uint32_t, void *data)
    {
        SoundServerWatch *self = static_cast<SoundServerWatch::Tag *>(data)->watch;
        const int facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // The server changes when its default sink or source does.
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
            QMetaObject::invokeMethod(&self->_defaultsBurst, qOverload<>(&QTimer::start), Qt::QueuedConnection);
            return;
        }
        // Changes (volume, port, description) come often and leave the set of devices alone.
        if ((facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SOURCE) ||
            (kind != PA_SUBSCRIPTION_EVENT_NEW && kind != PA_SUBSCRIPTION_EVENT_REMOVE))
            return;
        QMetaObject::invokeMethod(&self->_burst, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }
};

SoundServerWatch::SoundServerWatch(LogService &log, QObject *parent)
    : QObject(parent)
    , _log(log)
{
    // A new sink brings its monitor source along: one signal for both.
    for (QTimer *burst : {&_burst, &_defaultsBurst}) {
        burst->setSingleShot(true);
        burst->setInterval(50);
    }
    connect(&_burst, &QTimer::timeout, this, &SoundServerWatch::devicesChanged);
    connect(&_defaultsBurst, &QTimer::timeout, this, &SoundServerWatch::defaultsChanged);
    _retry.setSingleShot(true);
    connect(&_retry, &QTimer::timeout, this, &SoundServerWatch::_connect);
    _defaultEcho.setSingleShot(true);
    _defaultEcho.setInterval(DefaultEchoWait);
    connect(&_defaultsBurst, &QTimer::timeout, &_defaultEcho, &QTimer::stop);
    connect(&_defaultEcho, &QTimer::timeout, this, &SoundServerWatch::_replace);
}

SoundServerWatch::~SoundServerWatch()
{
    if (!_context)
        return;
    if (!_loop->withLock([context = _context] { SoundServerLoop::close(context); }))
        (void)_tag.release(); // the wedged loop keeps the connection, and with it what its callbacks are given
}

void SoundServerWatch::watch(std::shared_ptr<SoundServerLoop> loop)
{
    _loop = std::move(loop);
    _connect();
}

void SoundServerWatch::abandon()
{
    // Its loop is wedged: the connection stays with it, unclosed.
    _context = nullptr;
    (void)_tag.release();
    ++_generation;
    _retry.stop();
    _retryWait = FirstRetry;
    _noteLost();
    _loop.reset();
}

bool SoundServerWatch::expectDefaultChange()
{
    // PipeWire's server (0.3.65 at least) can leave a watching connection with
    // an old view of the defaults: it then reports no change, not this one and
    // not the next. Our own change is the one we know must come back.
    if (_watching)
        _defaultEcho.start();
    return _watching;
}

void SoundServerWatch::_connect()
{
    if (!_loop)
        return;
    struct Outcome
    {
        bool kept = false, replacedDead = false;
        pa_context *context = nullptr;
    };
    auto tag = std::make_unique<Tag>(Tag{this, _generation + 1});
    const std::optional<Outcome> outcome = _loop->withLock([loop = _loop.get(), old = _context, data = tag.get()] {
        Outcome out;
        if (old && !SoundServerLoop::isDead(old)) {
            out.kept = true;
            return out;
        }
        if (old) {
            // Its loss is still on the way here, and will be stale: counted now.
            SoundServerLoop::close(old);
            out.replacedDead = true;
        }
        const Result<pa_context *> context = loop->open(SoundServerWatchCallbacks::state, data);
        out.context = context ? context.value() : nullptr;
        return out;
    });
    if (!outcome) {
        (void)tag.release(); // its loop may yet hold it; the source is told and starts again
        return;
    }
    if (outcome->kept)
        return;
    ++_generation;
    _tag = std::move(tag);
    _context = outcome->context;
    if (outcome->replacedDead)
        _noteLost();
    if (_context)
        return;
    // Refused at once: try again later, as after a loss.
    _retry.start(_retryWait);
    _retryWait = std::min(_retryWait * 2, LastRetry);
}

void SoundServerWatch::_lost(quint64 generation)
{
    if (generation != _generation || !_loop || !_context)
        return; // about a connection replaced since, whose loss was counted then
    const std::optional<bool> closed = _loop->withLock([context = _context] {
        if (!SoundServerLoop::isDead(context))
            return false;
        SoundServerLoop::close(context);
        return true;
    });
    if (!closed || !*closed)
        return;
    _context = nullptr;
    _noteLost();
    // Back soon: each wait doubles, up to half a second.
    _retry.start(_retryWait);
    _retryWait = std::min(_retryWait * 2, LastRetry);
}

void SoundServerWatch::_noteLost()
{
    _replacing = false;
    _defaultEcho.stop();
    if (!_watching)
        return;
    _watching = false;
    _wasWatching = true;
    emit watchingChanged(false);
}

void SoundServerWatch::_replace()
{
    if (!_watching || !_loop)
        return; // lost meanwhile: that path connects again
    _log.warn(Source, QStringLiteral("The sound server did not report a default change; listening again"));
    if (_context && !_loop->withLock([context = _context] { SoundServerLoop::close(context); }))
        return; // the loop is wedged: the source starts again
    _context = nullptr;
    _replacing = true;
    _connect();
    if (!_context)
        _noteLost(); // refused at once: _connect() tries again
}

void SoundServerWatch::_subscribed(quint64 generation, bool ok)
{
    if (generation != _generation || !ok)
        return;
    if (std::exchange(_replacing, false)) {
        // What the old connection missed; following the defaults also
        // catches a device that came or went in between.
        emit defaultsChanged();
        return;
    }
    if (_watching)
        return;
    _watching = true;
    _retryWait = FirstRetry;
    emit watchingChanged(true);
    // Nobody listened before this: after a loss the list shows placeholders;
    // before the first subscription, a device or default may have changed
    // since the listing (at login the session sets them up meanwhile).
    if (_wasWatching)
        emit devicesChanged();
    else
        emit defaultsChanged();
}
