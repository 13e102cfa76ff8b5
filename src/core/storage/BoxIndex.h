#pragma once

#include "core/storage/BoxKey.h"
#include "core/storage/BoxValue.h"

#include <QByteArray>

#include <map>

// One entry of a box: its value, decoded, and the frame that stores it, as
// it is (or will be) in the file. `seq` orders the frames as they were
// written: a compaction writes the live ones again in that order.
struct BoxEntry
{
    BoxValue value;
    QByteArray frame;
    quint64 seq = 0;
};

// A box's entries in key order: a box holds a few dozen, a store of a year's
// use a thousand.
using BoxIndex = std::map<BoxKey, BoxEntry>;
