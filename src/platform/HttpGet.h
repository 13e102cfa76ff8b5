#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// A whole answer to a GET.
struct HttpAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// What the network module offers. The module (Qt Network, and what it
// links) is loaded only when an update check runs; inline throughout, so the
// module needs nothing from the application library.
class HttpGetter
{
public:
    HttpGetter() = default;
    HttpGetter(const HttpGetter &) = delete;
    HttpGetter &operator=(const HttpGetter &) = delete;
    virtual ~HttpGetter() = default;

    // The answer, or none on any failure: no connection or answer, more than
    // `maxSize` bytes (announced or sent), or not all of it within `limit`.
    virtual QCoro::Task<std::optional<HttpAnswer>> get(QUrl url, std::chrono::milliseconds limit, qint64 maxSize) = 0;
};

namespace NetworkModule {

// The module's file beside the library this code is part of (where the
// package installs both).
QString defaultPath();
// Loads the module at `path` the first time it is asked for, and keeps it.
Result<HttpGetter *> load(const QString &path);

} // namespace NetworkModule

// The module's one entry point.
extern "C" {
using SonalynHttpGetterFunction = HttpGetter *(*)();
}
#define SONALYN_HTTP_GETTER_ENTRY "sonalynHttpGetter"
