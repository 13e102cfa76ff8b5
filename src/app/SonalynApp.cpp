#include "app/SonalynApp.h"

#include "app/AppShell.h"
#include "app/MainWindow.h"
#include "app/ThemeApplier.h"
#include "core/theme/ThemeNotifier.h"
#include "platform/MemoryTrim.h"
#include "ui/widgets/FocusRing.h"

#include <QPixmapCache>
#include <QVBoxLayout>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>

SonalynApp::SonalynApp(ThemeNotifier &theme, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    watchState(theme, this, [this](const ThemeState &state) { _apply(state); });
    _release.setSingleShot(true);
    connect(&_release, &QTimer::timeout, this, &SonalynApp::_releaseWhileHidden);
}

void SonalynApp::setShell(AppShell *shell)
{
    _shell = shell;
    layout()->addWidget(_shell);
    if (_applied)
        ThemeApplier::applyToContent(_shell, _applied->second);
}

void SonalynApp::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden to the tray (not minimised): in a moment, let go of what it needs only when shown.
    if (!window()->isMinimized())
        _release.start(ReleaseDelay);
}

void SonalynApp::_releaseWhileHidden()
{
    if (window()->isVisible())
        return;
    // The page (rebuilt when shown, as a page left is), drawn pixmaps, the
    // native window with its backing store, and freed heap back to the system.
    if (_shell)
        _shell->releasePage();
    QPixmapCache::clear();
    if (auto *main = qobject_cast<MainWindow *>(window()))
        main->releaseNativeWindow();
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
    MemoryTrim::dropUnchangedFilePages();
}

void SonalynApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _release.stop();
    if (_shell)
        _shell->restorePage();
    // Over the whole window, dialogs included, which are the window's children.
    if (!_focusRing)
        _focusRing = new FocusRing(window());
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
