#pragma once

#include <QWidget>

// A horizontal bar of a level from 0 to 1, like a VU meter: the accent
// colour up to the level, the border colour behind. Screen readers hear a
// level bar with its current value.
class LevelBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LevelBar)
    Q_PROPERTY(double level READ level WRITE setLevel)

public:
    explicit LevelBar(QWidget *parent = nullptr);

    double level() const { return _level; }
    void setLevel(double level);

    QSize sizeHint() const override { return {160, 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double _level = 0;
};
