#pragma once

#include "core/Result.h"
#include "core/storage/BoxKey.h"
#include "core/storage/BoxValue.h"

#include <QByteArray>

#include <optional>

// The byte layout of one frame: length, key, optional value, CRC-32.
// Files written by any build must stay readable by every other, so nothing
// here may change.
class BoxCodec final
{
public:
    static constexpr quint32 MinFrameLength = 8;
    static constexpr int MaxNesting = 32;

    struct Frame
    {
        BoxKey key;
        std::optional<BoxValue> value; // absent for a deletion frame
    };

    static quint32 crc32(const char *data, qsizetype length);

    static Result<QByteArray> encodePut(const BoxKey &key, const BoxValue &value);
    static Result<QByteArray> encodeDelete(const BoxKey &key);

    // The length of the intact frame at `data` (length field sane, checksum
    // right), or 0 when the frame is bad and the file must be cut there.
    static quint32 intactFrameLength(const char *data, qsizetype available);

    // Decodes an intact frame. An error means the frame's contents are not
    // something this format can hold, although its checksum is right.
    static Result<Frame> decodeFrame(const char *data, quint32 length);
};
