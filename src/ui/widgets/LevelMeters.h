#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class AudioDevicesNotifier;
class DeviceCard;
class LevelMeter;
class QWidget;

// The level meters a page's device cards show: each runs only while its
// card's toggle is on, the page is shown, and for a minute at most.
class LevelMeters final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LevelMeters)

public:
    // The card that shows a device now, if one does.
    using CardOf = std::function<DeviceCard *(const QString &deviceId)>;

    // Meters `devices`' inputs on the cards of `page`, and tells on its
    // message bar when one stops unasked.
    LevelMeters(AudioDevicesNotifier &devices, CardOf cardOf, QWidget &page);
    ~LevelMeters() override;

    static constexpr std::chrono::milliseconds TimeLimit{60000};
    // How long a meter may run by itself (a minute; tests shorten it).
    void setTimeLimit(std::chrono::milliseconds limit) { _timeLimit = limit; }
    // The inputs whose level is shown now.
    QStringList devices() const;

    // A card's toggle turned on or off.
    void request(const QString &deviceId, bool shown);
    // The cards were drawn again: a meter whose device went away stops, and
    // says so; the others stay with their cards.
    void followCards();
    // Every card is going: each meter stops, and says why.
    void drop(const QString &why);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _stop(QString deviceId); // a copy: callers may pass a key of _meters
    void _tell(const QString &text);

    struct Meter
    {
        std::unique_ptr<LevelMeter> meter;
        QString name; // what its card showed, for when the card is gone
    };

    AudioDevicesNotifier &_devices;
    CardOf _card;
    QWidget &_page;
    std::map<QString, Meter> _meters; // by device id
    std::chrono::milliseconds _timeLimit = TimeLimit;
};
