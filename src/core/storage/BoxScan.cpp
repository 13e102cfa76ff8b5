#include "core/storage/BoxScan.h"

#include "core/storage/BoxCodec.h"

Result<BoxScan> BoxScan::scan(const QByteArray &data)
{
    BoxScan result;
    const qint64 size = data.size();
    result.entries.reserve(qsizetype(size / 48)); // a typical frame's length
    qint64 pos = 0;
    while (pos < size) {
        const quint32 length = BoxCodec::intactFrameLength(data.constData() + pos, size - pos);
        if (length == 0) {
            result.badFrame = pos;
            break;
        }
        auto frame = BoxCodec::decodeFrame(data.constData() + pos, length);
        if (!frame)
            return Error{QStringLiteral("the frame at byte %1 cannot be read (").arg(pos) + frame.error() +
                         QLatin1Char(')')};
        auto &f = frame.value();
        if (f.value) {
            auto it = result.entries.find(f.key);
            if (it != result.entries.end()) {
                ++result.superseded;
                *it = Entry{std::move(*f.value), length, pos, 0};
            } else {
                result.entries.insert(f.key, Entry{std::move(*f.value), length, pos, 0});
            }
        } else if (result.entries.remove(f.key)) {
            ++result.superseded;
        }
        ++result.goodFrames;
        pos += length;
    }
    result.intactLength = pos;
    return result;
}
