/*
 * Stands in for the application window in tests, keeping requests as text in one list so that
 * their order can be checked. Callbacks don't run inside the call that takes them: they are queued
 * on this object, so a test has to run the event loop before it sees their effect. Those waiting
 * for the first frame are held until show.
 */
#pragma once

#include "platform/WindowManager.h"

#include <QStringList>

#include <functional>
#include <utility>

// Records what the application asks of the window, in order.
class FakeWindowManager final : public WindowManager
{
    Q_OBJECT

public:
    QStringList calls;
    WindowOptions options;
    bool preventClose = false;
    bool failInitialise = false;
    bool active = true; // what whenActive reports
    bool visible = false;

    Result<> initialise() override
    {
        // Recorded before the failure, so a failed attempt also shows in the list.
        calls << QStringLiteral("initialise");
        if (failInitialise)
            return Error{QStringLiteral("no window")};
        return {};
    }
    Result<> prepareToShow(const WindowOptions &o, std::function<void()> onReady) override
    {
        calls << QStringLiteral("prepareToShow");
        options = o;
        QMetaObject::invokeMethod(this, std::move(onReady), Qt::QueuedConnection);
        return {};
    }
    Result<> show() override
    {
        // As if the first frame went out at once.
        for (auto &then : std::exchange(_afterFirstFrame, {}))
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        // Unlike visible, this stays true after hide, so a later afterFirstFrame queues its
        // callback without waiting for another show.
        _shown = true;
        visible = true;
        return record(QStringLiteral("show"));
    }
    Result<> focus(const QString &activationToken = QString()) override
    {
        return record(activationToken.isEmpty() ? QStringLiteral("focus")
                                                : QStringLiteral("focus(%1)").arg(activationToken));
    }
    void whenActive(std::chrono::milliseconds, std::function<void(bool)> then) override
    {
        // Reads active when the queued call runs, not when it was asked for, so a test can change
        // it in between. The time limit is ignored.
        QMetaObject::invokeMethod(
            this, [this, then = std::move(then)] { then(active); }, Qt::QueuedConnection);
    }
    Result<> hide() override
    {
        visible = false;
        return record(QStringLiteral("hide"));
    }
    bool isShown() const override { return visible; }
    Result<> minimize() override { return record(QStringLiteral("minimize")); }
    Result<> close() override { return record(QStringLiteral("close")); }
    Result<> setPreventClose(bool prevent) override
    {
        preventClose = prevent;
        return record(
            QStringLiteral("setPreventClose(%1)").arg(prevent ? QStringLiteral("true") : QStringLiteral("false")));
    }
    bool isPreventClose() const override { return preventClose; }
    void afterFirstFrame(std::function<void()> then) override
    {
        if (_shown)
            QMetaObject::invokeMethod(this, std::move(then), Qt::QueuedConnection);
        else
            _afterFirstFrame.append(std::move(then));
    }

private:
    bool _shown = false;
    QList<std::function<void()>> _afterFirstFrame;

    Result<> record(const QString &call)
    {
        calls << call;
        return {};
    }
};
