#pragma once

#include <QAbstractButton>

// An on/off switch: a rounded track with a round thumb, the thumb at the
// start when off and at the end when on, in colours that stand out 3:1 from
// what they touch in every theme. Screen readers hear a toggle button.
class Switch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Switch)

public:
    explicit Switch(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {40, 22}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};
