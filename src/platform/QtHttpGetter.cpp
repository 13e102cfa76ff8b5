// The network module: Qt Network behind HttpGetter, in a library of its own
// that the program loads when it first checks for an update.
#include "platform/HttpGet.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace {

class QtHttpGetter final : public HttpGetter
{
public:
    QCoro::Task<std::optional<HttpAnswer>> get(QUrl url, std::chrono::milliseconds limit, qint64 maxSize) override
    {
        auto network = std::make_unique<QNetworkAccessManager>();
        std::unique_ptr<QNetworkReply> reply(network->get(QNetworkRequest(url)));
        // The limit covers the whole response: a server that trickles bytes is
        // cut off as surely as a silent one.
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
        deadline.start(limit);
        bool tooLarge = false;
        QNetworkReply *r = reply.get();
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, maxSize, &tooLarge] {
            if (r->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxSize) {
                tooLarge = true;
                r->abort();
            }
        });
        QObject::connect(r, &QNetworkReply::readyRead, r, [r, maxSize, &tooLarge] {
            if (r->bytesAvailable() > maxSize) {
                tooLarge = true;
                r->abort();
            }
        });
        if (!reply->isFinished())
            co_await qCoro(r, &QNetworkReply::finished);
        deadline.stop();
        if (tooLarge || reply->error() != QNetworkReply::NoError)
            co_return std::nullopt;
        HttpAnswer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
        if (answer.body.size() > maxSize)
            co_return std::nullopt;
        co_return answer;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT HttpGetter *sonalynHttpGetter()
{
    static QtHttpGetter getter;
    return &getter;
}
