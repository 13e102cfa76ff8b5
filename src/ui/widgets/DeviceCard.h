#pragma once

#include "models/AudioDevice.h"

#include <QFrame>

class IconButton;
class IconView;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// One device: its names, its id, and a field to rename it. The field's text
// belongs to the card, not to a device: a new device shown in the same card
// keeps what was typed unless its custom name changed.
class DeviceCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceCard)

public:
    // Below this width the Rename button goes under the name field.
    static constexpr int WideEditArea = 360;

    explicit DeviceCard(const AudioDevice &device, QWidget *parent = nullptr);

    const AudioDevice &device() const { return _device; }
    void setDevice(const AudioDevice &device);

    QLineEdit *nameField() const { return _controller; }
    QPushButton *renameButton() const { return _rename; }
    IconButton *clearButton() const { return _clear; }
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

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _submitRename();
    void _clearName();
    void _redraw();
    void _arrange();

    AudioDevice _device;
    IconView *_typeIcon;
    QLabel *_displayName;
    QLabel *_systemName;
    QLabel *_badge;
    QLabel *_idLabel;
    QLineEdit *_controller;
    QPushButton *_rename;
    IconButton *_clear;
    QGridLayout *_editArea;
    bool _wide = true;
    bool _arranged = false;
};
