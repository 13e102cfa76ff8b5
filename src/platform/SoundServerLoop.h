#pragma once

#include "core/Result.h"

#include <QString>

#include <memory>

struct pa_context;
struct pa_threaded_mainloop;

// libpulse's threaded loop, shared by everything that talks to the sound
// server: the listing, the watch, test sounds and level meters. Callbacks
// run on its thread with its lock held; everyone else takes the lock.
class SoundServerLoop final
{
public:
    // A running loop, or why there is none (libpulse missing, say).
    static Result<std::shared_ptr<SoundServerLoop>> start();
    ~SoundServerLoop();
    SoundServerLoop(const SoundServerLoop &) = delete;
    SoundServerLoop &operator=(const SoundServerLoop &) = delete;

    // Holds the loop's lock for a scope.
    class Lock
    {
    public:
        explicit Lock(SoundServerLoop &loop);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pa_threaded_mainloop *_loop;
    };

    // A new connection named after the program, connecting without
    // autospawn (asking never starts a sound server); `onState` hears its
    // states, with `data`. Under the lock; the reason when it can't even begin.
    Result<pa_context *> open(void (*onState)(pa_context *, void *), void *data) const;
    // Drops the callbacks first (a disconnect reports its state change at
    // once), then the connection. Under the lock.
    static void close(pa_context *context);
    static bool isDead(pa_context *context);
    static QString failureOf(pa_context *context);

private:
    explicit SoundServerLoop(pa_threaded_mainloop *loop);

    pa_threaded_mainloop *_loop;
};
