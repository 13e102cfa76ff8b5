#include "app/Startup.h"

#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "platform/WindowManager.h"

#include <QPointer>

QCoro::Task<Result<>> Startup::run(StorageService &storage, LogService &log, WindowManager &windows)
{
    if (auto opened = co_await storage.init(); !opened)
        co_return opened;
    co_await log.init();
    log.info(QStringLiteral("main"), QStringLiteral("Sonalyn starting up"));

    if (auto r = windows.initialise(); !r)
        co_return r;
    WindowOptions options;
    options.title = QStringLiteral("Sonalyn");
    QPointer<WindowManager> guard(&windows);
    auto prepared = windows.prepareToShow(options, [guard] {
        if (guard && guard->show())
            (void)guard->focus();
    });
    if (!prepared)
        co_return prepared;
    co_return windows.setPreventClose(true);
}
