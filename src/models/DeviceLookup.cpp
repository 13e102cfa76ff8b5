#include "models/DeviceLookup.h"

#include <array>
#include <functional>

namespace {

QString folded(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

using NameOf = std::function<QString(const AudioDevice &)>;

const std::array<NameOf, 3> &namesInOrder()
{
    static const std::array<NameOf, 3> names{
        [](const AudioDevice &d) { return d.isRenamed() ? *d.customName() : QString(); },
        [](const AudioDevice &d) { return d.systemName(); },
        [](const AudioDevice &d) { return d.id(); },
    };
    return names;
}

DeviceLookup outcomeOf(QList<AudioDevice> matches)
{
    if (matches.isEmpty())
        return {};
    const auto outcome = matches.size() == 1 ? DeviceLookup::Outcome::found : DeviceLookup::Outcome::ambiguous;
    return {outcome, std::move(matches)};
}

} // namespace

DeviceLookup DeviceLookup::find(const QList<AudioDevice> &devices, const QString &name)
{
    const QString wanted = folded(name);
    if (wanted.isEmpty())
        return {};
    for (const NameOf &nameOf : namesInOrder()) {
        QList<AudioDevice> exact;
        for (const AudioDevice &device : devices)
            if (const QString n = nameOf(device); !n.isEmpty() && folded(n) == wanted)
                exact << device;
        if (!exact.isEmpty())
            return outcomeOf(std::move(exact));
    }
    QList<AudioDevice> prefixed;
    for (const AudioDevice &device : devices)
        for (const NameOf &nameOf : namesInOrder())
            if (folded(nameOf(device)).startsWith(wanted)) {
                prefixed << device;
                break;
            }
    return outcomeOf(std::move(prefixed));
}
