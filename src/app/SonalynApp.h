#pragma once

#include "core/theme/KeldTheme.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <optional>
#include <utility>

class AppShell;
class FocusRing;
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
    FocusRing *focusRing() const { return _focusRing; }
    // The text scale put into effect for a stored one: as stored from 0.25 to
    // 4, clamped outside, 1 when it is no number at all.
    static double effectiveScale(double stored);

    // How long the window stays hidden before what only a shown window
    // needs is given back.
    static constexpr std::chrono::milliseconds ReleaseDelay{2000};

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void _apply(const ThemeState &state);
    void _releaseWhileHidden();

    AppShell *_shell = nullptr;
    FocusRing *_focusRing = nullptr;
    std::optional<std::pair<KeldTheme, double>> _applied;
    QTimer _release;
};
