#include "platform/SoundServerLibrary.h"

#include <QLibrary>

#include <future>

namespace {

struct Loaded
{
    SoundServerLibrary functions;
    QString failure; // empty when every function was found
};

Loaded loadNow()
{
    Loaded loaded;
    // Never unloaded: the loop thread and its connections run in it.
    QLibrary library(QStringLiteral("pulse"), 0);
    if (!library.load()) {
        loaded.failure =
            QStringLiteral("The sound server client library could not be loaded: ") + library.errorString();
        return loaded;
    }
#define SONALYN_PULSE_RESOLVE(name)                                                                                    \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                               \
    if (!loaded.functions.name) {                                                                                      \
        loaded.failure = QStringLiteral("The sound server client library lacks " #name);                               \
        return loaded;                                                                                                 \
    }
    SONALYN_PULSE_FUNCTIONS(SONALYN_PULSE_RESOLVE)
#undef SONALYN_PULSE_RESOLVE
    return loaded;
}

const std::shared_future<Loaded> &loading()
{
    static const std::shared_future<Loaded> once = std::async(std::launch::async, loadNow).share();
    return once;
}

} // namespace

void SoundServerLibrary::preload()
{
    (void)loading();
}

Result<> SoundServerLibrary::load()
{
    const Loaded &loaded = loading().get();
    if (!loaded.failure.isEmpty())
        return Error{loaded.failure};
    return {};
}

const SoundServerLibrary &pulse()
{
    return loading().get().functions;
}
