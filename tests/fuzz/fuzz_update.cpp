// Decoding an update answer: the first line is the content type, the rest the body.
#include "services/UpdateService.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype newline = input.indexOf('\n');
    const QByteArray contentType = newline < 0 ? QByteArray() : input.left(newline);
    const QByteArray body = newline < 0 ? input : input.mid(newline + 1);
    const auto text = UpdateService::decodeBody(body, contentType);
    if (!text)
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return 0;
    const UpdateInfo info = UpdateService::readAnswer(document.object());
    if (const auto url = UpdateService::safeDownloadUrl(info.downloadUrl))
        if (url->scheme() != QLatin1String("https") && url->scheme() != QLatin1String("http"))
            __builtin_trap(); // only web addresses are ever opened
    return 0;
}
