/*
 * Joins the theme holder to the settings store. Each setter changes the holder first and then
 * calls _save, which writes what the holder now has, so that order must stay. A change therefore
 * shows before its writes have ended, and a failed write is logged and signalled but does not undo
 * it. Loading goes the other way and writes nothing back.
 */
#include "core/theme/ThemePreferences.h"

#include "core/logging/LogService.h"
#include "core/logging/LoggedTask.h"
#include "core/storage/StorageService.h"
#include "core/theme/ThemeNotifier.h"

#include <QPointer>

ThemePreferences::ThemePreferences(ThemeNotifier &theme, StorageService &storage, LogService &log, QObject *parent)
    : QObject(parent)
    , _theme(theme)
    , _storage(storage)
    , _log(log)
{}

void ThemePreferences::load()
{
    const Result<SettingsMap> settings = _storage.getAllSettings();
    // A failed read of the store and a setting of the wrong type both end up in one result, so a
    // single log entry covers either.
    const Result<> loaded = settings ? _theme.loadFromPrefs(settings.value()) : Result<>(settings.toError());
    // Part of start-up, so it reports as start-up does.
    if (!loaded)
        _log.error(QStringLiteral("main"), QStringLiteral("Loading the stored appearance failed"), loaded.error());
}

void ThemePreferences::setFamily(const QString &id)
{
    _theme.setFamily(id);
    _save();
}

void ThemePreferences::setVariant(ThemeVariant variant)
{
    _theme.setVariant(variant);
    _save();
}

void ThemePreferences::setUiScale(double scale)
{
    _theme.setUiScale(scale);
    _save();
}

void ThemePreferences::setDyslexiaFont(bool on)
{
    _theme.setDyslexiaFont(on);
    _save();
}

void ThemePreferences::_save()
{
    // All four keys, in order, after every change; not waited for.
    const auto save = [this](const auto &key, auto value) {
        // The write may outlast this object, so the callback holds a QPointer and emits nothing
        // once the object is gone.
        startLogged(_storage.set(key, std::move(value)), _log, QStringLiteral("ThemePreferences"),
                    QStringLiteral("Saving the setting ") + key.key() + QStringLiteral(" failed"),
                    [self = QPointer<ThemePreferences>(this)](const QString &error) {
                        if (self)
                            emit self->saveFailed(error);
                    });
    };
    const ThemeState &s = *_theme.state();
    save(SettingsKeys::themeFamily, s.familyId());
    save(SettingsKeys::themeVariant, toText(s.variant()));
    save(SettingsKeys::dyslexiaFont, s.dyslexiaFont());
    save(SettingsKeys::uiScale, s.uiScale());
}
