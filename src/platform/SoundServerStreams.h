#pragma once

#include "core/Result.h"
#include "platform/LevelMeter.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

struct pa_context;
struct pa_stream;
class SoundServerLoop;
struct SoundServerStreamCallbacks;

// A connection of its own to the server for one stream; the stream and the
// connection end when this does (or at close()).
class SoundServerStreamConnection final
{
    Q_DISABLE_COPY_MOVE(SoundServerStreamConnection)

public:
    explicit SoundServerStreamConnection(std::shared_ptr<SoundServerLoop> loop);
    ~SoundServerStreamConnection();

    // Connects; `onState` hears the connection's states on the loop thread,
    // with `data`. The reason when it can't even begin.
    Result<> open(void (*onState)(pa_context *, void *), void *data);
    // Ends the stream and the connection: no callback comes after. Not on the loop thread.
    void close();

    pa_stream *stream = nullptr; // made by the owner's callbacks, under the loop's lock

private:
    std::shared_ptr<SoundServerLoop> _loop;
    pa_context *_context = nullptr;
};

// One play of the test sound on one sink, on a connection of its own that
// lives exactly as long as the sound.
class SoundServerPlayback final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundServerPlayback)

public:
    SoundServerPlayback(std::shared_ptr<SoundServerLoop> loop, QString sinkName, QObject *parent = nullptr);

    // Connects and starts playing; the reason when it can't even begin.
    Result<> start();
    // Stops at once and counts as done: a newer sound replaces this one.
    void cancel();
    // Stops at once with a reason: its loop was given up on.
    void abandon(const QString &why) { _end(why); }
    bool hasEnded() const { return _ended; }
    // Empty when it played to the end (or was replaced).
    QString failure() const { return _failure; }

    // The sound: a soft two-note chime, a third of a second, 16-bit mono at
    // `SampleRate`, peaking near a quarter of full scale.
    static QByteArray chime();
    static constexpr int SampleRate = 48000;

signals:
    void finished();

private:
    friend struct SoundServerStreamCallbacks;
    void _end(const QString &why); // on this object's thread

    QByteArray _sinkName;
    QByteArray _samples;
    qsizetype _written = 0; // loop thread, under the lock
    bool _draining = false; // loop thread, under the lock
    bool _ended = false;
    QString _failure;
    SoundServerStreamConnection _connection; // last: it ends before what its callbacks use
};

// The peak level of one source, read 25 times a second by the server's peak
// detection (no samples are read here), on a connection of its own.
class SoundServerMeter final : public LevelMeter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundServerMeter)

public:
    static constexpr int UpdatesPerSecond = 25;

    SoundServerMeter(std::shared_ptr<SoundServerLoop> loop, QString sourceName, QObject *parent = nullptr);

    Result<> start();
    // Ends with a reason: its loop was given up on.
    void abandon(const QString &why);

private:
    friend struct SoundServerStreamCallbacks;

    QByteArray _sourceName;
    bool _failed = false;                    // loop thread, under the lock
    SoundServerStreamConnection _connection; // last: it ends before what its callbacks use
};
