/*
 * Brings the store, the log and the window up one after another and hands the first failure back
 * to the caller as a value. Loading the appearance is a separate call that only logs its failure,
 * so unusable stored settings don't stop the program.
 */
#include "app/Startup.h"

#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "core/theme/ThemeNotifier.h"
#include "platform/WindowManager.h"
#include "providers/ProviderRegistry.h"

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
    // The callback may run after the window manager is gone; a QPointer turns null then, where a
    // captured reference would dangle.
    QPointer<WindowManager> guard(&windows);
    auto prepared = windows.prepareToShow(options, [guard] {
        if (guard && guard->show())
            (void)guard->focus();
    });
    if (!prepared)
        co_return prepared;
    co_return windows.setPreventClose(true);
}

void Startup::loadAppearance(ProviderRegistry &registry)
{
    const Result<SettingsMap> settings = registry.storage().getAllSettings();
    // A failed read becomes a failed load, so both are logged below.
    const Result<> loaded = settings ? registry.theme().loadFromPrefs(settings.value()) : Result<>(settings.toError());
    if (!loaded)
        registry.log().error(QStringLiteral("main"), QStringLiteral("Loading the stored appearance failed"),
                             loaded.error());
}
