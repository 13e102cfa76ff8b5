#pragma once

#include <QString>

// Whether a device plays (output) or records (input) sound.
enum class AudioDeviceType { output, input };

inline QString toText(AudioDeviceType type)
{
    return type == AudioDeviceType::output ? QStringLiteral("output") : QStringLiteral("input");
}
