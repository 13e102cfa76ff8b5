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

// One play of the test sound on one sink, on a connection of its own that
// lives exactly as long as the sound.
class SoundServerPlayback final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundServerPlayback)

public:
    SoundServerPlayback(std::shared_ptr<SoundServerLoop> loop, QString sinkName, QObject *parent = nullptr);
    ~SoundServerPlayback() override;

    // Connects and starts playing; the reason when it can't even begin.
    Result<> start();
    // Stops at once and counts as done: a newer sound replaces this one.
    void cancel();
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
    void _close();                 // under the loop's lock

    std::shared_ptr<SoundServerLoop> _loop;
    QByteArray _sinkName;
    QByteArray _samples;
    qsizetype _written = 0; // loop thread, under the lock
    bool _draining = false; // loop thread, under the lock
    pa_context *_context = nullptr;
    pa_stream *_stream = nullptr;
    bool _ended = false;
    QString _failure;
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
    ~SoundServerMeter() override;

    Result<> start();

private:
    friend struct SoundServerStreamCallbacks;
    void _close(); // under the loop's lock

    std::shared_ptr<SoundServerLoop> _loop;
    QByteArray _sourceName;
    pa_context *_context = nullptr;
    pa_stream *_stream = nullptr;
    bool _failed = false; // loop thread, under the lock
};
