#include "platform/FontWarmup.h"

#ifdef SONALYN_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontWarmup::FontWarmup()
{
#ifdef SONALYN_HAS_FONTCONFIG
    _thread = std::thread([] { FcInit(); });
#endif
}

FontWarmup::~FontWarmup()
{
    if (_thread.joinable())
        _thread.join();
}
