#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard focus, drawn as a ring in the theme's accent colour just
// outside the focused control, whatever the control paints itself: a
// filled button in the accent colour still shows where the focus is.
// One ring per window, over everything in it; it never takes the mouse.
class FocusRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusRing)

public:
    static constexpr int Gap = 2;
    static constexpr int Width = 2;

    explicit FocusRing(QWidget *window);

    // The control the ring is around, if it shows one.
    QWidget *target() const { return isVisible() ? _target.data() : nullptr; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void _follow(QWidget *focus);
    void _place();
    void _watchChain(bool watch);

    QPointer<QWidget> _target;
    QList<QPointer<QWidget>> _chain; // the target and its ancestors: any of them moving moves it
};
