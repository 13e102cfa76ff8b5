#include "app/AppRuntime.h"

#include "app/SonalynApp.h"
#include "app/Startup.h"
#include "providers/ProviderRegistry.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

AppRuntime::AppRuntime()
{
    // A quit asked by the system (log-out, shut-down, the application menu)
    // ends the program; only the user's close of the window is a close request.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { (void)_windows.setPreventClose(false); });
}

AppRuntime::~AppRuntime()
{
    qApp->removeEventFilter(this);
}

bool AppRuntime::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::Quit)
        (void)_windows.setPreventClose(false);
    return QObject::eventFilter(watched, event);
}

QCoro::Task<Result<>> AppRuntime::start()
{
    if (auto started = co_await Startup::run(_storage, _log, _windows); !started)
        co_return started;

    _registry = std::make_unique<ProviderRegistry>(_storage, _log);
    auto *app = new SonalynApp(*_registry, _windows, _tray, _prompter, _opener, AppShell::Options());
    _window.setContent(app);
    // Right after the first build, as its own task.
    QTimer::singleShot(0, this, [this] { Startup::loadAppearance(*_registry); });

    _instance.listen(_storage.storeDirectory(), [this] {
        (void)_windows.show();
        (void)_windows.focus();
    });
    co_return {};
}

void AppRuntime::finish()
{
    _storage.drain(std::chrono::seconds(5));
    _log.flush();
}
