#pragma once

#include <QWidget>

// A small page in the theme's look: a card with a title, body text, a filled
// and an outlined button and a text field.
class ThemeSample final : public QWidget
{
    Q_OBJECT

public:
    explicit ThemeSample(const QString &title, QWidget *parent = nullptr);

    QWidget *card() const { return _card; }

private:
    QWidget *_card;
};
