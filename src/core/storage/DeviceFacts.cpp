/*
 * Turns a device's facts into a map value for its box and back, with the same four key texts used
 * in both directions so that what is written can be read.
 */
#include "core/storage/DeviceFacts.h"

namespace {

const QString SystemName = QStringLiteral("systemName");
const QString Type = QStringLiteral("type");
const QString LastSeen = QStringLiteral("lastSeen");
const QString Hidden = QStringLiteral("hidden");

} // namespace

BoxValue DeviceFacts::toValue() const
{
    // lastSeen goes in as a double because fromValue takes it only from a double; an integer there
    // would be passed over.
    return BoxMap({{SystemName, systemName}, {Type, toText(type)}, {LastSeen, double(lastSeen)}, {Hidden, hidden}});
}

std::optional<DeviceFacts> DeviceFacts::fromValue(const BoxValue &value)
{
    const auto *map = std::get_if<BoxMap>(&value.storage());
    if (!map)
        return std::nullopt;
    DeviceFacts facts;
    for (const BoxMapEntry &entry : map->entries) {
        if (!entry.key.isText())
            continue;
        const QString &key = entry.key.toText();
        const BoxValue &v = entry.value;
        // A field that is missing or of another type keeps its default instead of failing the
        // record, and unknown keys are ignored. If a key occurs twice, the later usable one wins.
        if (key == SystemName && v.isText())
            facts.systemName = v.toText();
        else if (key == Type && v.isText())
            facts.type = deviceTypeFromText(v.toText()).value_or(AudioDeviceType::output);
        else if (key == LastSeen && v.isDouble())
            facts.lastSeen = qint64(v.toDouble());
        else if (key == Hidden && v.isBool())
            facts.hidden = v.toBool();
    }
    return facts;
}
