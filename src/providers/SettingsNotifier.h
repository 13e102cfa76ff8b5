#pragma once

#include "core/Result.h"
#include "core/StateHolder.h"
#include "providers/AppSettings.h"

#include <qcoro/qcorotask.h>

class LogService;
class LoginItem;
class StorageService;

// Holds the behaviour switches (and the devices page's remembered "Not
// connected" sections): read from the store at construction, and
// changed only by storing first, then showing. Given a login item, a stored
// "Run at Startup" also adds or removes the program's start-at-login entry.
class SettingsNotifier final : public StateHolder<AppSettings>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsNotifier)

public:
    explicit SettingsNotifier(StorageService &storage, QObject *parent = nullptr);
    SettingsNotifier(StorageService &storage, LoginItem &loginItem, LogService &log, QObject *parent = nullptr);

    QCoro::Task<Result<>> setRunAtStartup(bool value);
    QCoro::Task<Result<>> setMinimizeToTray(bool value);
    QCoro::Task<Result<>> setAutoUpdate(bool value);
    QCoro::Task<Result<>> setNotConnectedOpen(bool open);

private:
    void _load();
    QCoro::Task<Result<>> _set(const SettingKey<bool> &key, bool value, AppSettings::Changes changes);
    void _applyLoginItem(bool enabled);

    StorageService &_storage;
    LoginItem *_loginItem = nullptr;
    LogService *_log = nullptr;
};
