/*
 * Runs FcInit on a worker thread that then blocks until then() releases the semaphore, with or
 * without work to do.
 */
#include "platform/FontWarmup.h"

#ifdef SONALYN_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmup::FontWarmup()
{
#ifdef SONALYN_HAS_FONTCONFIG
    _thread = std::jthread([this] {
        FcInit();
        _given.acquire();
        if (_then)
            _then();
    });
#endif
}

FontWarmup::~FontWarmup()
{
    finish();
}

void FontWarmup::finish()
{
    // Without this the worker would wait on _given forever, and the join below would never return.
    if (!_handed)
        then({});
    if (_thread.joinable())
        _thread.join();
}

void FontWarmup::then(std::function<void()> work)
{
    _handed = true;
    if (!_thread.joinable()) {
        if (work)
            work();
        return;
    }
    // Must be stored before the release, since the worker reads it right after waking.
    _then = std::move(work);
    _given.release();
}
