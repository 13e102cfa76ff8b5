/*
 * Paints an on/off button by hand from its checked state and the control colours of the theme in
 * effect, which are read afresh at each paint. Checking and clicking are left to QAbstractButton.
 */
#include "ui/widgets/Switch.h"

#include "ui/widgets/ThemeRoles.h"

#include <QPainter>

Switch::Switch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void Switch::paintEvent(QPaintEvent *)
{
    const KeldTheme::ControlColours &colours = ThemeRoles::controls();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colours.trackOn);
    } else {
        painter.setPen(QPen(colours.outline, 2));
        painter.setBrush(Qt::NoBrush); // the surface shows through
    }
    // The 2-wide pen straddles its path, so the off track moves in by 1 to keep its outline within
    // the on track's bounds.
    painter.drawRoundedRect(isChecked() ? track : track.adjusted(1, 1, -1, -1), radius, radius);
    // Off, a small thumb at the start; on, a larger one at the end.
    const qreal size = isChecked() ? track.height() - 6 : track.height() - 10;
    // At 40 by 22 the track spans 1 to 39 and is 20 high: on, the thumb is 14 wide at x = 22; off,
    // 10 wide at x = 6.
    const qreal x = isChecked() ? track.right() - 3 - size : track.left() + 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? colours.thumbOn : colours.outline);
    painter.drawEllipse(QRectF(x, track.center().y() - size / 2, size, size));
}
