/*
 * Shows a level as a rounded bar, repainting and telling accessibility clients only when the
 * clamped value changes.
 */
#include "ui/widgets/LevelBar.h"

#include "ui/widgets/ThemeRoles.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>

LevelBar::LevelBar(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(8);
    setMinimumWidth(80);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LevelBar::setLevel(double level)
{
    level = std::clamp(level, 0.0, 1.0);
    // Compared after clamping, so 1.2 following 1.0 is no change.
    if (level == _level)
        return;
    _level = level;
    update();
    QAccessibleValueChangeEvent event(this, _level);
    QAccessible::updateAccessibility(&event);
}

void LevelBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(ThemeRoles::color(ColorRole::border));
    painter.drawRoundedRect(track, 4, 4);
    if (_level <= 0)
        return;
    QRectF filled = track;
    // Never narrower than it is high, which keeps the ends round: on a 159 by 7 track, level 0.01
    // would be 1.59 px wide and is drawn as 7.
    filled.setWidth(std::max(track.height(), track.width() * _level));
    painter.setBrush(ThemeRoles::color(ColorRole::accent));
    painter.drawRoundedRect(filled, 4, 4);
}
