/*
 * Answers ScreenInfo's questions from Qt's screen list and cursor.
 */
#pragma once

#include "platform/ScreenInfo.h"

class QtScreenInfo final : public ScreenInfo
{
public:
    QList<Screen> screens() const override;
    QPoint pointerPosition() const override;
};
