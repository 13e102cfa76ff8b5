#pragma once

#include "core/Result.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

struct pa_context;
struct pa_threaded_mainloop;

// libpulse's threaded loop, shared by everything that talks to the sound
// server: the listing, the watch, test sounds and level meters. Callbacks
// run on its thread with its lock held; everyone else goes through
// withLock(), which never waits longer than LockLimit.
//
// libpulse can wedge its loop for good: when the server leaves just as a
// connection is switching to the shared ring buffer, pa_pstream_unlink spins
// with the lock held and never returns. A caller that took the lock plainly
// would freeze the window, the tray and the socket with it, so a loop that
// keeps its lock past the limit is given up: withLock() says so, the owner
// hears it once (setOnWedged) and starts a fresh loop, and this one is left
// as it is. It can't be freed safely (stopping it takes the same lock), so
// it leaks, with its connections and this object; its thread is dropped to
// idle priority so the spin costs only time no one else wants.
class SoundServerLoop final : public std::enable_shared_from_this<SoundServerLoop>
{
public:
    // A running loop, or why there is none (libpulse missing, say).
    static Result<std::shared_ptr<SoundServerLoop>> start();
    ~SoundServerLoop();
    SoundServerLoop(const SoundServerLoop &) = delete;
    SoundServerLoop &operator=(const SoundServerLoop &) = delete;

    // The longest the caller waits for the loop's lock (or for what it runs
    // under it). The lock is held for microseconds; a loaded machine takes
    // milliseconds.
    static constexpr std::chrono::milliseconds LockLimit{1000};

    // Runs `work` with the loop's lock held, on a thread of its own, and
    // waits for it at most LockLimit: its result, or nothing when the loop is
    // wedged (found so now or before). A work the caller gave up on before
    // it began never runs; one that hangs inside libpulse never returns.
    template <class Work> auto withLock(Work work)
    {
        using Answer = std::invoke_result_t<Work &>;
        if constexpr (std::is_void_v<Answer>) {
            return _bounded([work = std::move(work)]() mutable { work(); }, true);
        } else {
            auto answer = std::make_shared<std::optional<Answer>>();
            const bool done = _bounded([work = std::move(work), answer]() mutable { *answer = work(); }, true);
            return done ? std::move(*answer) : std::optional<Answer>();
        }
    }

    bool isWedged() const { return _wedged; }
    // Called once, on the thread that found it, when the loop is found wedged.
    void setOnWedged(std::function<void()> heard) { _onWedged = std::move(heard); }
    // For a loop no caller is waiting on: asks, without waiting, whether it
    // still lets go of its lock; a question still unanswered LockLimit later,
    // at the next call, means it is wedged.
    void probe();

    // A new connection named after the program, connecting without
    // autospawn (asking never starts a sound server); `onState` hears its
    // states, with `data`. Under the lock; the reason when it can't even begin.
    Result<pa_context *> open(void (*onState)(pa_context *, void *), void *data) const;
    // Drops the callbacks first (a disconnect reports its state change at
    // once), then the connection. Under the lock.
    static void close(pa_context *context);
    static bool isDead(pa_context *context);
    static QString failureOf(pa_context *context);

    // A fault hook for tests: the thread of every loop running now takes its
    // lock in a callback and keeps it, as libpulse's spin does. How many.
    static int wedgeForTests();

    // What a caller says when the loop was given up on.
    static QString wedgedFailure();

private:
    struct Probe;
    explicit SoundServerLoop(pa_threaded_mainloop *loop);
    bool _bounded(std::function<void()> work, bool locked);
    void _wedge();

    pa_threaded_mainloop *_loop;
    std::atomic<bool> _wedged = false;
    std::atomic<int> _threadId = 0; // the loop thread's, once it has run
    std::function<void()> _onWedged;
    std::shared_ptr<Probe> _probe;
    std::shared_ptr<SoundServerLoop> _leak; // a wedged loop keeps itself
};
