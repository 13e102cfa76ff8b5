#include "app/SonalynApp.h"

#include "app/AppShell.h"
#include "app/ThemeApplier.h"
#include "core/theme/ThemeNotifier.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

SonalynApp::SonalynApp(ThemeNotifier &theme, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    watchState(theme, this, [this](const ThemeState &state) { _apply(state); });
}

void SonalynApp::setShell(AppShell *shell)
{
    _shell = shell;
    layout()->addWidget(_shell);
    if (_applied)
        ThemeApplier::applyToContent(_shell, _applied->second);
}

double SonalynApp::effectiveScale(double stored)
{
    // 0 would make every text vanish, and a huge factor overflows pixel sizes.
    if (!std::isfinite(stored))
        return 1.0;
    return std::clamp(stored, 0.25, 4.0);
}

void SonalynApp::_apply(const ThemeState &state)
{
    // Restyling every widget costs more than the rest of start-up; the stored
    // appearance loaded after the first build is most often the one in effect.
    const double scale = effectiveScale(state.uiScale());
    if (_applied && _applied->first == state.themeData() && _applied->second == scale)
        return;
    ThemeApplier::apply(state.themeData(), _shell, scale);
    _applied.emplace(state.themeData(), scale);
}
