#include "platform/QtUrlOpener.h"

#include "core/ChildWatch.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>

#ifdef Q_OS_MACOS
#include <CoreServices/CoreServices.h>
#endif

QCoro::Task<bool> QtUrlOpener::canOpen(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    static const QRegularExpression validScheme(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    if (!url.isValid() || !validScheme.match(scheme).hasMatch())
        co_return false;
#ifdef Q_OS_MACOS
    CFURLRef cfUrl = url.toCFURL();
    CFURLRef app = cfUrl ? LSCopyDefaultApplicationURLForURL(cfUrl, kLSRolesAll, nullptr) : nullptr;
    if (cfUrl)
        CFRelease(cfUrl);
    if (app)
        CFRelease(app);
    co_return app != nullptr;
#else
    // The desktop's MIME defaults name the handler of each URL scheme.
    QProcess query;
    ChildWatch watch(query, std::chrono::seconds(5));
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    co_await watch.wait();
    if (query.error() == QProcess::FailedToStart)
        co_return false; // no lookup tool: nothing is known to handle it
    if (watch.timedOut()) {
        query.kill();
        query.waitForFinished(1000);
        co_return false;
    }
    co_return query.exitStatus() == QProcess::NormalExit &&query.exitCode() == 0 &&
        !query.readAllStandardOutput().trimmed().isEmpty();
#endif
}

QCoro::Task<bool> QtUrlOpener::open(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}
