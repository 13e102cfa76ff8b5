#pragma once

#include "ui/widgets/Icons.h"
#include "ui/widgets/ThemeRoles.h"

#include <QAbstractButton>

// A round icon-only button: a glyph in a colour role, its tooltip as its
// accessible name.
class IconButton final : public QAbstractButton
{
    Q_OBJECT

public:
    IconButton(Icon icon, ColorRole role, const QString &tooltip, QWidget *parent = nullptr, int iconSize = 24);

    QSize sizeHint() const override { return QSize(_iconSize + 16, _iconSize + 16); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Icon _icon;
    ColorRole _role;
    int _iconSize;
    bool _hovered = false;
};
