#pragma once

#include <QWidget>

class ProviderRegistry;

// The debug log page.
class LogScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit LogScreen(ProviderRegistry &registry, QWidget *parent = nullptr);

private:
    ProviderRegistry &_registry;
};
