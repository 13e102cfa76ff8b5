/*
 * Draws a ring around the control that has the keyboard focus, as an overlay child of the window.
 * A focus change picks the target, puts event filters on it and its ancestors below the window,
 * and places the ring; later moves, resizes, shows and hides along that chain lead back to the
 * same placing step. The window's own filter is installed once and stays.
 */
#include "ui/widgets/FocusRing.h"

#include "ui/widgets/ThemeRoles.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

FocusRing::FocusRing(QWidget *window)
    : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { _follow(now); });
    window->installEventFilter(this);
    _follow(QApplication::focusWidget());
}

void FocusRing::_follow(QWidget *focus)
{
    // Must run before the new chain is built, which only appends. It works from the stored list,
    // not from _target, so it also releases widgets that have changed parents since.
    _watchChain(false);
    // Only the keyboard's place in this window; a focused window with
    // nothing in it shows no ring.
    _target = focus && focus != parentWidget() && parentWidget()->isAncestorOf(focus) ? focus : nullptr;
    _watchChain(true);
    _place();
}

void FocusRing::_watchChain(bool watch)
{
    if (!watch) {
        for (const QPointer<QWidget> &w : std::as_const(_chain))
            if (w && w != parentWidget())
                w->removeEventFilter(this);
        _chain.clear();
        return;
    }
    for (QWidget *w = _target; w && w != parentWidget(); w = w->parentWidget()) {
        w->installEventFilter(this);
        _chain << w;
    }
}

void FocusRing::_place()
{
    QWidget *window = parentWidget();
    if (!_target || !_target->isVisible() || !window->isVisible()) {
        hide();
        return;
    }
    // Where the control can be seen: a field scrolled half out of a list
    // gets a ring around its visible part only.
    QRect area = _target->rect();
    // Each ancestor's area is mapped into the target's coordinates and cut away. A 100 by 30 field
    // at y = -10 in its parent keeps (0, 10, 100, 20).
    for (QWidget *w = _target->parentWidget(); w && w != window; w = w->parentWidget())
        area = area.intersected(QRect(_target->mapFrom(w, QPoint(0, 0)), w->size()));
    if (area.isEmpty()) {
        hide();
        return;
    }
    const int outset = Gap + Width;
    // With an outset of 4, a 100 by 30 control gets a 108 by 38 ring: a 2 px stroke, then a 2 px
    // gap.
    setGeometry(QRect(_target->mapTo(window, area.topLeft()), area.size()).adjusted(-outset, -outset, outset, outset));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        _place();
        break;
    case QEvent::ChildAdded: // a dialog or bar opened over the window: stay on top
        if (watched == parentWidget() && isVisible())
            raise();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ThemeRoles::color(ColorRole::accent), Width);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path runs 1 px inside the edge to keep the stroke
    // unclipped.
    const qreal half = Width / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 6, 6);
}
