#include "platform/SoundServerLoop.h"

#include "platform/SoundServerLibrary.h"

#include <QCoreApplication>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define SONALYN_LEAK_CHECKER 1
#endif
#endif

namespace {

// What is left behind on purpose (a wedged loop, see _leak) is not a leak;
// a sanitized build's leak checker is told so.
void keptOnPurpose(const void *object)
{
#ifdef SONALYN_LEAK_CHECKER
    __lsan_ignore_object(object);
#else
    (void)object;
#endif
}

// One wait for the loop: the caller gives up on it after the limit, and a
// helper that gets the lock after that leaves the work undone.
struct Call
{
    enum class State { waiting, running, done, givenUp };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::waiting;
    std::function<void()> work;
};

// The loops running now, for the tests' fault hook.
std::mutex runningMutex;
std::vector<SoundServerLoop *> running;

void noteThread(pa_mainloop_api *, void *data)
{
    static_cast<std::atomic<int> *>(data)->store(int(gettid()));
}

} // namespace

struct SoundServerLoop::Probe
{
    std::atomic<bool> answered = false;
    std::chrono::steady_clock::time_point asked = std::chrono::steady_clock::now();
};

Result<std::shared_ptr<SoundServerLoop>> SoundServerLoop::start()
{
    if (const Result<> loaded = SoundServerLibrary::load(); !loaded)
        return loaded.toError();
    const Error failed{
        QCoreApplication::translate("SoundServerSource", "The sound server client could not start its loop")};
    pa_threaded_mainloop *loop = pulse().pa_threaded_mainloop_new();
    if (!loop)
        return failed;
    std::shared_ptr<SoundServerLoop> made(new SoundServerLoop(loop));
    // Its first act: saying which thread it is, should it ever need calming.
    pulse().pa_mainloop_api_once(pulse().pa_threaded_mainloop_get_api(loop), noteThread, &made->_threadId);
    if (pulse().pa_threaded_mainloop_start(loop) < 0)
        return failed; // the destructor frees the loop
    return made;
}

SoundServerLoop::SoundServerLoop(pa_threaded_mainloop *loop)
    : _loop(loop)
{
    const std::lock_guard guard(runningMutex);
    running.push_back(this);
}

SoundServerLoop::~SoundServerLoop()
{
    {
        const std::lock_guard guard(runningMutex);
        running.erase(std::remove(running.begin(), running.end(), this), running.end());
    }
    // Every connection was closed by its owner, each of which holds this
    // loop. Stopping takes the lock, so it too has a limit; a loop that
    // doesn't stop in time, or whose last probe is still waiting for the
    // lock, is left running.
    _onWedged = nullptr;
    if (_probe) {
        const auto until = _probe->asked + LockLimit;
        while (!_probe->answered && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!_probe->answered)
            return;
    }
    if (!_wedged && _bounded([loop = _loop] { pulse().pa_threaded_mainloop_stop(loop); }, false))
        pulse().pa_threaded_mainloop_free(_loop);
}

bool SoundServerLoop::_bounded(std::function<void()> work, bool locked)
{
    if (_wedged)
        return false;
    auto call = std::make_shared<Call>();
    call->work = std::move(work);
    try {
        std::thread([loop = _loop, call, locked] {
            if (locked)
                pulse().pa_threaded_mainloop_lock(loop);
            bool run = false;
            {
                const std::lock_guard guard(call->mutex);
                run = call->state == Call::State::waiting;
                if (run)
                    call->state = Call::State::running;
            }
            if (run)
                call->work();
            call->work = nullptr; // what it holds goes now, not whenever the last owner of `call` does
            if (locked)
                pulse().pa_threaded_mainloop_unlock(loop);
            {
                const std::lock_guard guard(call->mutex);
                if (call->state == Call::State::running)
                    call->state = Call::State::done;
            }
            call->changed.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the wait can't be bounded, but the work must
        // still happen (a connection left open would call into its owner).
        if (locked)
            pulse().pa_threaded_mainloop_lock(_loop);
        call->work();
        if (locked)
            pulse().pa_threaded_mainloop_unlock(_loop);
        return true;
    }
    std::unique_lock guard(call->mutex);
    if (call->changed.wait_for(guard, LockLimit, [&] { return call->state == Call::State::done; }))
        return true;
    call->state = Call::State::givenUp;
    guard.unlock();
    _wedge();
    return false;
}

void SoundServerLoop::_wedge()
{
    if (_wedged.exchange(true))
        return;
    _leak = weak_from_this().lock(); // none while it is being destroyed
    keptOnPurpose(this);
    if (const int thread = _threadId; thread > 0) {
        const sched_param idle{};
        sched_setscheduler(thread, SCHED_IDLE, &idle);
        setpriority(PRIO_PROCESS, id_t(thread), 19);
    }
    if (_onWedged)
        _onWedged();
}

void SoundServerLoop::probe()
{
    if (_wedged)
        return;
    if (_probe && !_probe->answered) {
        if (std::chrono::steady_clock::now() - _probe->asked >= LockLimit)
            _wedge();
        return;
    }
    auto probe = std::make_shared<Probe>();
    try {
        std::thread([loop = _loop, probe] {
            pulse().pa_threaded_mainloop_lock(loop);
            pulse().pa_threaded_mainloop_unlock(loop);
            probe->answered = true;
        }).detach();
    } catch (const std::system_error &) {
        return; // asked again next time
    }
    _probe = std::move(probe);
}

Result<pa_context *> SoundServerLoop::open(void (*onState)(pa_context *, void *), void *data) const
{
    pa_proplist *props = pulse().pa_proplist_new();
    pulse().pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Sonalyn");
    pulse().pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.nimbrel.sonalyn");
    pa_context *context =
        pulse().pa_context_new_with_proplist(pulse().pa_threaded_mainloop_get_api(_loop), "Sonalyn", props);
    pulse().pa_proplist_free(props);
    if (!context)
        return Error{QCoreApplication::translate("SoundServerSource", "The sound server client could not be made")};
    pulse().pa_context_set_state_callback(context, onState, data);
    if (pulse().pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const QString why = failureOf(context);
        close(context);
        return Error{why};
    }
    return context;
}

void SoundServerLoop::close(pa_context *context)
{
    pulse().pa_context_set_state_callback(context, nullptr, nullptr);
    pulse().pa_context_set_subscribe_callback(context, nullptr, nullptr);
    pulse().pa_context_disconnect(context);
    pulse().pa_context_unref(context);
}

bool SoundServerLoop::isDead(pa_context *context)
{
    const pa_context_state_t state = pulse().pa_context_get_state(context);
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

QString SoundServerLoop::failureOf(pa_context *context)
{
    return QString::fromUtf8(pulse().pa_strerror(pulse().pa_context_errno(context)));
}

QString SoundServerLoop::wedgedFailure()
{
    return QCoreApplication::translate("SoundServerSource", "The sound server client stopped answering");
}

int SoundServerLoop::wedgeForTests()
{
    const std::lock_guard guard(runningMutex);
    int wedged = 0;
    for (SoundServerLoop *loop : running) {
        // Left to the wedged thread for good.
        auto *holding = new std::atomic<bool>(false);
        keptOnPurpose(holding);
        const bool asked = loop->withLock([loop, holding] {
            pulse().pa_mainloop_api_once(
                pulse().pa_threaded_mainloop_get_api(loop->_loop),
                [](pa_mainloop_api *, void *data) {
                    static_cast<std::atomic<bool> *>(data)->store(true);
                    for (;;)
                        std::this_thread::sleep_for(std::chrono::hours(1));
                },
                holding);
        });
        // Back once the loop's thread holds the lock.
        const auto until = std::chrono::steady_clock::now() + LockLimit;
        while (asked && !*holding && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        wedged += *holding ? 1 : 0;
    }
    return wedged;
}
