#include "models/DeviceTwins.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// A node name longer than this tells twins apart no better than a number does.
constexpr qsizetype LongestNodeDetail = 40;

using Part = QString AudioDevice::SystemDetails::*;

// `part` of each twin, when every twin has one and no two are alike.
std::optional<QStringList> distinct(const QList<AudioDevice> &twins, Part part)
{
    QStringList values;
    QSet<QString> seen;
    for (const AudioDevice &twin : twins) {
        const QString value = (twin.systemDetails().*part).trimmed();
        if (value.isEmpty() || (part == &AudioDevice::SystemDetails::node && value.size() > LongestNodeDetail))
            return std::nullopt;
        if (seen.contains(value.toCaseFolded()))
            return std::nullopt;
        seen.insert(value.toCaseFolded());
        values << value;
    }
    return values;
}

} // namespace

QHash<QString, QString> DeviceTwins::details(const QList<AudioDevice> &devices)
{
    // In list order, so a group's numbers follow the order the system lists them in.
    QList<std::pair<std::pair<AudioDeviceType, QString>, QList<AudioDevice>>> groups;
    for (const AudioDevice &device : devices) {
        const std::pair key{device.type(), device.displayName().trimmed().toCaseFolded()};
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == key; });
        if (group == groups.end())
            groups.append({key, {device}});
        else
            group->second.append(device);
    }
    QHash<QString, QString> out;
    for (const auto &[key, twins] : std::as_const(groups)) {
        if (twins.size() < 2)
            continue;
        std::optional<QStringList> values;
        for (const Part part :
             {&AudioDevice::SystemDetails::port, &AudioDevice::SystemDetails::card, &AudioDevice::SystemDetails::node})
            if (!values)
                values = distinct(twins, part);
        for (qsizetype i = 0; i < twins.size(); ++i)
            out.insert(twins[i].id(), values ? values->at(i) : QString::number(i + 1));
    }
    return out;
}

QString DeviceTwins::label(const AudioDevice &device, const QHash<QString, QString> &details)
{
    return label(device.displayName(), details.value(device.id()));
}

QString DeviceTwins::label(const QString &name, const QString &detail)
{
    return detail.isEmpty() ? name : name + QStringLiteral(" (") + detail + QLatin1Char(')');
}
