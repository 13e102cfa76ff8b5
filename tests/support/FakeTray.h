#pragma once

#include "platform/Tray.h"

#include <QStringList>

// A tray that records what it was asked and lets a test click it.
class FakeTray final : public Tray
{
    Q_OBJECT

public:
    bool available = true;
    QStringList calls;
    QList<MenuItem> menu;

    Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) override
    {
        calls << QStringLiteral("initialise(%1, %2, %3)").arg(title, iconPath, tooltip);
        if (!available)
            return Error{QStringLiteral("no tray")};
        return {};
    }
    Result<> setContextMenu(const QList<MenuItem> &items) override
    {
        calls << QStringLiteral("setContextMenu");
        menu = items;
        return {};
    }
    void popUpContextMenu() override { calls << QStringLiteral("popUpContextMenu"); }
    bool isAvailable() const override { return available; }

    void click(MouseEvent event) { emit mouseEvent(event); }
    void choose(const QString &label)
    {
        for (const MenuItem &item : menu)
            if (item.label == label && item.handler)
                item.handler();
    }
};
