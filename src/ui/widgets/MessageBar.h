#pragma once

#include "core/theme/ColorRole.h"

#include <QFrame>
#include <QPointer>

#include <chrono>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

// A transient bar at the bottom of a place in the window: a text, at most one
// action, and a way to dismiss it. Bars of one place stack upward, in room
// of their own: while any is shown, the place's bottom contents margin is
// theirs, and its layout gives the page what is above them.
class MessageBar final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBar)

public:
    struct Options
    {
        QString actionLabel; // no action when empty
        std::function<void()> onAction;
        std::chrono::milliseconds duration{4000};
        bool persist = false;                      // stays past its duration
        ColorRole background = ColorRole::surface; // the text reads on it in every theme
    };

    // Shows a bar at the bottom of `place`; the bar belongs to it.
    static MessageBar *show(QWidget *place, const QString &text);
    static MessageBar *show(QWidget *place, const QString &text, Options options);
    // A failure: in the theme's danger colour, and longer, to be read.
    static MessageBar *showFailure(QWidget *place, const QString &text);

    QString text() const;
    QPushButton *actionButton() const { return _action; }
    QPushButton *dismissButton() const { return _dismiss; }

public slots:
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    MessageBar(QWidget *place, const QString &text, Options options);
    static void _relayout(QWidget *place);

    QLabel *_text;
    QPushButton *_action = nullptr;
    QPushButton *_dismiss = nullptr;
    QTimer *_timer;
};
