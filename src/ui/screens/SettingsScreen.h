#pragma once

#include "providers/NamesTransfer.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class AudioDevicesNotifier;
class DeviceMemory;
class FileChooser;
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

    // What "Clear All Custom Names", "Export Names…" and "Import Names…"
    // change, ask with, and the folder the dialogs open in.
    struct NamesFiles
    {
        DeviceMemory &memory;
        FileChooser &files;
        QString folder;
    };

    SettingsScreen(ThemeNotifier &theme, ThemePreferences &appearance, SettingsNotifier &settings,
                   AudioDevicesNotifier &devices, UpdateService &updates, LogService &log, NamesFiles names,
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
    QPushButton *exportButton() const { return _export; }
    QPushButton *importButton() const { return _import; }

    // The percentage shown for a scale: halves round away from zero.
    static QString percentText(double scale);
    static int sliderPosition(double scale);

private:
    QCoro::Task<> _manualUpdateCheck();
    void _confirmClearAll();
    void _exportNames();
    void _importNames();
    QCoro::Task<> _applyImport(NamesTransfer::Plan plan, NamesTransfer::Choices choices);
    void _showAppearance();
    void _showBehaviour();
    void _tellNotSaved(const QString &what, const QString &error);

    ThemeNotifier &_themeNotifier;
    SettingsNotifier &_settings;
    UpdateService &_updates;
    LogService &_log;
    NamesFiles _names;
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
    QPushButton *_export;
    QPushButton *_import;
};
