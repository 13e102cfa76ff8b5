#include "app/SonalynMain.h"

#include "app/MainWindow.h"
#include "app/Startup.h"
#include "core/logging/LogService.h"
#include "core/storage/StorageService.h"
#include "platform/QtScreenInfo.h"
#include "platform/QtWindowManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>

namespace {

// Declared so that the store goes before the log at teardown.
struct AppContext
{
    LogService log;
    StorageService storage;
    QtScreenInfo screens;
    MainWindow window;
    QtWindowManager windows{&window, screens};
};

void reportStartupFailure(const QString &reason)
{
    const QString text = QStringLiteral("Sonalyn could not start: ") + reason;
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    // Without a visible screen there is no one to read a dialog.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Sonalyn"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText); // the reason may hold paths
    box.exec();
}

QCoro::Task<> launch(AppContext *context)
{
    Result<> started;
    try {
        started = co_await Startup::run(context->storage, context->log, context->windows);
    } catch (const std::exception &e) {
        // Nothing may escape this task: no one awaits it.
        started = Error{QString::fromLocal8Bit(e.what())};
    }
    if (!started) {
        reportStartupFailure(started.error());
        QCoreApplication::exit(1);
        co_return;
    }
    // Until the shell decides what closing means, the close button closes.
    QObject::connect(&context->windows, &WindowManager::closeRequested, &context->windows, [context] {
        (void)context->windows.setPreventClose(false);
        (void)context->windows.close();
    });
}

} // namespace

int sonalynMain(int argc, char *argv[])
{
    // A write beyond the file-size limit should fail with an error the store
    // can handle, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sonalyn"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.2"));
    QApplication::setOrganizationDomain(QStringLiteral("nimbrel.com"));
    // The same style everywhere, so the system's light or dark mode has no say.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
        QApplication::setPalette(fusion->standardPalette());
    }

    auto context = std::make_unique<AppContext>();
    QTimer::singleShot(0, &context->window, [ctx = context.get()] { launch(ctx); });
    const int status = QApplication::exec();

    // Changes the user already sees must reach the disk.
    context->storage.drain(std::chrono::seconds(5));
    context->log.flush();
    return status;
}
