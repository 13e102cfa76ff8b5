#pragma once

#include "core/AudioDeviceType.h"
#include "core/storage/BoxValue.h"

#include <QString>

#include <optional>

// What the store remembers of a device beyond its custom name: what it was
// called and what it was when last seen, when that was, and whether the
// user hid it. Kept in a box of its own ("deviceFacts"), by device id.
struct DeviceFacts
{
    QString systemName;
    AudioDeviceType type = AudioDeviceType::output;
    qint64 lastSeen = 0; // milliseconds since the epoch (UTC); 0 while present since first seen
    bool hidden = false;

    bool operator==(const DeviceFacts &) const = default;

    BoxValue toValue() const;
    // Nothing for a value that is not a record of these facts. A kind that
    // is not "input" reads as an output, as the device list has always shown it.
    static std::optional<DeviceFacts> fromValue(const BoxValue &value);
};
