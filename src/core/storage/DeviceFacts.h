#pragma once

#include "core/storage/BoxValue.h"

#include <QString>

#include <optional>

// What the store remembers of a device beyond its custom name: what it was
// called and what it was when last seen, when that was, and whether the
// user hid it. Kept in a box of its own ("deviceFacts"), by device id.
struct DeviceFacts
{
    QString systemName;
    QString type;        // "output" or "input"
    qint64 lastSeen = 0; // milliseconds since the epoch (UTC); 0 while present since first seen
    bool hidden = false;

    bool operator==(const DeviceFacts &) const = default;

    BoxValue toValue() const;
    // Nothing for a value that is not a record of these facts.
    static std::optional<DeviceFacts> fromValue(const BoxValue &value);
};
