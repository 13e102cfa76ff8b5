#pragma once

#include "ui/widgets/Icons.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QButtonGroup;

// The window's navigation: a rail down the left side of a wide window, or a
// bar along the bottom of a narrow one.
class NavigationBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavigationBar)

public:
    struct Destination
    {
        QString label;
        Icon icon; // drawn outlined when unselected, filled when selected
    };
    enum class Mode { rail, bottomBar };

    NavigationBar(Mode mode, const QList<Destination> &destinations, int selected, QWidget *parent = nullptr);

    Mode mode() const { return _mode; }
    int selected() const { return _selected; }
    QAbstractButton *button(int index) const;

signals:
    void destinationChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mode _mode;
    int _selected;
    QList<QAbstractButton *> _buttons;
};
