/*
 * Reads the screens and the pointer afresh from Qt at each call.
 */
#include "platform/QtScreenInfo.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

QList<ScreenInfo::Screen> QtScreenInfo::screens() const
{
    QList<Screen> result;
    QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        result.append({primary->geometry(), primary->availableGeometry()});
    // The primary screen is already first, where callers expect the main one; skipping it here
    // keeps it from being listed twice.
    for (QScreen *screen : QGuiApplication::screens())
        if (screen != primary)
            result.append({screen->geometry(), screen->availableGeometry()});
    return result;
}

QPoint QtScreenInfo::pointerPosition() const
{
    return QCursor::pos();
}
