/*
 * Loads the sound server's client library at run time and resolves its functions into one table.
 * The first call of load() or pulse() does the work, and its outcome is kept for the life of the
 * process. Call load() first and use pulse()'s table only if that succeeded, since a failure can
 * leave entries unresolved.
 */
#include "platform/SoundServerLibrary.h"

#include <QCoreApplication>
#include <QLibrary>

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
            QCoreApplication::translate("SoundServerSource", "The sound server client library could not be loaded: %1")
                .arg(library.errorString());
        return loaded;
    }
// Looks a function up by its own name and casts it to its declared type. The first one missing
// ends loadNow() with that name in the failure.
#define SONALYN_PULSE_RESOLVE(name)                                                                                    \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(library.resolve(#name));                               \
    if (!loaded.functions.name) {                                                                                      \
        loaded.failure = QCoreApplication::translate("SoundServerSource", "The sound server client library lacks %1")  \
                             .arg(QLatin1String(#name));                                                               \
        return loaded;                                                                                                 \
    }
    SONALYN_PULSE_FUNCTIONS(SONALYN_PULSE_RESOLVE)
#undef SONALYN_PULSE_RESOLVE
    return loaded;
}

const Loaded &loaded()
{
    // A local static is initialised once even when threads race here; a failed load is therefore
    // not tried again.
    static const Loaded once = loadNow();
    return once;
}

} // namespace

Result<> SoundServerLibrary::load()
{
    if (!loaded().failure.isEmpty())
        return Error{loaded().failure};
    return {};
}

const SoundServerLibrary &pulse()
{
    return loaded().functions;
}
