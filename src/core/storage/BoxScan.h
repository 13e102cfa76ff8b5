#pragma once

#include "core/Result.h"
#include "core/storage/BoxIndex.h"

#include <QByteArray>

#include <optional>

// What a box file holds, read from its bytes without changing anything:
// frames are applied from the start up to the first bad one.
struct BoxScan
{
    BoxIndex entries;
    int goodFrames = 0;             // each entry's seq is its frame's number among them
    int superseded = 0;             // replaced or deleted entries
    qint64 intactLength = 0;        // the bytes up to the first bad frame
    std::optional<qint64> badFrame; // where the damaged tail starts, if it does

    // Fails only on a frame whose checksum is right but whose contents can't
    // be decoded; the error names its offset.
    static Result<BoxScan> scan(const QByteArray &data);
};
