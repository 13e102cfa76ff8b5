#pragma once

#include "core/Result.h"
#include "core/StateHolder.h"
#include "core/storage/StorageService.h"
#include "core/theme/ThemeState.h"

// Holds the appearance. Never touches the store: ThemePreferences loads it
// at start-up and writes its four settings after each change it makes.
class ThemeNotifier final : public StateHolder<ThemeState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeNotifier)

public:
    explicit ThemeNotifier(QObject *parent = nullptr);

    // Replaces the whole state from the stored settings; a value of the wrong
    // type under one of the four keys is an error and changes nothing.
    Result<> loadFromPrefs(const SettingsMap &prefs);

    void setFamily(const QString &id);
    void setVariant(ThemeVariant variant);
    void setUiScale(double scale);
    void setDyslexiaFont(bool on);

private:
    void _change(const ThemeState::Changes &changes);
};
