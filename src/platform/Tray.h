#pragma once

#include "core/Result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The menu-bar (or system-tray) icon with its menu.
class Tray : public QObject
{
    Q_OBJECT

public:
    struct MenuItem
    {
        QString label; // empty: a separator
        std::function<void()> handler;
    };
    enum class MouseEvent { leftMouseUp, rightMouseUp, other };

    using QObject::QObject;
    ~Tray() override = default;

    // Shows the icon; fails when the desktop shows no tray icons.
    virtual Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) = 0;
    virtual Result<> setContextMenu(const QList<MenuItem> &items) = 0;
    // Opens the menu at the icon.
    virtual void popUpContextMenu() = 0;
    // Whether the desktop can show a tray icon at all.
    virtual bool isAvailable() const = 0;

signals:
    void mouseEvent(Tray::MouseEvent event);
};
