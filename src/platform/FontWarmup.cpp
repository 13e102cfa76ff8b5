#include "platform/FontWarmup.h"

#ifdef SONALYN_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmup::FontWarmup(std::function<void()> then)
{
#ifdef SONALYN_HAS_FONTCONFIG
    _thread = std::jthread([then = std::move(then)] {
        FcInit();
        if (then)
            then();
    });
#else
    if (then)
        then();
#endif
}
