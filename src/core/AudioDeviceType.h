#pragma once

#include <QString>

#include <optional>

// Whether a device plays (output) or records (input) sound: a fact of the
// system's report, and of what the store remembers of a device.
enum class AudioDeviceType { output, input };

// The text a kind is stored and written as: "output" or "input".
inline QString toText(AudioDeviceType type)
{
    return type == AudioDeviceType::output ? QStringLiteral("output") : QStringLiteral("input");
}

// The kind whose text equals `text` exactly, or none.
inline std::optional<AudioDeviceType> deviceTypeFromText(QStringView text)
{
    if (text == u"output")
        return AudioDeviceType::output;
    if (text == u"input")
        return AudioDeviceType::input;
    return std::nullopt;
}
