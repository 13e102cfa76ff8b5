#pragma once

#include "models/AudioDevice.h"
#include "platform/DeviceSource.h"
#include "ui/widgets/ElidedLabel.h"

#include <QFrame>

class IconButton;
class IconView;
class LevelBar;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// One device: its names, its id, and a field to rename it; and, where the
// system can, buttons to make it the default, play a test sound (outputs)
// and show its level (inputs), and to copy the command line that makes it
// the default (for a desktop's keyboard shortcut). The field's text belongs to the card, not to
// a device: a new device shown in the same card keeps what was typed unless
// its custom name changed.
class DeviceCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceCard)

public:
    // The name field is at least this wide beside its buttons; in a
    // narrower card the Rename button goes under it.
    static constexpr int NarrowestField = 200;

    explicit DeviceCard(const AudioDevice &device, DeviceSource::Capabilities actions = {}, QWidget *parent = nullptr);

    const AudioDevice &device() const { return _device; }
    void setDevice(const AudioDevice &device);
    // The page refused `name` for this device: the field shows the name the
    // card has again, unless something else was typed since.
    void refuseName(const QString &name);

    QLineEdit *nameField() const { return _controller; }
    QPushButton *renameButton() const { return _rename; }
    IconButton *clearButton() const { return _clear; }
    QPushButton *makeDefaultButton() const { return _makeDefault; }
    QPushButton *testSoundButton() const { return _testSound; }
    QPushButton *showLevelButton() const { return _showLevel; }
    QPushButton *copyCommandButton() const { return _copyCommand; }
    QPushButton *hideButton() const { return _hide; }
    QPushButton *addToOrderButton() const { return _addToOrder; }
    // "Add to Preferred Order": offered where the page keeps an order, and
    // left out for a device that is in it already.
    void setOrderOffered(bool offered);
    LevelBar *levelBar() const { return _level; }
    // For a twin (DeviceTwins): what tells it from the others, shown after
    // its name; empty for a device with no twin.
    void setTwinDetail(const QString &detail);
    // While its test sound plays: Play Test Sound reads "Playing…" and
    // waits, so a sound on another device doesn't look like nothing.
    void setPlaying(bool playing);
    bool isPlaying() const { return _playing; }
    // The level toggle and meter as the page says, without asking for a change.
    void setLevelShown(bool shown);
    void setLevel(double level);
    // The card's controls in reading order.
    QList<QWidget *> focusOrder() const;
    QLabel *displayNameLabel() const { return _displayName; }
    QLabel *systemNameLabel() const { return _systemName; }
    QLabel *defaultBadge() const { return _badge; }
    QLabel *idLabel() const { return _idLabel; }
    bool editAreaIsWide() const { return _wide; }

signals:
    void renameRequested(const QString &deviceId, const QString &name);
    void clearRequested(const QString &deviceId);
    void makeDefaultRequested(const QString &deviceId);
    void testSoundRequested(const QString &deviceId);
    void levelRequested(const QString &deviceId, bool shown);
    void copyCommandRequested(const QString &deviceId);
    void hideRequested(const QString &deviceId);
    void addToOrderRequested(const QString &deviceId);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _submitRename();
    void _clearName();
    void _redraw();
    void _arrange();

    AudioDevice _device;
    IconView *_typeIcon;
    ElidedLabel *_displayName;
    ElidedLabel *_systemName;
    QLabel *_badge;
    ElidedLabel *_idLabel;
    QLineEdit *_controller;
    QPushButton *_rename;
    IconButton *_clear;
    DeviceSource::Capabilities _actions;
    QPushButton *_makeDefault;
    QPushButton *_testSound;
    QPushButton *_copyCommand;
    QPushButton *_hide;
    QPushButton *_addToOrder;
    QPushButton *_showLevel;
    LevelBar *_level;
    QGridLayout *_editArea;
    QString _twinDetail;
    bool _playing = false;
    bool _focusOnTestSound = false; // when the sound started
    bool _wide = true;
    bool _arranged = false;
};
