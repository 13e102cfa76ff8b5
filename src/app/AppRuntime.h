#pragma once

#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "app/WidgetUpdatePrompter.h"
#include "core/Result.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "platform/QtScreenInfo.h"
#include "platform/QtTray.h"
#include "platform/QtUrlOpener.h"
#include "platform/QtWindowManager.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>

class ProviderRegistry;
class SonalynApp;

// Everything the running program is made of, in the order it is torn down:
// members are destroyed bottom up, so the window goes before the registry
// that its pages use, and the registry before the store and the log.
class AppRuntime final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppRuntime)

public:
    AppRuntime();
    ~AppRuntime() override;

    // The start-up sequence up to the first build of the UI.
    QCoro::Task<Result<>> start();
    // Writes out what is still queued, within bounds; before the teardown.
    void finish();

    StorageService &storage() { return _storage; }
    WindowManager &windows() { return _windows; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    LogService _log;
    StorageService _storage;
    QtUrlOpener _opener;
    WidgetUpdatePrompter _prompter{_opener};
    QtTray _tray;
    std::unique_ptr<ProviderRegistry> _registry;
    QtScreenInfo _screens;
    MainWindow _window;
    QtWindowManager _windows{&_window, _screens};
    SingleInstance _instance;
};
