/*
 * Drives one widget it doesn't own and watches it through an event filter. The calls that return a
 * Result fail once that widget is gone. While closing is prevented, the filter swallows a close
 * and emits closeRequested instead. It also spots the native window's first expose, which releases
 * the work queued by afterFirstFrame.
 */
#pragma once

#include "platform/WindowManager.h"

#include <QList>
#include <QPointer>

#include <chrono>
#include <functional>

class QWidget;
class ScreenInfo;

// WindowManager over one top-level Qt widget.
class QtWindowManager final : public WindowManager
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtWindowManager)

public:
    QtWindowManager(QWidget *window, const ScreenInfo &screens, QObject *parent = nullptr);

    Result<> initialise() override;
    Result<> prepareToShow(const WindowOptions &options, std::function<void()> onReady) override;
    Result<> show() override;
    Result<> focus(const QString &activationToken = QString()) override;
    void whenActive(std::chrono::milliseconds limit, std::function<void(bool active)> then) override;
    Result<> hide() override;
    bool isShown() const override;
    Result<> minimize() override;
    Result<> close() override;
    Result<> setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return _preventClose; }
    void afterFirstFrame(std::function<void()> then) override;

    // How long work for after the first frame waits for a window shown but
    // not exposed.
    static constexpr std::chrono::milliseconds FirstFrameWait{1000};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Result<> _checkWindow() const;
    void _firstFrameShown();

    QPointer<QWidget> _window;
    // Kept by reference, so it must outlive this object.
    const ScreenInfo &_screens;
    bool _preventClose = false;
    // Set by the first expose or when FirstFrameWait runs out, and not reset; later work is then
    // posted directly instead of queued.
    bool _painted = false;
    QList<std::function<void()>> _afterFirstFrame;
};
