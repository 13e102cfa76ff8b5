#include "ui/screens/SettingsScreen.h"

#include <QLabel>
#include <QVBoxLayout>

SettingsScreen::SettingsScreen(ProviderRegistry &registry, UpdatePrompter &prompter, QWidget *parent)
    : QWidget(parent), _registry(registry), _prompter(prompter)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Settings"));
    title->setProperty("keldText", QStringLiteral("titleLarge"));
    layout->addWidget(title);
    layout->addStretch();
}
