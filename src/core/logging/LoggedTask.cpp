#include "core/logging/LoggedTask.h"

#include "core/logging/LogService.h"

namespace {

QCoro::Task<> awaitAndLog(QCoro::Task<Result<>> task, LogService &log, QString source, QString message)
{
    const Result<> result = co_await std::move(task);
    if (!result)
        log.error(source, message, result.error());
}

} // namespace

void startLogged(QCoro::Task<Result<>> task, LogService &log, QString source, QString message)
{
    awaitAndLog(std::move(task), log, std::move(source), std::move(message));
}
