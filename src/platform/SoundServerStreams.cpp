/*
 * Plays a generated chime on one sink and reads the peak level of one source through libpulse.
 * start() only opens the connection; the context callback makes the stream once the context is
 * ready, and from then on the server drives the work through the write or read callback. Callbacks
 * work on the loop thread under its lock and post their results, queued, to the owner's thread.
 * Closing takes the same lock and clears the stream's callbacks first, so the two threads never
 * use the stream at once.
 */
#include "platform/SoundServerStreams.h"

#include "platform/SoundServerLibrary.h"
#include "platform/SoundServerLoop.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

// libpulse's callbacks; they run on the loop thread with its lock held and
// hand results to the owner's thread.
struct SoundServerStreamCallbacks
{
    // Playback.

    static void playbackContext(pa_context *context, void *data)
    {
        auto *self = static_cast<SoundServerPlayback *>(data);
        switch (pulse().pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            const pa_sample_spec spec{PA_SAMPLE_S16LE, SoundServerPlayback::SampleRate, 1};
            self->_connection.stream = pulse().pa_stream_new(context, "Test sound", &spec, nullptr);
            if (!self->_connection.stream) {
                endPlayback(self, SoundServerLoop::failureOf(context));
                break;
            }
            // Set before connecting, so that no state change or first request for data is missed.
            pulse().pa_stream_set_state_callback(self->_connection.stream, playbackStream, self);
            pulse().pa_stream_set_write_callback(self->_connection.stream, write, self);
            // This sink only, whatever the default is, and never moved elsewhere.
            if (pulse().pa_stream_connect_playback(self->_connection.stream, self->_sinkName.constData(), nullptr,
                                                   PA_STREAM_DONT_MOVE, nullptr, nullptr) < 0)
                endPlayback(self, SoundServerLoop::failureOf(context));
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            endPlayback(self, SoundServerLoop::failureOf(context));
            break;
        default:
            break;
        }
    }

    // Only the bad ends matter here; a ready stream needs nothing, as the server then asks for
    // samples through write().
    static void playbackStream(pa_stream *stream, void *data)
    {
        auto *self = static_cast<SoundServerPlayback *>(data);
        const pa_stream_state_t state = pulse().pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            endPlayback(self, SoundServerLoop::failureOf(pulse().pa_stream_get_context(stream)));
    }

    static void write(pa_stream *stream, size_t bytes, void *data)
    {
        auto *self = static_cast<SoundServerPlayback *>(data);
        // Counted in bytes. If the server asks for 20000 twice, the 33600 bytes of the chime go
        // out as 20000 and then 13600, and the second call starts the drain.
        const qsizetype left = self->_samples.size() - self->_written;
        const qsizetype now = std::min(qsizetype(bytes), left);
        if (now > 0) {
            // Without a free callback libpulse copies the bytes, so the buffer stays ours.
            pulse().pa_stream_write(stream, self->_samples.constData() + self->_written, size_t(now), nullptr, 0,
                                    PA_SEEK_RELATIVE);
            self->_written += now;
        }
        if (self->_written == self->_samples.size() && !self->_draining) {
            // Set once, so a further request can't start a second drain. Ending right after the
            // last write would cut off what the server still has buffered; drained() is called
            // when that has been played.
            self->_draining = true;
            pulse().pa_stream_set_write_callback(stream, nullptr, nullptr);
            const SoundServerOperation draining(pulse().pa_stream_drain(stream, drained, self));
        }
    }

    static void drained(pa_stream *stream, int success, void *data)
    {
        auto *self = static_cast<SoundServerPlayback *>(data);
        endPlayback(self, success ? QString() : SoundServerLoop::failureOf(pulse().pa_stream_get_context(stream)));
    }

    static void endPlayback(SoundServerPlayback *self, const QString &why)
    {
        // Queued because _end() closes the stream and its connection, which must not happen inside
        // one of their own callbacks. Several reports may be queued for one playback; _end() acts
        // on the first.
        QMetaObject::invokeMethod(
            self, [self, why] { self->_end(why); }, Qt::QueuedConnection);
    }

    // Level meter.

    static void meterContext(pa_context *context, void *data)
    {
        auto *self = static_cast<SoundServerMeter *>(data);
        switch (pulse().pa_context_get_state(context)) {
        case PA_CONTEXT_READY: {
            // The rate is the number of peaks wanted per second: with peak detection each float
            // stands for 1/25 s of sound.
            const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, SoundServerMeter::UpdatesPerSecond, 1};
            self->_connection.stream = pulse().pa_stream_new(context, "Level meter", &spec, nullptr);
            if (!self->_connection.stream) {
                meterFailed(self, SoundServerLoop::failureOf(context));
                break;
            }
            pulse().pa_stream_set_state_callback(self->_connection.stream, meterStream, self);
            pulse().pa_stream_set_read_callback(self->_connection.stream, read, self);
            // One value per fragment: the server sends the peak of each
            // 1/25 s instead of the samples.
            pa_buffer_attr attr{};
            // The largest value leaves the buffer's limit to the server; fragsize, four bytes, is
            // what makes each value arrive by itself.
            attr.maxlength = uint32_t(-1);
            attr.fragsize = sizeof(float);
            const auto flags =
                pa_stream_flags_t(PA_STREAM_DONT_MOVE | PA_STREAM_PEAK_DETECT | PA_STREAM_ADJUST_LATENCY);
            if (pulse().pa_stream_connect_record(self->_connection.stream, self->_sourceName.constData(), &attr,
                                                 flags) < 0)
                meterFailed(self, SoundServerLoop::failureOf(context));
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            meterFailed(self, SoundServerLoop::failureOf(context));
            break;
        default:
            break;
        }
    }

    static void meterStream(pa_stream *stream, void *data)
    {
        const pa_stream_state_t state = pulse().pa_stream_get_state(stream);
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            meterFailed(static_cast<SoundServerMeter *>(data),
                        SoundServerLoop::failureOf(pulse().pa_stream_get_context(stream)));
    }

    static void read(pa_stream *stream, size_t, void *data)
    {
        auto *self = static_cast<SoundServerMeter *>(data);
        // Below any real peak, so that silence (0) can be told from having read nothing.
        float peak = -1;
        const void *samples = nullptr;
        size_t bytes = 0;
        // Several fragments may be waiting; they are all taken and give one level, so -0.6 after
        // 0.2 yields 0.6. A peek that returns no bytes means an empty buffer and must not be
        // followed by a drop, while a hole has a length and must be dropped to get past it.
        while (pulse().pa_stream_readable_size(stream) > 0 && pulse().pa_stream_peek(stream, &samples, &bytes) == 0 &&
               bytes > 0) {
            if (samples) { // null: a hole in the stream
                const auto *values = static_cast<const float *>(samples);
                for (size_t i = 0; i < bytes / sizeof(float); ++i)
                    peak = std::max(peak, std::fabs(values[i]));
            }
            pulse().pa_stream_drop(stream);
        }
        // Nothing but holes, or nothing at all: no level is reported.
        if (peak < 0)
            return;
        // Float samples may go beyond full scale: 1.3 is reported as 1.0.
        const double level = std::clamp(double(peak), 0.0, 1.0);
        QMetaObject::invokeMethod(
            self, [self, level] { self->setLevel(level); }, Qt::QueuedConnection);
    }

    static void meterFailed(SoundServerMeter *self, const QString &why)
    {
        // The stream and its context can both report the same loss; only the first reason is
        // passed on.
        if (self->_failed)
            return;
        self->_failed = true;
        QMetaObject::invokeMethod(
            self, [self, why] { emit self->failed(why); }, Qt::QueuedConnection);
    }
};

SoundServerStreamConnection::SoundServerStreamConnection(std::shared_ptr<SoundServerLoop> loop)
    : _loop(std::move(loop))
{}

SoundServerStreamConnection::~SoundServerStreamConnection()
{
    close();
}

Result<> SoundServerStreamConnection::open(void (*onState)(pa_context *, void *), void *data)
{
    // Opening again ends the earlier connection first, as only one context is remembered.
    close();
    const std::optional<Result<pa_context *>> context =
        _loop->withLock([loop = _loop.get(), onState, data] { return loop->open(onState, data); });
    // Two layers of failure: no value at all means the lock could not be had, an error inside
    // means the connection could not be begun.
    if (!context)
        return Error{SoundServerLoop::wedgedFailure()};
    if (!*context)
        return context->toError();
    // A callback may run before this is set; the callbacks use the context they are handed, not
    // this field.
    _context = context->value();
    return {};
}

void SoundServerStreamConnection::close()
{
    // A stream is only ever made on an open context, so without one there is nothing to end, and a
    // second close() does nothing.
    if (!_context)
        return;
    // Callbacks first: nothing may call into an owner that is going away.
    // The stream is the callbacks' to make, so it is read under the lock.
    _loop->withLock([this] {
        // Null if the context never became ready.
        if (stream) {
            pulse().pa_stream_set_state_callback(stream, nullptr, nullptr);
            pulse().pa_stream_set_write_callback(stream, nullptr, nullptr);
            pulse().pa_stream_set_read_callback(stream, nullptr, nullptr);
            pulse().pa_stream_disconnect(stream);
            pulse().pa_stream_unref(stream);
            stream = nullptr;
        }
        // Under the same hold of the lock, after its stream has gone.
        SoundServerLoop::close(_context);
    });
    // On a wedged loop both stay with it.
    _context = nullptr;
}

// The name is kept as UTF-8 in a member because the loop thread reads it later, once the context
// is ready.
SoundServerPlayback::SoundServerPlayback(std::shared_ptr<SoundServerLoop> loop, QString sinkName, QObject *parent)
    : QObject(parent)
    , _sinkName(sinkName.toUtf8())
    , _samples(chime())
    , _connection(std::move(loop))
{}

// Success means only that connecting has begun; a later failure arrives with finished() and is
// read from failure().
Result<> SoundServerPlayback::start()
{
    return _connection.open(SoundServerStreamCallbacks::playbackContext, this);
}

void SoundServerPlayback::cancel()
{
    _end(QString());
}

void SoundServerPlayback::_end(const QString &why)
{
    // The first end wins: a report still queued when cancel() is called neither changes the reason
    // nor emits finished() again.
    if (_ended)
        return;
    _ended = true;
    _failure = why;
    _connection.close(); // the connection lives no longer than the sound
    emit finished();
}

QByteArray SoundServerPlayback::chime()
{
    constexpr double Seconds = 0.35, Peak = 0.25, Attack = 0.006, Decay = 0.09;
    // 0.35 s at 48000 Hz gives 16800 samples, two bytes each.
    const int count = int(Seconds * SampleRate);
    QByteArray bytes(count * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(bytes.data());
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        // Rises over 6 ms to avoid a click, then fades: at 3 ms it is about 0.5 * 0.97 = 0.48, and
        // by the end about 0.02, so the cut is barely heard.
        const double envelope = std::min(1.0, t / Attack) * std::exp(-t / Decay);
        // The weights add up to 1, so a sample stays within 0.25 * 32767, about 8192, and can't
        // overflow 16 bits.
        const double tone =
            0.65 * std::sin(2 * std::numbers::pi * 880.0 * t) + 0.35 * std::sin(2 * std::numbers::pi * 1318.5 * t);
        out[i] = qint16(std::lround(Peak * envelope * tone * 32767.0));
    }
    return bytes;
}

SoundServerMeter::SoundServerMeter(std::shared_ptr<SoundServerLoop> loop, QString sourceName, QObject *parent)
    : LevelMeter(parent)
    , _sourceName(sourceName.toUtf8())
    , _connection(std::move(loop))
{}

Result<> SoundServerMeter::start()
{
    return _connection.open(SoundServerStreamCallbacks::meterContext, this);
}

void SoundServerMeter::abandon(const QString &why)
{
    // No callback runs on a wedged loop: nobody else reads this now.
    if (std::exchange(_failed, true))
        return;
    // Queued as in meterFailed(), so listeners run after the caller is done. The connection is not
    // closed here; that is left to the destructor.
    QMetaObject::invokeMethod(
        this, [this, why] { emit failed(why); }, Qt::QueuedConnection);
}
