#pragma once

#include <QWidget>

// The about page.
class AboutScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit AboutScreen(QWidget *parent = nullptr);
};
