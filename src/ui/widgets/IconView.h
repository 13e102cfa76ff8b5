#pragma once

#include "ui/widgets/Icons.h"
#include "ui/widgets/ThemeRoles.h"

#include <QWidget>

// One glyph of the icon font, at a fixed size (icons don't scale with the
// text), drawn in a colour role of the current theme.
class IconView final : public QWidget
{
    Q_OBJECT

public:
    IconView(Icon icon, int size, ThemeRoles::Role role, bool outlined = false, QWidget *parent = nullptr);

    void setIcon(Icon icon, bool outlined);
    void setRole(ThemeRoles::Role role);
    Icon icon() const { return _icon; }
    ThemeRoles::Role role() const { return _role; }
    QSize sizeHint() const override { return QSize(_size, _size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    int _size;
    ThemeRoles::Role _role;
    bool _outlined;
};
