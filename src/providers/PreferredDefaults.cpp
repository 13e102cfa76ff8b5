/*
 * Compares each device listing with the one before it and, when a device came or the default went,
 * may ask the notifier for a new default. `_onState` filters the listings and splits them by kind,
 * `_decide` picks the device, and `_switchTo` waits for the request to end. What was last seen,
 * and the switch under way, are kept per kind, so outputs and inputs never affect each other.
 */
#include "providers/PreferredDefaults.h"

#include "core/logging/LogService.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/PreferredOrder.h"

#include <QPointer>

#include <limits>

namespace {
const QString Source = QStringLiteral("PreferredOrder");

int slotOf(AudioDeviceType type)
{
    return type == AudioDeviceType::output ? 0 : 1;
}
} // namespace

PreferredDefaults::PreferredDefaults(AudioDevicesNotifier &devices, PreferredOrder &order, LogService &log,
                                     QObject *parent)
    : QObject(parent)
    , _devices(devices)
    , _order(order)
    , _log(log)
{
    connect(&_devices, &StateNotifier::stateChanged, this, &PreferredDefaults::_onState);
}

void PreferredDefaults::_onState()
{
    const auto state = _devices.state();
    if (!state->isData())
        return;
    // The placeholders of a server that is away say nothing of who came or went.
    for (const AudioDevice &device : state->devices())
        if (device.isPlaceholder())
            return;
    // A kind with no devices is passed on too, as an empty list, so that the going of its last
    // device is recorded.
    for (AudioDeviceType type : {AudioDeviceType::output, AudioDeviceType::input}) {
        QList<AudioDevice> ofType;
        for (const AudioDevice &device : state->devices())
            if (device.type() == type)
                ofType << device;
        _decide(type, ofType);
    }
}

void PreferredDefaults::_decide(AudioDeviceType type, const QList<AudioDevice> &devices)
{
    Seen &seen = _seen[slotOf(type)];
    QSet<QString> now;
    const AudioDevice *current = nullptr;
    for (const AudioDevice &device : devices) {
        now.insert(device.id());
        if (device.isDefault())
            current = &device;
    }
    const bool first = !seen.ids.has_value();
    const QSet<QString> appeared = first ? QSet<QString>() : now - *seen.ids;
    // With a and b seen and a the default, a listing of b alone gives true. A default that was
    // unset has an empty id and never counts as gone.
    const bool defaultWent = !first && !seen.defaultId.isEmpty() && !now.contains(seen.defaultId);
    // Recorded before any return below, so the next listing is compared with this one even when
    // nothing is done.
    seen.ids = now;
    seen.defaultId = current ? current->id() : QString();
    if (!first && appeared.isEmpty() && !defaultWent)
        return; // no device came, and the default stayed: a choice by hand stands

    const QStringList order = _order.ids(type);
    const auto rankOf = [&order](const QString &id) {
        const qsizetype at = order.indexOf(id);
        // An id outside the order gets the largest rank, so any ranked device beats it and two
        // unranked ones tie.
        return at < 0 ? std::numeric_limits<qsizetype>::max() : at;
    };
    const AudioDevice *best = nullptr;
    for (const AudioDevice &device : devices)
        if (order.contains(device.id()) && (!best || rankOf(device.id()) < rankOf(best->id())))
            best = &device;
    if (!best) {
        // None of the order is here: the sound server's own choice stands.
        if (!order.isEmpty())
            _log.info(Source, QStringLiteral("By the preferred order: none of it is here; the default %1 stays %2")
                                  .arg(toText(type), current ? current->displayName() : QStringLiteral("unset")));
        return;
    }
    // With the order a, b, c and c the default by hand while a is present, the coming of b (1 < 2)
    // sets this, and the switch goes to a, the best present, not to b.
    bool apply = first || defaultWent || !current;
    for (const QString &id : appeared)
        if (current && rankOf(id) < rankOf(current->id()))
            apply = true;
    if (seen.pending == best->id())
        return;
    if (!apply || best->isDefault()) {
        // Said at each change, so the log tells why nothing switched.
        _log.info(Source, QStringLiteral("By the preferred order: the default %1 stays %2")
                              .arg(toText(type), current ? current->displayName() : QStringLiteral("unset")));
        return;
    }
    // Marked before the call, because the coroutine runs at once up to its first wait and may
    // already clear the mark.
    seen.pending = best->id();
    _switchTo(*best);
}

// Takes the device by value: the caller's list is gone by the time the wait ends.
QCoro::Task<> PreferredDefaults::_switchTo(AudioDevice device)
{
    QPointer<PreferredDefaults> self(this);
    const Result<> made = co_await _devices.makeDefault(device.id());
    if (!self)
        co_return;
    Seen &seen = _seen[slotOf(device.type())];
    // A later decision may have put another device here, and its mark must stay. Clearing comes
    // before the check for failure, so a failed switch can be asked for again at a later event.
    if (seen.pending == device.id())
        seen.pending.clear();
    if (!made)
        co_return; // the device list logged why
    _log.info(Source, QStringLiteral("By the preferred order: made %1 (%2) the default %3")
                          .arg(device.displayName(), device.id(), toText(device.type())));
    emit switched(device.type(), device.displayName());
}
