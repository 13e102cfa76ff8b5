/*
 * Rebuilds a box's live entries by replaying its frames from the first byte, later frames
 * overriding earlier ones, and counts what a compaction could drop.
 */
#include "core/storage/BoxScan.h"

#include "core/storage/BoxCodec.h"

#include <QCoreApplication>

Result<BoxScan> BoxScan::scan(const QByteArray &data)
{
    BoxScan result;
    const char *bytes = data.constData();
    const qint64 size = data.size();
    qint64 pos = 0;
    while (pos < size) {
        const quint32 length = BoxCodec::intactFrameLength(bytes + pos, size - pos);
        // Without a length there is no telling where the next frame starts, so the replay ends
        // here and keeps what it has.
        if (length == 0) {
            result.badFrame = pos;
            break;
        }
        auto frame = BoxCodec::decodeFrame(bytes + pos, length);
        if (!frame)
            return Error{QCoreApplication::translate("Store", "the frame at byte %1 cannot be read (%2)")
                             .arg(QString::number(pos), frame.error())};
        BoxCodec::Frame &f = frame.value();
        ++result.goodFrames;
        // A frame with a value puts, one without deletes. insert_or_assign's second is true for a
        // new key, hence the negation. Put a, put a, delete a gives goodFrames 3, superseded 2 and
        // no entries.
        const bool replaced =
            f.value ? !result.entries
                           .insert_or_assign(std::move(f.key),
                                             BoxEntry{std::move(*f.value), QByteArray::fromRawData(bytes + pos, length),
                                                      quint64(result.goodFrames)})
                           .second
                    : result.entries.erase(f.key) > 0;
        if (replaced)
            ++result.superseded;
        pos += length;
    }
    result.intactLength = pos;
    // Each frame was a view into `data` while it could still be replaced:
    // only the live ones are copied out.
    for (auto &item : result.entries)
        item.second.frame = QByteArray(item.second.frame.constData(), item.second.frame.size());
    return result;
}
