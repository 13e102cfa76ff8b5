#include "platform/QtUrlOpener.h"

#include "platform/ChildProcess.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>

#ifdef Q_OS_MACOS
#include <CoreServices/CoreServices.h>
#endif

QtUrlOpener::QtUrlOpener(std::chrono::milliseconds lookupLimit)
    : _lookupLimit(lookupLimit)
{}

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
    auto query = std::make_unique<QProcess>();
    query->start(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!co_await ChildProcess::waitUntilEnded(*query, _lookupLimit)) {
        ChildProcess::abandon(std::move(query));
        co_return false; // no answer in time: nothing is known to handle it
    }
    // A missing lookup tool (FailedToStart) also means nothing is known to handle it.
    co_return query->error() != QProcess::FailedToStart && query->exitStatus() == QProcess::NormalExit &&
        query->exitCode() == 0 && !query->readAllStandardOutput().trimmed().isEmpty();
#endif
}

QCoro::Task<bool> QtUrlOpener::open(QUrl url)
{
    co_return QDesktopServices::openUrl(url);
}
