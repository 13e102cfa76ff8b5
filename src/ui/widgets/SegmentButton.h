#pragma once

#include <QPushButton>

// One segment of a selector: one choice of a few, shown as joined buttons.
// Screen readers hear a radio button (see AccessibleRoles).
class SegmentButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentButton)

public:
    explicit SegmentButton(const QString &text, QWidget *parent = nullptr)
        : QPushButton(text, parent)
    {
        setCheckable(true);
    }
};
