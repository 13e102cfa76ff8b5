#include "platform/SoundServerLoop.h"

#include "platform/SoundServerLibrary.h"

Result<std::shared_ptr<SoundServerLoop>> SoundServerLoop::start()
{
    if (const Result<> loaded = SoundServerLibrary::load(); !loaded)
        return loaded.toError();
    const Error failed{QStringLiteral("The sound server client could not start its loop")};
    pa_threaded_mainloop *loop = pulse().pa_threaded_mainloop_new();
    if (!loop)
        return failed;
    if (pulse().pa_threaded_mainloop_start(loop) < 0) {
        pulse().pa_threaded_mainloop_free(loop);
        return failed;
    }
    return std::shared_ptr<SoundServerLoop>(new SoundServerLoop(loop));
}

SoundServerLoop::SoundServerLoop(pa_threaded_mainloop *loop)
    : _loop(loop)
{}

SoundServerLoop::~SoundServerLoop()
{
    // Every connection was closed by its owner, each of which holds this loop.
    pulse().pa_threaded_mainloop_stop(_loop);
    pulse().pa_threaded_mainloop_free(_loop);
}

SoundServerLoop::Lock::Lock(SoundServerLoop &loop)
    : _loop(loop._loop)
{
    pulse().pa_threaded_mainloop_lock(_loop);
}

SoundServerLoop::Lock::~Lock()
{
    pulse().pa_threaded_mainloop_unlock(_loop);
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
        return Error{QStringLiteral("The sound server client could not be made")};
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
