#include "ui/widgets/LevelMeters.h"

#include "platform/LevelMeter.h"
#include "providers/AudioDevicesNotifier.h"
#include "ui/widgets/DeviceCard.h"
#include "ui/widgets/MessageBar.h"

#include <QEvent>
#include <QTimer>

#include <utility>

LevelMeters::LevelMeters(AudioDevicesNotifier &devices, CardOf cardOf, QWidget &page)
    : _devices(devices)
    , _card(std::move(cardOf))
    , _page(page)
{
    _page.installEventFilter(this);
}

LevelMeters::~LevelMeters() = default;

QStringList LevelMeters::devices() const
{
    QStringList ids;
    for (const auto &[id, meter] : _meters)
        ids << id;
    return ids;
}

void LevelMeters::request(const QString &deviceId, bool shown)
{
    if (!shown) {
        _stop(deviceId);
        return;
    }
    DeviceCard *card = _card(deviceId);
    if (!card || _meters.count(deviceId))
        return;
    Result<std::unique_ptr<LevelMeter>> started = _devices.startLevelMeter(deviceId);
    if (!started) {
        _tell(tr("Could not show the level of %1: %2").arg(card->device().displayName(), started.error()));
        return;
    }
    LevelMeter *meter = started.value().get();
    // By id: the list may give the device another card while it is read.
    connect(meter, &LevelMeter::levelChanged, this, [this, deviceId](double level) {
        if (DeviceCard *showing = _card(deviceId))
            showing->setLevel(level);
    });
    connect(meter, &LevelMeter::failed, this, [this, deviceId](const QString &why) {
        const DeviceCard *showing = _card(deviceId);
        const QString name = showing ? showing->device().displayName() : deviceId;
        _stop(deviceId);
        _tell(tr("The level of %1 stopped: %2").arg(name, why));
    });
    // Never on for long by itself: desktops show that the microphone is in use.
    QTimer::singleShot(_timeLimit, meter, [this, deviceId] { _stop(deviceId); });
    _meters.emplace(deviceId, Meter{std::move(started).value(), card->device().displayName()});
    card->setLevelShown(true);
}

void LevelMeters::followCards()
{
    QStringList gone;
    for (const auto &[id, meter] : _meters)
        if (!_card(id))
            gone << id;
    for (const QString &id : gone) {
        _tell(tr("The level of %1 stopped: the device went away").arg(_meters.at(id).name));
        _stop(id);
    }
    for (const auto &[id, meter] : _meters)
        _card(id)->setLevelShown(true);
}

void LevelMeters::drop(const QString &why)
{
    for (const auto &[id, meter] : _meters)
        _tell(tr("The level of %1 stopped: %2").arg(meter.name, why));
    _meters.clear();
}

void LevelMeters::_stop(QString deviceId)
{
    // Often from the meter's own signal or its time limit: it goes (with its
    // capture stream and its limit) at the next turn, and is silent till then.
    if (const auto it = _meters.find(deviceId); it != _meters.end()) {
        LevelMeter *meter = it->second.meter.release();
        meter->disconnect();
        meter->deleteLater();
        _meters.erase(it);
    }
    if (DeviceCard *card = _card(deviceId))
        card->setLevelShown(false);
}

void LevelMeters::_tell(const QString &text)
{
    MessageBar::showFailure(&_page, text);
}

bool LevelMeters::eventFilter(QObject *watched, QEvent *event)
{
    // The page hidden (left, the window to the tray, or minimised): no input is read.
    if (watched == &_page && event->type() == QEvent::Hide)
        while (!_meters.empty())
            _stop(_meters.begin()->first);
    return QObject::eventFilter(watched, event);
}
