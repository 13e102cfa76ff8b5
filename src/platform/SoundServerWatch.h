#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

struct pa_context;
class LogService;
class SoundServerLoop;

// The connection that stays open to hear the sound server: sinks and
// sources coming and going, and the defaults' changes. It connects again
// after the server went away, and replaces a connection that stopped
// hearing our own default changes.
class SoundServerWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SoundServerWatch)

public:
    explicit SoundServerWatch(LogService &log, QObject *parent = nullptr);
    ~SoundServerWatch() override;

    // Connects on `loop` when there is no connection; cheap to call again.
    void watch(std::shared_ptr<SoundServerLoop> loop);
    // True once the server has accepted the subscription, until it is lost.
    bool isWatching() const { return _watching; }
    // Its loop was given up on: the connection is left to it and counts as
    // lost; watch() on a fresh loop connects again.
    void abandon();

    // A default change of ours is under way: true when its report is now
    // awaited (the connection replaced if none comes in time).
    bool expectDefaultChange();
    // That change failed: no report will come.
    void forgetDefaultChange() { _defaultEcho.stop(); }

    // Waits between attempts to reach a server that went away: doubling from
    // the first to the last, never a busy loop, never starting a server.
    static constexpr std::chrono::milliseconds FirstRetry{100};
    static constexpr std::chrono::milliseconds LastRetry{500};
    // How long a default change of ours may take to come back as an event.
    static constexpr std::chrono::milliseconds DefaultEchoWait{2000};

signals:
    void devicesChanged();
    void defaultsChanged();
    void watchingChanged(bool watching);

private:
    friend struct SoundServerWatchCallbacks;
    // Reports of a connection carry its generation: one about a connection
    // replaced since is stale.
    struct Tag
    {
        SoundServerWatch *watch;
        quint64 generation;
    };
    void _connect();
    void _lost(quint64 generation);
    void _subscribed(quint64 generation, bool ok);
    void _noteLost();
    void _replace();

    LogService &_log;
    std::shared_ptr<SoundServerLoop> _loop;
    pa_context *_context = nullptr; // made and closed under the loop's lock, kept on this thread
    std::unique_ptr<Tag> _tag;      // the callbacks' data, as long as the context
    quint64 _generation = 0;
    bool _watching = false;
    bool _wasWatching = false; // a subscription was lost: its return is a change
    bool _replacing = false;   // a deaf connection is being swapped while watching
    QTimer _retry;
    std::chrono::milliseconds _retryWait = FirstRetry;
    QTimer _burst;
    QTimer _defaultsBurst;
    QTimer _defaultEcho; // runs from a default change of ours until the server reports one
};
