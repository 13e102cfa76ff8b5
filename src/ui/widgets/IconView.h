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
    IconView(Icon icon, int size, ColorRole role, bool outlined = false, QWidget *parent = nullptr);

    void setIcon(Icon icon, bool outlined);
    void setRole(ColorRole role);
    Icon icon() const { return _icon; }
    ColorRole role() const { return _role; }
    QSize sizeHint() const override { return QSize(_size, _size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Icon _icon;
    int _size;
    ColorRole _role;
    bool _outlined;
};
