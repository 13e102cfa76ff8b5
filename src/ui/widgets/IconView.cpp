/*
 * Paints one glyph in a fixed square that lets the mouse through; setters store the new value and
 * ask for a repaint, which looks up the colour and uses the muted role while the widget is
 * disabled.
 */
#include "ui/widgets/IconView.h"

#include <QPainter>

IconView::IconView(Icon icon, int size, ColorRole role, bool outlined, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _size(size)
    , _role(role)
    , _outlined(outlined)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconView::setIcon(Icon icon, bool outlined)
{
    _icon = icon;
    _outlined = outlined;
    update();
}

void IconView::setRole(ColorRole role)
{
    _role = role;
    update();
}

void IconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Icons::paint(painter, rect(), _icon, _size,
                 isEnabled() ? ThemeRoles::color(_role) : ThemeRoles::color(ColorRole::muted), _outlined);
}
