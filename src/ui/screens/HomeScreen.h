#pragma once

#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceListState.h"
#include "providers/DeviceMemory.h"
#include "ui/widgets/LevelMeters.h"

#include <QHash>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <vector>

class AudioDevicesNotifier;
class DeviceCard;
class DeviceMemory;
class DeviceSection;
class PreferredOrder;
class PreferredOrderSection;
class QDateTime;
class IconButton;
class LogService;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SettingsNotifier;

// The devices page: the device list holder's state, drawn again on each
// change. Its cards' level meters are `LevelMeters`'. Ctrl+Down and Ctrl+Up
// move the focus from card to card, across the sections.
class HomeScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeScreen)

public:
    HomeScreen(AudioDevicesNotifier &devices, DeviceMemory &memory, SettingsNotifier &settings, LogService &log,
               QWidget *parent = nullptr);

    // Shows the preferred order (one section a kind) and offers "Add to
    // Preferred Order" on each card; without it, the page has neither.
    void setPreferredOrder(PreferredOrder &order);
    PreferredOrderSection *orderSection(AudioDeviceType type) const
    {
        return type == AudioDeviceType::output ? _orderOutputs : _orderInputs;
    }

    // What the body shows now.
    enum class Body { loading, error, empty, devices };
    Body body() const { return _body; }
    const std::vector<DeviceCard *> &cards() const { return _cards; }
    QStringList sectionTitles() const;
    QString errorText() const;
    // The line above the list that says why devices are missing or stand
    // in (noticeFor), or nothing.
    QString noticeText() const;
    // What the page says of `state`: the sound server out of reach, a kind
    // of device the system reports none of, or the placeholders standing in
    // for devices the system did not report; empty when all is as it seems.
    // A kind with no device is told only by a source that `reportsNone`.
    static QString noticeFor(const DeviceListState &state, DeviceSource::Capabilities source);
    // The inputs whose level is shown now.
    QStringList meteredDevices() const { return _meters.devices(); }
    // The sections of devices without a card: the named ones not connected
    // now (outputs, inputs), and the hidden ones; null when empty.
    DeviceSection *notConnectedSection(AudioDeviceType type) const
    {
        return type == AudioDeviceType::output ? _awayOutputs : _awayInputs;
    }
    // The devices the user hid, at the foot of their kind; null when none.
    DeviceSection *hiddenSection(AudioDeviceType type) const
    {
        return type == AudioDeviceType::output ? _hiddenOutputs : _hiddenInputs;
    }
    // "System: Desk Speakers · Last seen 3 days ago", as of `now`.
    static QString awayDetails(const AwayDevice &device, const QDateTime &now);
    // How long a meter may run by itself (a minute; tests shorten it).
    void setMeterTimeLimit(std::chrono::milliseconds limit) { _meters.setTimeLimit(limit); }

private:
    void _draw(const DeviceListState &state);
    QWidget *_makeBody(Body body);
    QWidget *_bodyPage(Body body); // made when first asked for
    void _drawDevices(const DeviceListState &state);
    // Ctrl+Down, Ctrl+Up: the name field of the card after (`step` 1) or
    // before (-1) the one that holds the focus, as the list reads.
    void _focusCard(int step);
    void _focusName(DeviceCard *card);
    void _confirmForget(const QString &deviceId);
    QCoro::Task<> _forget(QString deviceId, QString name);
    QCoro::Task<> _undoForget(DeviceMemory::Forgotten forgotten, QString name);
    QCoro::Task<> _setHidden(QString deviceId, bool hidden);
    void _dropCards();
    void _rename(const QString &deviceId, const QString &name);
    QCoro::Task<> _clear(QString deviceId);
    QCoro::Task<> _undoClear(QString deviceId, QString name);
    void _copySwitchCommand(const QString &deviceId);
    QCoro::Task<> _makeDefault(QString deviceId);
    QCoro::Task<> _playTestSound(QString deviceId);
    DeviceCard *_card(const QString &deviceId) const;
    void _tell(const QString &text, bool failure);
    void _drawOrder(AudioDeviceType type, const DeviceListState &state, QList<QWidget *> &reading);
    QCoro::Task<> _changeOrder(QCoro::Task<Result<>> change);

    QString _shownName(const QString &deviceId) const;

    AudioDevicesNotifier &_devices;
    DeviceMemory &_memory;
    SettingsNotifier &_settings;
    LogService &_log;
    Body _body = Body::loading;
    IconButton *_refresh = nullptr;
    QStackedWidget *_stack;
    std::array<QWidget *, 4> _bodies{}; // by Body, each made when first shown
    QLabel *_errorText = nullptr;
    QLabel *_notice = nullptr;
    QVBoxLayout *_listLayout = nullptr;
    std::vector<DeviceCard *> _cards; // in list order, outputs first
    QList<QWidget *> _headers;
    DeviceSection *_awayOutputs = nullptr;
    DeviceSection *_awayInputs = nullptr;
    DeviceSection *_hiddenOutputs = nullptr;
    DeviceSection *_hiddenInputs = nullptr;
    PreferredOrder *_order = nullptr;
    PreferredOrderSection *_orderOutputs = nullptr;
    PreferredOrderSection *_orderInputs = nullptr;
    QHash<QString, int> _playing; // test sounds under way, by device id
    LevelMeters _meters;          // last: its meters go before the cards they show on
};
