#pragma once

#include "platform/HttpGet.h"
#include "services/UpdatePrompter.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

// Asks the maker's update server whether a newer version exists, and tells
// the user when one does. The server's answer alone decides. One lives for
// the whole run, so the launch check and a manual one share the time of the
// last check.
class UpdateService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateService)

public:
    struct Options
    {
        QUrl baseUrl = QUrl(QStringLiteral("https://nimbrel.com"));
        std::chrono::milliseconds timeLimit{10000};           // for the whole response
        qint64 maxAnswerSize = 1024 * 1024;                   // anything larger is no answer
        std::function<QDateTime()> clock;                     // local time; the system clock by default
        QString networkModule = NetworkModule::defaultPath(); // what fetches the answer
    };

    UpdateService(QString currentVersion, UpdatePrompter &prompter);
    UpdateService(QString currentVersion, UpdatePrompter &prompter, Options options, QObject *parent = nullptr);

    const QString &currentVersion() const { return _currentVersion; }
    QUrl requestUrl() const;
    // "macos" on macOS, "linux" elsewhere: a build is offered only its own downloads.
    static QString platform();

    // The answer object, or none for any failure.
    QCoro::Task<std::optional<QJsonObject>> checkForUpdate() const;
    // At most once a day; a message bar when an update exists, also while the
    // window is hidden (the prompter decides how it is told).
    QCoro::Task<> checkOnStartup(QObject *place);
    // Always asks; true when it showed the update dialog.
    QCoro::Task<bool> checkAndPrompt(QObject *place);

    // When the last check was recorded; unset until the first.
    std::optional<QDateTime> lastCheckTime() const { return _lastCheckTime; }

    static UpdateInfo readAnswer(const QJsonObject &answer);
    // A download address fit to hand to the system: absolute http(s) only.
    static std::optional<QUrl> safeDownloadUrl(const QString &text);
    // The body as text by the content type's rules, or none when it isn't valid.
    static std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType);

private:
    QDateTime _now() const;

    QString _currentVersion;
    UpdatePrompter &_prompter;
    Options _options;
    std::optional<QDateTime> _lastCheckTime;
};
