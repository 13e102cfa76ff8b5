#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// What the window manager needs to know about the screens.
class ScreenInfo
{
public:
    struct Screen
    {
        QRect frame;       // the whole screen
        QRect visibleArea; // without menu bar, dock or panels
    };

    virtual ~ScreenInfo() = default;

    // All screens; the first is the main screen.
    virtual QList<Screen> screens() const = 0;
    virtual QPoint pointerPosition() const = 0;

    // The visible area of the screen under the pointer, or of the main screen
    // when no screen holds the pointer; empty when there is no screen at all.
    QRect visibleAreaUnderPointer() const
    {
        const QList<Screen> all = screens();
        const QPoint pointer = pointerPosition();
        for (const Screen &screen : all)
            if (screen.frame.contains(pointer))
                return screen.visibleArea;
        return all.isEmpty() ? QRect() : all.first().visibleArea;
    }
};
