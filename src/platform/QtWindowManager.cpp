#include "platform/QtWindowManager.h"

#include "platform/ScreenInfo.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <utility>

QtWindowManager::QtWindowManager(QWidget *window, const ScreenInfo &screens, QObject *parent)
    : WindowManager(parent)
    , _window(window)
    , _screens(screens)
{
    if (_window)
        _window->installEventFilter(this);
}

Result<> QtWindowManager::_checkWindow() const
{
    if (!_window)
        return Error{QStringLiteral("The main window does not exist")};
    return {};
}

Result<> QtWindowManager::initialise()
{
    return _checkWindow();
}

Result<> QtWindowManager::prepareToShow(const WindowOptions &options, std::function<void()> onReady)
{
    if (auto r = _checkWindow(); !r)
        return r;
    _window->setWindowState(Qt::WindowNoState);
    _window->resize(options.size);
    const QRect area = _screens.visibleAreaUnderPointer();
    if (!area.isEmpty()) {
        _window->move(area.x() + (area.width() - options.size.width()) / 2,
                      area.y() + (area.height() - options.size.height()) / 2);
    }
    _window->setMinimumSize(options.minimumSize);
    _window->setWindowTitle(options.title);
    if (onReady)
        QTimer::singleShot(0, _window, std::move(onReady));
    return {};
}

Result<> QtWindowManager::show()
{
    if (auto r = _checkWindow(); !r)
        return r;
    if (_window->isMinimized())
        _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
    return {};
}

Result<> QtWindowManager::focus(const QString &activationToken)
{
    if (auto r = _checkWindow(); !r)
        return r;
    // Qt's Wayland window takes the token for its next activation from here
    // (and clears it); on X11 the window manager decides by itself.
    if (!activationToken.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", activationToken.toUtf8());
    _window->raise();
    _window->activateWindow();
    return {};
}

void QtWindowManager::whenActive(std::chrono::milliseconds limit, std::function<void(bool active)> then)
{
    if (_window && _window->isActiveWindow()) {
        QTimer::singleShot(0, this, [then = std::move(then)] { then(true); });
        return;
    }
    // One of the two answers, whichever comes first; the other finds it gone.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(then));
    auto *watch = new QObject(this);
    const auto answer = [pending, watch](bool active) {
        if (!*pending)
            return;
        std::exchange(*pending, {})(active);
        watch->deleteLater();
    };
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, watch, [this, answer] {
        if (_window && _window->isActiveWindow())
            answer(true);
    });
    QTimer::singleShot(limit, watch, [answer] { answer(false); });
}

Result<> QtWindowManager::hide()
{
    if (auto r = _checkWindow(); !r)
        return r;
    _window->hide();
    return {};
}

bool QtWindowManager::isShown() const
{
    return _window && _window->isVisible();
}

Result<> QtWindowManager::minimize()
{
    if (auto r = _checkWindow(); !r)
        return r;
    _window->showMinimized();
    return {};
}

Result<> QtWindowManager::close()
{
    if (auto r = _checkWindow(); !r)
        return r;
    // From the loop: asked while the window handles its own close event, a
    // direct close() would be ignored as a nested one.
    QTimer::singleShot(0, _window, [window = _window] {
        if (window)
            window->close();
    });
    return {};
}

Result<> QtWindowManager::setPreventClose(bool prevent)
{
    if (auto r = _checkWindow(); !r)
        return r;
    _preventClose = prevent;
    return {};
}

void QtWindowManager::_firstFrameShown()
{
    if (_painted || !_window)
        return;
    _painted = true;
    if (QWindow *native = _window->windowHandle())
        native->removeEventFilter(this);
    for (auto &then : std::exchange(_afterFirstFrame, {}))
        QTimer::singleShot(0, _window, std::move(then));
}

void QtWindowManager::afterFirstFrame(std::function<void()> then)
{
    if (!_window)
        return;
    if (_painted)
        QTimer::singleShot(0, _window, std::move(then));
    else
        _afterFirstFrame.append(std::move(then));
}

bool QtWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    // The first frame is painted and sent out while its native window
    // handles the first expose; what waits for it runs at the next turn.
    if (!_painted && _window) {
        QWindow *native = _window->windowHandle();
        if (watched == _window && event->type() == QEvent::Show && native) {
            native->installEventFilter(this);
            // A window the desktop keeps out of sight (another workspace) is
            // not exposed: the work doesn't wait for it longer than this.
            QTimer::singleShot(FirstFrameWait, this, &QtWindowManager::_firstFrameShown);
        }
        if (watched == native && native && event->type() == QEvent::Expose && native->isExposed())
            _firstFrameShown();
    }
    if (watched == _window && event->type() == QEvent::Close && _preventClose) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    return WindowManager::eventFilter(watched, event);
}
