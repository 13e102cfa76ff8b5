/*
 * Paints a glyph over a round wash that appears while the button is hovered, pressed or focused.
 * The enter and leave handlers keep the hover flag and ask for a repaint, and painting looks the
 * colours up afresh each time.
 */
#include "ui/widgets/IconButton.h"

#include <QPainter>

IconButton::IconButton(Icon icon, ColorRole role, const QString &tooltip, QWidget *parent, int iconSize)
    : QAbstractButton(parent)
    , _icon(icon)
    , _role(role)
    , _iconSize(iconSize)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

void IconButton::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = ThemeRoles::color(_role);
    if (_hovered || isDown() || hasFocus()) {
        QColor wash = color;
        wash.setAlphaF(isDown() ? 0.2f : 0.1f);
        painter.setBrush(wash);
        painter.setPen(hasFocus() ? QPen(ThemeRoles::color(ColorRole::accent), 2) : Qt::NoPen);
        // Inset by 1 px, half the focus pen's width, so the focus outline isn't cut off at the
        // widget's edge.
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }
    Icons::paint(painter, rect(), _icon, _iconSize, color);
}
