/*
 * Stands in for the system tray in tests: what the application asks for is kept in public fields,
 * and the test plays the user through click and choose. The menu set last is the one that lines
 * renders and choose acts on. Tooltips and messages go to fields of their own, not to the call
 * list.
 */
#pragma once

#include "platform/Tray.h"

#include <QStringList>

#include <functional>

// A tray that records what it was asked and lets a test click it.
class FakeTray final : public Tray
{
    Q_OBJECT

public:
    bool available = true;
    QStringList calls;
    QList<MenuItem> menu;
    QString toolTip = QStringLiteral("Sonalyn");
    QStringList messages;
    std::function<void()> onInitialise;

    Result<> initialise(const QString &title, const QString &iconPath, const QString &tooltip) override
    {
        calls << QStringLiteral("initialise(%1, %2, %3)").arg(title, iconPath, tooltip);
        // Runs before availability is checked, so the hook can still change available and decide
        // how this very call ends.
        if (onInitialise)
            onInitialise();
        toolTip = tooltip;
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
    void setToolTip(const QString &text) override { toolTip = text; }
    void showMessage(const QString &title, const QString &text, const QString & = QString()) override
    {
        messages << title + QStringLiteral(": ") + text;
    }
    void popUpContextMenu() override { calls << QStringLiteral("popUpContextMenu"); }
    bool isAvailable() const override { return available; }

    void click(MouseEvent event, const QString &activationToken = QString())
    {
        emit mouseEvent(event, activationToken);
    }
    // The menu as lines: "# Heading", "---", "[x] Item" / "[ ] Item" when it
    // has a check mark, and the label otherwise.
    QStringList lines() const
    {
        QStringList out;
        // The order of the tests matters: a section with an empty label is a heading, not a
        // separator, and only an item without a check mark falls through to its bare label.
        for (const MenuItem &item : menu)
            out << (item.section           ? QStringLiteral("# ") + item.label
                    : item.label.isEmpty() ? QStringLiteral("---")
                    : item.checked ? (*item.checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + item.label
                                   : item.label);
        return out;
    }
    // Runs the handler of each item with this label; without a match nothing happens.
    void choose(const QString &label)
    {
        for (const MenuItem &item : menu)
            if (item.label == label && item.handler)
                item.handler();
    }
};
