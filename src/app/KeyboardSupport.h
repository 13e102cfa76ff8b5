#pragma once

#include <QObject>

// Keys that work the same on every page, for people who use the keyboard
// only: Enter presses the focused button (Space already does), and Escape
// dismisses the newest message bar when no dialog is open.
class KeyboardSupport final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyboardSupport)

public:
    // Once per process.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
};
