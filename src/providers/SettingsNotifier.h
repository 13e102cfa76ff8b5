#pragma once

#include "core/Result.h"
#include "providers/AppSettings.h"
#include "providers/StateHolder.h"

#include <qcoro/qcorotask.h>

class StorageService;

// Holds the behaviour switches: read from the store at construction, and
// changed only by storing first, then showing.
class SettingsNotifier final : public StateHolder<AppSettings>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsNotifier)

public:
    explicit SettingsNotifier(StorageService &storage, QObject *parent = nullptr);

    QCoro::Task<Result<>> setRunAtStartup(bool value);
    QCoro::Task<Result<>> setMinimizeToTray(bool value);
    QCoro::Task<Result<>> setAutoUpdate(bool value);

private:
    void _load();
    QCoro::Task<Result<>> _set(QString key, bool value, AppSettings::Changes changes);

    StorageService &_storage;
};
