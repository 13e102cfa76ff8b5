#include "app/HiddenMemoryReclaimer.h"

#include "app/AppShell.h"
#include "app/MainWindow.h"
#include "platform/MemoryTrim.h"

#include <QEvent>
#include <QPixmapCache>

#ifdef __GLIBC__
#include <malloc.h>
#endif

HiddenMemoryReclaimer::HiddenMemoryReclaimer(QWidget &content, AppShell &shell)
    : QObject(&content)
    , _content(content)
    , _shell(shell)
{
    _release.setSingleShot(true);
    connect(&_release, &QTimer::timeout, this, &HiddenMemoryReclaimer::_releaseWhileHidden);
    _content.installEventFilter(this);
}

bool HiddenMemoryReclaimer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &_content && event->type() == QEvent::Hide) {
        // Hidden to the tray (not minimised): in a moment, let go of what it needs only when shown.
        if (!_content.window()->isMinimized())
            _release.start(ReleaseDelay);
    } else if (watched == &_content && event->type() == QEvent::Show) {
        _release.stop();
        _shell.restorePage();
    }
    return QObject::eventFilter(watched, event);
}

void HiddenMemoryReclaimer::_releaseWhileHidden()
{
    if (_content.window()->isVisible())
        return;
    // The page (rebuilt when shown, as a page left is), drawn pixmaps, the
    // native window with its backing store, and freed heap back to the system.
    _shell.releasePage();
    QPixmapCache::clear();
    if (auto *main = qobject_cast<MainWindow *>(_content.window()))
        main->releaseNativeWindow();
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
    MemoryTrim::dropUnchangedFilePages();
}
