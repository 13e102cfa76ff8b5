#pragma once

#include <QWidget>

class QSlider;
class Switch;

// A small page in the theme's look: a card with a title, body text, a filled
// and an outlined button, a text field, a switch off and one on, and a slider.
class ThemeSample final : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeSample(const QString &title, QWidget *parent = nullptr);

    QWidget *card() const { return _card; }
    Switch *switchOff() const { return _off; }
    Switch *switchOn() const { return _on; }
    QSlider *slider() const { return _slider; }

private:
    QWidget *_card;
    Switch *_off;
    Switch *_on;
    QSlider *_slider;
};
