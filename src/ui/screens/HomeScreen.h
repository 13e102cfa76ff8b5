#pragma once

#include "providers/DeviceListState.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

class AudioDevicesNotifier;
class DeviceCard;
class IconButton;
class LevelMeter;
class LogService;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The devices page: the device list holder's state, drawn again on each
// change. It owns the level meters its cards show: they run only while
// their toggle is on, the page is shown, and for a minute at most.
class HomeScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeScreen)

public:
    HomeScreen(AudioDevicesNotifier &devices, LogService &log, QWidget *parent = nullptr);

    // What the body shows now.
    enum class Body { loading, error, empty, devices };
    Body body() const { return _body; }
    const std::vector<DeviceCard *> &cards() const { return _cards; }
    QStringList sectionTitles() const;
    QString errorText() const;
    // The inputs whose level is shown now.
    QStringList meteredDevices() const;

    static constexpr std::chrono::milliseconds MeterTimeLimit{60000};
    // How long a meter may run by itself (a minute; tests shorten it).
    void setMeterTimeLimit(std::chrono::milliseconds limit) { _meterTimeLimit = limit; }

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void _draw(const DeviceListState &state);
    QWidget *_makeBody(Body body);
    QWidget *_bodyPage(Body body); // made when first asked for
    void _drawDevices(const QList<AudioDevice> &devices);
    void _dropCards();
    void _rename(const QString &deviceId, const QString &name);
    void _clear(const QString &deviceId);
    QCoro::Task<> _makeDefault(QString deviceId);
    QCoro::Task<> _playTestSound(QString deviceId);
    void _showLevel(const QString &deviceId, bool shown);
    void _stopMeter(QString deviceId); // a copy: callers may pass a key of _meters
    // Every running meter says it stopped, and why.
    void _meterGone(const QString &why);
    DeviceCard *_card(const QString &deviceId) const;
    void _tell(const QString &text, bool failure);

    QString _shownName(const QString &deviceId) const;

    struct Meter
    {
        std::unique_ptr<LevelMeter> meter;
        QString name; // what its card showed, for when the card is gone
    };

    AudioDevicesNotifier &_devices;
    LogService &_log;
    Body _body = Body::loading;
    IconButton *_refresh = nullptr;
    QStackedWidget *_stack;
    std::array<QWidget *, 4> _bodies{}; // by Body, each made when first shown
    QLabel *_errorText = nullptr;
    QVBoxLayout *_listLayout = nullptr;
    std::vector<DeviceCard *> _cards; // in list order, outputs first
    QList<QWidget *> _headers;
    std::map<QString, Meter> _meters; // by device id
    std::chrono::milliseconds _meterTimeLimit = MeterTimeLimit;
};
