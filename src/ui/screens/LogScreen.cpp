#include "ui/screens/LogScreen.h"

#include <QLabel>
#include <QVBoxLayout>

LogScreen::LogScreen(ProviderRegistry &registry, QWidget *parent) : QWidget(parent), _registry(registry)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Debug Log"));
    title->setProperty("keldText", QStringLiteral("titleLarge"));
    layout->addWidget(title);
    layout->addStretch();
}
