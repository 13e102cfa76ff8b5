/*
 * Finds the network module and hands out its HttpGetter. When built in, the getter is linked
 * directly and the path plays no part; otherwise the shared object is opened at run time, and the
 * getter it returns is cached under its path.
 */
#include "platform/HttpGet.h"

#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#ifdef SONALYN_NETWORK_BUILT_IN
extern "C" HttpGetter *sonalynHttpGetter();
#else
#include <dlfcn.h>
#endif

QString NetworkModule::defaultPath()
{
#ifdef SONALYN_NETWORK_BUILT_IN
    return {};
#else
    Dl_info info{};
    // Looks up the library that contains this very function: if that is /usr/lib/app/libapp.so,
    // the result is /usr/lib/app/sonalyn-network.so.
    if (::dladdr(reinterpret_cast<const void *>(&NetworkModule::defaultPath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath() + QStringLiteral("/sonalyn-network.so");
#endif
}

Result<HttpGetter *> NetworkModule::load(const QString &path)
{
#ifdef SONALYN_NETWORK_BUILT_IN
    Q_UNUSED(path);
    return sonalynHttpGetter();
#else
    static QMutex mutex;
    static QHash<QString, HttpGetter *> loaded; // modules stay: coroutines may still run in them
    // Held through the whole load, so two threads asking for one path can't both load it.
    const QMutexLocker lock(&mutex);
    if (HttpGetter *getter = loaded.value(path))
        return getter;
    if (path.isEmpty())
        return Error{QStringLiteral("The network module could not be found")};
    // Destroying a QLibrary does not unload the module, so the getter outlives this local object.
    QLibrary library(path);
    if (!library.load())
        return Error{QStringLiteral("The network module could not be loaded: ") + library.errorString()};
    const auto entry = reinterpret_cast<SonalynHttpGetterFunction>(library.resolve(SONALYN_HTTP_GETTER_ENTRY));
    HttpGetter *getter = entry ? entry() : nullptr;
    if (!getter)
        return Error{QStringLiteral("The network module lacks " SONALYN_HTTP_GETTER_ENTRY)};
    // Only a success is remembered; after a failure the next call tries again.
    loaded.insert(path, getter);
    return getter;
#endif
}
