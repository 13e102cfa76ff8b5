#include "core/storage/BoxScan.h"

#include "core/storage/BoxCodec.h"

Result<BoxScan> BoxScan::scan(QByteArray data)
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
        const quint32 length = BoxCodec::intactFrameLength(bytes + pos, size - pos);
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
