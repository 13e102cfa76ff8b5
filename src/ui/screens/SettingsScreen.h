#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class AudioDevicesNotifier;
class LogService;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class SettingsNotifier;
class SwitchRow;
class ThemeNotifier;
class ThemePreferences;
class UpdateService;

// The settings page: appearance, behaviour, updates and the names' data.
// It holds nothing of its own; every control shows a holder's state.
class SettingsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsScreen)

public:
    static constexpr int ScaleSteps = 30; // 0.5 to 2.0 in steps of 0.05

    SettingsScreen(ThemeNotifier &theme, ThemePreferences &appearance, SettingsNotifier &settings,
                   AudioDevicesNotifier &devices, UpdateService &updates, LogService &log, QWidget *parent = nullptr);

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
    QCoro::Task<> _manualUpdateCheck();
    void _confirmClearAll(AudioDevicesNotifier &devices);
    void _showAppearance();
    void _showBehaviour();
    void _tellNotSaved(const QString &what, const QString &error);

    ThemeNotifier &_themeNotifier;
    SettingsNotifier &_settings;
    UpdateService &_updates;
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
};
