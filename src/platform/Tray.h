#pragma once

#include "core/Result.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The menu-bar (or system-tray) icon with its menu.
class Tray : public QObject
{
    Q_OBJECT

public:
    // Labels are shown exactly as given: no character marks a shortcut key.
    struct MenuItem
    {
        QString label; // empty: a separator
        std::function<void()> handler;
        bool section = false;        // a heading over the items that follow
        std::optional<bool> checked; // one of the choices under its heading, chosen or not
        // The same entry in the next menu (a device's id), updated in place
        // there; empty: the label is the entry.
        QString key;

        static MenuItem action(QString label, std::function<void()> handler)
        {
            return {std::move(label), std::move(handler), false, std::nullopt, {}};
        }
        static MenuItem choice(QString key, QString label, std::function<void()> handler, bool chosen)
        {
            return {std::move(label), std::move(handler), false, chosen, std::move(key)};
        }
        static MenuItem heading(QString label) { return {std::move(label), {}, true, std::nullopt, {}}; }
        static MenuItem separator() { return {}; }
    };
    enum class MouseEvent { leftMouseUp, rightMouseUp, other };

    // Each entry's key, unique in the menu: its own, or one made of what it
    // is (a separator by its place among separators).
    static QStringList keysOf(const QList<MenuItem> &items)
    {
        QStringList keys;
        int separators = 0;
        for (const MenuItem &item : items) {
            QString key = !item.key.isEmpty()    ? QStringLiteral("=") + item.key
                          : item.label.isEmpty() ? QStringLiteral("-%1").arg(separators++)
                          : item.section         ? QStringLiteral("#") + item.label
                                                 : QStringLiteral(">") + item.label;
            const QString first = key;
            for (int n = 2; keys.contains(key); ++n)
                key = first + QStringLiteral("/%1").arg(n);
            keys << key;
        }
        return keys;
    }

    using QObject::QObject;
    ~Tray() override = default;

    // Shows the icon, now or as soon as a tray host starts; fails when the
    // desktop shows no tray icons now.
    virtual Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) = 0;
    // Replaces the menu; it may be called again at any time. Entries that
    // stay (by key) are updated in place.
    virtual Result<> setContextMenu(const QList<MenuItem> &items) = 0;
    // The text shown when the pointer rests on the icon; lines split at '\n'.
    virtual void setToolTip(const QString &text) = 0;
    // A passing notification (the desktop's, where it has a notification
    // service); messageClicked when it is chosen. One with the same `tag`
    // takes the place of the last where the desktop can do that.
    virtual void showMessage(const QString &title, const QString &text, const QString &tag = QString()) = 0;
    // Opens the menu at the icon.
    virtual void popUpContextMenu() = 0;
    // Whether the desktop shows the icon now.
    virtual bool isAvailable() const = 0;

signals:
    // `activationToken`: the desktop's permission for our window to take
    // focus, where it sends one (Wayland); empty otherwise.
    void mouseEvent(Tray::MouseEvent event, const QString &activationToken = QString());
    void messageClicked(const QString &activationToken = QString());
    // The desktop started or stopped showing the icon (a tray host came or went).
    void availabilityChanged();
};
