/*
 * Both overloads hand their task to one coroutine, which awaits it and reports only a failure.
 */
#include "core/logging/LoggedTask.h"

#include "core/logging/LogService.h"

namespace {

// The strings and callback are taken by value, so they live in the coroutine's frame after the
// caller has returned.
QCoro::Task<> awaitAndLog(QCoro::Task<Result<>> task, LogService &log, QString source, QString message,
                          std::function<void(const QString &)> onFailure)
{
    const Result<> result = co_await std::move(task);
    if (result)
        co_return;
    log.error(source, message, result.error());
    // Empty when started by the overload without a callback.
    if (onFailure)
        onFailure(result.error());
}

} // namespace

void startLogged(QCoro::Task<Result<>> task, LogService &log, QString source, QString message)
{
    // Dropping the returned task does not stop the coroutine.
    awaitAndLog(std::move(task), log, std::move(source), std::move(message), {});
}

void startLogged(QCoro::Task<Result<>> task, LogService &log, QString source, QString message,
                 std::function<void(const QString &error)> onFailure)
{
    awaitAndLog(std::move(task), log, std::move(source), std::move(message), std::move(onFailure));
}
