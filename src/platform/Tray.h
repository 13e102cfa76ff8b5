#pragma once

#include "core/Result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The menu-bar (or system-tray) icon with its menu.
class Tray : public QObject
{
    Q_OBJECT

public:
    struct MenuItem
    {
        QString label; // empty: a separator
        std::function<void()> handler;
        bool section = false;        // a heading over the items that follow
        std::optional<bool> checked; // a check mark, shown ticked or not

        static MenuItem action(QString label, std::function<void()> handler)
        {
            return {std::move(label), std::move(handler), false, std::nullopt};
        }
        static MenuItem choice(QString label, std::function<void()> handler, bool chosen)
        {
            return {std::move(label), std::move(handler), false, chosen};
        }
        static MenuItem heading(QString label) { return {std::move(label), {}, true, std::nullopt}; }
        static MenuItem separator() { return {}; }
    };
    enum class MouseEvent { leftMouseUp, rightMouseUp, other };

    using QObject::QObject;
    ~Tray() override = default;

    // Shows the icon; fails when the desktop shows no tray icons.
    virtual Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) = 0;
    // Replaces the whole menu; it may be called again at any time.
    virtual Result<> setContextMenu(const QList<MenuItem> &items) = 0;
    // The text shown when the pointer rests on the icon; lines split at '\n'.
    virtual void setToolTip(const QString &text) = 0;
    // A passing notification at the icon; messageClicked when it is chosen.
    virtual void showMessage(const QString &title, const QString &text) = 0;
    // Opens the menu at the icon.
    virtual void popUpContextMenu() = 0;
    // Whether the desktop can show a tray icon at all.
    virtual bool isAvailable() const = 0;

signals:
    void mouseEvent(Tray::MouseEvent event);
    void messageClicked();
};
