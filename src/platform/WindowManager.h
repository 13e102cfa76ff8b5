#pragma once

#include "core/Result.h"

#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>

// How the main window is to be shown.
struct WindowOptions
{
    QSize size{1000, 700};
    QSize minimumSize{600, 400};
    QString title;
};

// The main window as the application drives it.
class WindowManager : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~WindowManager() override = default;

    virtual Result<> initialise() = 0;
    // Brings the window out of full screen, maximised or minimised state,
    // applies size, centred position, minimum size and title, then calls
    // `onReady` from the event loop without waiting for it.
    virtual Result<> prepareToShow(const WindowOptions &options, std::function<void()> onReady) = 0;
    virtual Result<> show() = 0;
    // Raises the window and asks for the keyboard. `activationToken`: the
    // desktop's permission to take focus, handed on by whoever asked (on
    // Wayland a window may take focus with one only).
    virtual Result<> focus(const QString &activationToken = QString()) = 0;
    // Calls `then` with true once the window has the keyboard, or with false
    // when it hasn't after `limit`.
    virtual void whenActive(std::chrono::milliseconds limit, std::function<void(bool active)> then) = 0;
    virtual Result<> hide() = 0;
    // Whether the window is on screen (minimised counts as shown).
    virtual bool isShown() const = 0;
    virtual Result<> minimize() = 0;
    // Closes the window; with prevent close set this only emits closeRequested().
    virtual Result<> close() = 0;
    // While set, the close button emits closeRequested() instead of closing.
    virtual Result<> setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // Calls `then` from the event loop once the window has put its first
    // frame on screen (at the next turn if it already has; shown but kept out
    // of sight, after a second): for work the user doesn't see in that frame.
    virtual void afterFirstFrame(std::function<void()> then) = 0;

signals:
    void closeRequested();
};
