#pragma once

#include <QWidget>

class ProviderRegistry;
class UpdatePrompter;

// The settings page.
class SettingsScreen final : public QWidget
{
    Q_OBJECT

public:
    SettingsScreen(ProviderRegistry &registry, UpdatePrompter &prompter, QWidget *parent = nullptr);

private:
    ProviderRegistry &_registry;
    UpdatePrompter &_prompter;
};
