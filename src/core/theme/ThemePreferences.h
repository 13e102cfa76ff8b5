#pragma once

#include "core/theme/ThemeVariant.h"

#include <QObject>
#include <QString>

class LogService;
class StorageService;
class ThemeNotifier;

// The appearance as the user keeps it: loaded from the `settings` box once
// the window is first built, and written back, all four keys, after every
// change made through it. The holder itself never touches the store.
class ThemePreferences final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemePreferences)

public:
    ThemePreferences(ThemeNotifier &theme, StorageService &storage, LogService &log, QObject *parent = nullptr);

    // Replaces the appearance with the stored one; a value it can't use
    // leaves the appearance as it is and is logged.
    void load();

    void setFamily(const QString &id);
    void setVariant(ThemeVariant variant);
    void setUiScale(double scale);
    void setDyslexiaFont(bool on);

signals:
    // A change is shown but could not be stored (logged too): `error` says why.
    void saveFailed(const QString &error);

private:
    void _save();

    ThemeNotifier &_theme;
    StorageService &_storage;
    LogService &_log;
};
