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
    // The same with the checksum left unchecked: only the length field.
    static quint32 saneFrameLength(const char *data, qsizetype available);

    // Decodes an intact frame. An error means the frame's contents are not
    // something this format can hold, although its checksum is right.
    static Result<Frame> decodeFrame(const char *data, quint32 length);

    // An intact frame's parts as views into its bytes: the key as encoded
    // (kind byte first) and the value's bytes, empty for a deletion frame.
    struct FrameView
    {
        QByteArrayView key;
        QByteArrayView value;
    };
    // Checks everything decodeFrame would, building as little as it can.
    static Result<FrameView> viewFrame(const char *data, quint32 length);
    // For the parts of a frame that viewFrame accepted.
    static BoxKey decodeKey(QByteArrayView encodedKey);
    static Result<BoxValue> decodeValue(QByteArrayView bytes);

    // A key as a frame encodes it, in a buffer of its own so that a lookup
    // allocates nothing; empty when no frame can hold the key.
    struct EncodedKey
    {
        char bytes[2 + 255];
        qsizetype length = 0;
        QByteArrayView view() const { return QByteArrayView(bytes, length); }
    };
    static void encodeKey(const BoxKey &key, EncodedKey &out);
};
