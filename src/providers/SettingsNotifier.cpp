#include "providers/SettingsNotifier.h"

#include "core/storage/StorageService.h"

#include <QPointer>

SettingsNotifier::SettingsNotifier(StorageService &storage, QObject *parent)
    : StateHolder(std::make_shared<const AppSettings>(), parent), _storage(storage)
{
    _load();
}

void SettingsNotifier::_load()
{
    // A stored value of another type (a store edited by hand) is reported by
    // the typed read; the switch then keeps its default and nothing is written.
    auto read = [this](const QString &key, bool fallback) {
        const Result<bool> stored = _storage.getSetting(key, fallback);
        return stored ? stored.value() : fallback;
    };
    const bool runAtStartup = read(QStringLiteral("runAtStartup"), false);
    const bool minimizeToTray = read(QStringLiteral("minimizeToTray"), false);
    const bool autoUpdate = read(QStringLiteral("autoUpdate"), true);
    setState(std::make_shared<const AppSettings>(runAtStartup, minimizeToTray, autoUpdate));
}

QCoro::Task<Result<>> SettingsNotifier::_set(QString key, bool value, AppSettings::Changes changes)
{
    QPointer<SettingsNotifier> self(this);
    const Result<> stored = co_await _storage.setSetting(std::move(key), value);
    if (!stored || !self)
        co_return stored; // the state keeps the old value
    setState(std::make_shared<const AppSettings>(state()->copyWith(changes)));
    co_return {};
}

QCoro::Task<Result<>> SettingsNotifier::setRunAtStartup(bool value)
{
    return _set(QStringLiteral("runAtStartup"), value, {.runAtStartup = value});
}

QCoro::Task<Result<>> SettingsNotifier::setMinimizeToTray(bool value)
{
    return _set(QStringLiteral("minimizeToTray"), value, {.minimizeToTray = value});
}

QCoro::Task<Result<>> SettingsNotifier::setAutoUpdate(bool value)
{
    return _set(QStringLiteral("autoUpdate"), value, {.autoUpdate = value});
}
