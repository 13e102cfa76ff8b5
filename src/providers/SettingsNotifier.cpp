#include "providers/SettingsNotifier.h"

#include "core/logging/LogService.h"
#include "core/storage/SettingsKeys.h"
#include "core/storage/StorageService.h"
#include "platform/LoginItem.h"

#include <QPointer>

namespace {
const QString Source = QStringLiteral("SettingsNotifier");
}

SettingsNotifier::SettingsNotifier(StorageService &storage, QObject *parent)
    : StateHolder(std::make_shared<const AppSettings>(), parent)
    , _storage(storage)
{
    _load();
}

SettingsNotifier::SettingsNotifier(StorageService &storage, LoginItem &loginItem, LogService &log, QObject *parent)
    : SettingsNotifier(storage, parent)
{
    _loginItem = &loginItem;
    _log = &log;
}

void SettingsNotifier::_load()
{
    // A stored value of another type (a store edited by hand) is reported by
    // the typed read; the switch then keeps its default and nothing is written.
    auto read = [this](const SettingKey<bool> &setting) {
        const Result<bool> stored = _storage.get(setting);
        return stored ? stored.value() : setting.fallback;
    };
    setState(std::make_shared<const AppSettings>(read(SettingsKeys::runAtStartup), read(SettingsKeys::minimizeToTray),
                                                 read(SettingsKeys::autoUpdate), read(SettingsKeys::notConnectedOpen)));
}

QCoro::Task<Result<>> SettingsNotifier::_set(const SettingKey<bool> &key, bool value, AppSettings::Changes changes)
{
    QPointer<SettingsNotifier> self(this);
    const Result<> stored = co_await _storage.set(key, value);
    if (!stored || !self)
        co_return stored; // the state keeps the old value
    if (changes.runAtStartup)
        _applyLoginItem(value);
    setState(std::make_shared<const AppSettings>(state()->copyWith(changes)));
    co_return {};
}

// The stored switch is what the user chose; an entry that can't be written
// is reported, and the switch still shows the choice.
void SettingsNotifier::_applyLoginItem(bool enabled)
{
    if (!_loginItem)
        return;
    const Result<> applied = _loginItem->setEnabled(enabled);
    if (!applied)
        _log->error(Source,
                    enabled ? QStringLiteral("Could not add the start-at-login entry")
                            : QStringLiteral("Could not remove the start-at-login entry"),
                    applied.error());
    else
        _log->info(Source, (enabled ? QStringLiteral("Start at login on: ") : QStringLiteral("Start at login off: ")) +
                               _loginItem->entryPath());
}

QCoro::Task<Result<>> SettingsNotifier::setRunAtStartup(bool value)
{
    return _set(SettingsKeys::runAtStartup, value, {.runAtStartup = value});
}

QCoro::Task<Result<>> SettingsNotifier::setMinimizeToTray(bool value)
{
    return _set(SettingsKeys::minimizeToTray, value, {.minimizeToTray = value});
}

QCoro::Task<Result<>> SettingsNotifier::setAutoUpdate(bool value)
{
    return _set(SettingsKeys::autoUpdate, value, {.autoUpdate = value});
}

QCoro::Task<Result<>> SettingsNotifier::setNotConnectedOpen(bool open)
{
    return _set(SettingsKeys::notConnectedOpen, open, {.notConnectedOpen = open});
}
