#include "core/storage/BoxScan.h"

#include "core/storage/BoxCodec.h"

#include <optional>
#include <system_error>
#include <thread>

namespace {

// From here on the frames' checksums are checked on a second thread while
// the index is built: below it, starting the thread costs more than it saves.
constexpr qint64 CheckAsideFrom = 1024 * 1024;

// Where the first frame that isn't intact starts; `size` when all are.
qint64 firstBadFrame(const char *bytes, qint64 size)
{
    qint64 pos = 0;
    while (pos < size) {
        const quint32 length = BoxCodec::intactFrameLength(bytes + pos, size - pos);
        if (length == 0)
            return pos;
        pos += length;
    }
    return size;
}

// Reads the frames into an index; `checked`: each frame's checksum is
// checked before it is used, and the first bad one ends the reading.
Result<BoxScan> readFrames(QByteArray data, bool checked)
{
    BoxScan result;
    const qint64 size = data.size();
    result.entries.setSource(std::move(data), qsizetype(size / 48)); // a typical frame's length
    BoxIndex &index = result.entries;
    const char *bytes = index.source().constData();

    // Frames are read a few ahead of the index: their slots are asked for
    // first, so that the random accesses into a large index overlap.
    struct Pending
    {
        BoxCodec::FrameView view;
        quint32 hash;
        quint32 length;
        qint64 pos;
    };
    constexpr int Batch = 16;
    Pending pending[Batch];
    int count = 0;
    auto apply = [&] {
        for (int i = 0; i < count; ++i) {
            const Pending &p = pending[i];
            const bool replaced = p.view.value.isEmpty()
                                      ? index.removeEncoded(p.view.key, p.hash)
                                      : index.putEncoded(p.view.key, p.hash,
                                                         {nullptr, p.view.value.data(), quint32(p.view.value.size()),
                                                          p.length, p.pos, 0});
            if (replaced)
                ++result.superseded;
        }
        count = 0;
    };

    qint64 pos = 0;
    while (pos < size) {
        const quint32 length = checked ? BoxCodec::intactFrameLength(bytes + pos, size - pos)
                                       : BoxCodec::saneFrameLength(bytes + pos, size - pos);
        if (length == 0) {
            result.badFrame = pos;
            break;
        }
        auto frame = BoxCodec::viewFrame(bytes + pos, length);
        if (!frame)
            return Error{QStringLiteral("the frame at byte %1 cannot be read (").arg(pos) + frame.error() +
                         QLatin1Char(')')};
        const quint32 hash = index.hashOf(frame.value().key);
        index.prefetch(hash);
        pending[count++] = Pending{frame.value(), hash, length, pos};
        if (count == Batch)
            apply();
        ++result.goodFrames;
        pos += length;
    }
    apply();
    result.intactLength = pos;
    return result;
}

} // namespace

Result<BoxScan> BoxScan::scan(QByteArray data)
{
    if (data.size() < CheckAsideFrom)
        return readFrames(std::move(data), true);
    // A large box: the checksums on a second thread, the index here. When
    // both find every frame whole, that index is the box; else the frames
    // are read again one checked frame at a time, as a small box's are.
    qint64 firstBad = 0;
    std::optional<Result<BoxScan>> read;
    try {
        const std::jthread checker([&firstBad, bytes = data.constData(), size = qint64(data.size())] {
            firstBad = firstBadFrame(bytes, size);
        });
        read = readFrames(data, false); // shares the bytes
    } catch (const std::system_error &) {
        read.reset(); // no second thread to be had: the checked reading below
    }
    if (read && firstBad == data.size() && *read && !read->value().badFrame)
        return std::move(*read);
    return readFrames(std::move(data), true);
}
