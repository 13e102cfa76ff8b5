/*
 * Builds the update request, fetches and decodes the answer, and hands what it found to the
 * prompter. The launch check and the manual one share checkForUpdate and readAnswer; they differ
 * in the daily limit and in how the result is shown. Both write _lastCheckTime, so a manual check
 * also puts off the next launch check. After each wait they look at QPointers to the service and
 * to the place, since either may have been destroyed meanwhile.
 */
#include "services/UpdateService.h"

#include "platform/HttpGet.h"

#include <QJsonDocument>
#include <QPointer>
#include <QStringDecoder>

namespace {

// Lets the server send a version as text or as a bare number: the JSON number 2.5 becomes "2.5".
// Null, an array, an object or an absent key gives empty text.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

} // namespace

UpdateService::UpdateService(QString currentVersion, UpdatePrompter &prompter)
    : UpdateService(std::move(currentVersion), prompter, Options())
{}

UpdateService::UpdateService(QString currentVersion, UpdatePrompter &prompter, Options options, QObject *parent)
    : QObject(parent)
    , _currentVersion(std::move(currentVersion))
    , _prompter(prompter)
    , _options(std::move(options))
{}

QString UpdateService::platform()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macos");
#else
    return QStringLiteral("linux");
#endif
}

QUrl UpdateService::requestUrl() const
{
    // A base given with a trailing slash loses it here, so the path added next doesn't begin with
    // two.
    QString base = _options.baseUrl.toString(QUrl::StripTrailingSlash);
    return QUrl(base + QStringLiteral("/wp-json/quorrel/v1/updates/sonalyn?current_version=") + _currentVersion +
                QStringLiteral("&platform=") + platform());
}

QDateTime UpdateService::_now() const
{
    return _options.clock ? _options.clock() : QDateTime::currentDateTime();
}

std::optional<QString> UpdateService::decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray mediaType;
    QByteArray charset;
    const QList<QByteArray> parts = contentType.split(';');
    mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        // Lower case is used for the comparison alone; mid(8) then skips the 8 characters of
        // "charset=". From `text/html; Charset="UTF-8"` this takes UTF-8, without the quotes.
        if (param.toLower().startsWith("charset="))
            charset = param.mid(8).trimmed().replace('"', "");
    }
    std::optional<QStringConverter::Encoding> encoding;
    if (!charset.isEmpty())
        encoding = QStringConverter::encodingForName(charset.constData());
    // Reached with no charset or with a name Qt doesn't know. JSON without a charset is read as
    // UTF-8, everything else as Latin-1, also JSON with an unknown charset.
    if (!encoding)
        encoding =
            charset.isEmpty() && mediaType == "application/json" ? QStringConverter::Utf8 : QStringConverter::Latin1;
    // Stateless makes a character cut off at the end of the body an error, instead of keeping it
    // for a next call that won't come.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    // The decoder does its work on conversion to QString, so the type is spelled out and
    // hasError() is asked afterwards.
    QString text = decoder(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QCoro::Task<std::optional<QJsonObject>> UpdateService::checkForUpdate() const
{
    // Everything this check needs is copied: the service may be gone before it ends.
    const QUrl url = requestUrl();
    const auto limit = _options.timeLimit;
    const qint64 maxSize = _options.maxAnswerSize;

    const Result<HttpGetter *> getter = NetworkModule::load(_options.networkModule);
    if (!getter) {
        qWarning("%s", qPrintable(getter.error()));
        co_return std::nullopt;
    }
    const std::optional<HttpAnswer> answer = co_await getter.value()->get(url, limit, maxSize);
    if (!answer || answer->status != 200)
        co_return std::nullopt;
    const auto text = decodeBody(answer->body, answer->contentType);
    if (!text)
        co_return std::nullopt;
    QJsonParseError error;
    // QJsonDocument parses UTF-8 only, so the decoded text is encoded again, whatever charset it
    // came in.
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return std::nullopt;
    co_return document.object();
}

UpdateInfo UpdateService::readAnswer(const QJsonObject &answer)
{
    UpdateInfo info;
    // Only the boolean true counts, not the text "true" or the number 1.
    const QJsonValue available = answer.value(QLatin1String("update_available"));
    info.available = available.isBool() && available.toBool();
    info.latestVersion = textOf(answer.value(QLatin1String("latest_version")));
    const QJsonValue url = answer.value(QLatin1String("download_url"));
    info.downloadUrl = url.isString() ? url.toString() : QString();
    info.releaseNotes = textOf(answer.value(QLatin1String("release_notes")));
    return info;
}

std::optional<QUrl> UpdateService::safeDownloadUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return url;
}

QCoro::Task<> UpdateService::checkOnStartup(QObject *place)
{
    QPointer<UpdateService> self(this);
    QPointer<QObject> guard(place);
    const QDateTime now = _now();
    // A check at 09:00 bars the next until 09:00 a day later; at 08:59 the difference is
    // 86,340,000 ms, still under 86,400,000.
    if (_lastCheckTime && _lastCheckTime->msecsTo(now) < 24LL * 60 * 60 * 1000)
        co_return;
    // A second call during the request therefore returns at once, and a failed request uses up the
    // day's check too.
    _lastCheckTime = now; // before the request
    const auto answer = co_await checkForUpdate();
    if (!self || !answer)
        co_return;
    const UpdateInfo info = readAnswer(*answer);
    // Shown or hidden in the tray, the window takes the message; the
    // prompter tells a hidden one's user through the tray.
    if (!info.available || !guard)
        co_return;
    _prompter.showMessage(
        guard, {tr("Update available: v%1").arg(info.latestVersion), tr("Download"), std::chrono::seconds(8), true},
        safeDownloadUrl(info.downloadUrl));
}

QCoro::Task<bool> UpdateService::checkAndPrompt(QObject *place)
{
    QPointer<UpdateService> self(this);
    QPointer<QObject> guard(place);
    const auto answer = co_await checkForUpdate();
    if (!self)
        co_return false;
    _lastCheckTime = _now(); // whatever the outcome
    if (!answer)
        co_return false;
    const UpdateInfo info = readAnswer(*answer);
    // False covers a failed check, no update and a place no longer shown; the caller can't tell
    // them apart.
    if (!info.available || !guard || !_prompter.isShown(guard))
        co_return false;
    _prompter.showUpdateDialog(guard, info, _currentVersion);
    co_return true;
}
