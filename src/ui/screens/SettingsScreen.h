#pragma once

#include "services/UpdateService.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/ThemeRoles.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

class ProviderRegistry;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class SwitchRow;
class UpdatePrompter;

// The settings page: appearance, behaviour, updates and the names' data.
// It holds nothing of its own; every control shows a holder's state.
class SettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    static constexpr int ScaleSteps = 30; // 0.5 to 2.0 in steps of 0.05

    SettingsScreen(ProviderRegistry &registry, UpdatePrompter &prompter, QWidget *parent = nullptr);
    SettingsScreen(ProviderRegistry &registry, UpdatePrompter &prompter, UpdateService::Options updateOptions,
                   QWidget *parent = nullptr);

    QComboBox *themeBox() const { return _theme; }
    QPushButton *variantButton(int position) const;
    QSlider *scaleSlider() const { return _scale; }
    QLabel *scaleLabel() const { return _scaleLabel; }
    SwitchRow *dyslexiaRow() const { return _dyslexia; }
    SwitchRow *runAtStartupRow() const { return _runAtStartup; }
    SwitchRow *minimizeToTrayRow() const { return _minimizeToTray; }
    SwitchRow *autoUpdateRow() const { return _autoUpdate; }
    QPushButton *checkButton() const { return _check; }
    QPushButton *clearAllButton() const { return _clearAll; }

    // The percentage shown for a scale: halves round away from zero.
    static QString percentText(double scale);
    static int sliderPosition(double scale);

private:
    void _saveThemePrefs();
    QCoro::Task<> _manualUpdateCheck();
    void _confirmClearAll();
    void _showAppearance();
    void _showBehaviour();

    struct IconButton
    {
        QPushButton *button;
        Icon icon;
        ThemeRoles::Role role;
    };

    ProviderRegistry &_registry;
    UpdatePrompter &_prompter;
    UpdateService::Options _updateOptions;
    QComboBox *_theme;
    QButtonGroup *_variant;
    QSlider *_scale;
    QLabel *_scaleLabel;
    SwitchRow *_dyslexia;
    SwitchRow *_runAtStartup;
    SwitchRow *_minimizeToTray;
    SwitchRow *_autoUpdate;
    QPushButton *_check;
    QPushButton *_clearAll;
    std::vector<IconButton> _icons;
};
