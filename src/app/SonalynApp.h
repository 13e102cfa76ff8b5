#pragma once

#include "core/theme/KeldTheme.h"

#include <QWidget>

#include <optional>
#include <utility>

class AppShell;
class ThemeNotifier;
class ThemeState;

// The root of the UI: applies the appearance (the theme to the window, the
// text scale to the content) and holds the shell. Made before the shell, so
// that the shell's widgets are styled once, by the appearance in effect.
class SonalynApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SonalynApp)

public:
    // Follows `theme` from now on.
    explicit SonalynApp(ThemeNotifier &theme, QWidget *parent = nullptr);
    // Takes `shell` (best made as this widget's child) as its content.
    void setShell(AppShell *shell);

    AppShell *shell() const { return _shell; }
    // The text scale put into effect for a stored one: as stored from 0.25 to
    // 4, clamped outside, 1 when it is no number at all.
    static double effectiveScale(double stored);

private:
    void _apply(const ThemeState &state);

    AppShell *_shell = nullptr;
    std::optional<std::pair<KeldTheme, double>> _applied;
};
