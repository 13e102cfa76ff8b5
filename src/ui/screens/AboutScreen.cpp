#include "ui/screens/AboutScreen.h"

#include <QLabel>
#include <QVBoxLayout>

AboutScreen::AboutScreen(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("About"));
    title->setProperty("keldText", QStringLiteral("titleLarge"));
    layout->addWidget(title);
    layout->addStretch();
}
