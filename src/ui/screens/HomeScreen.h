#pragma once

#include "providers/DeviceListState.h"

#include <QWidget>

#include <vector>

class AudioDevicesNotifier;
class DeviceCard;
class IconButton;
class LogService;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The devices page: the device list holder's state, drawn again on each change.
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

private:
    void _draw(const DeviceListState &state);
    void _drawDevices(const QList<AudioDevice> &devices);
    void _dropCards();
    void _rename(const QString &deviceId, const QString &name);
    void _clear(const QString &deviceId);

    AudioDevicesNotifier &_devices;
    LogService &_log;
    Body _body = Body::loading;
    IconButton *_refresh = nullptr;
    QPushButton *_retry = nullptr;
    QStackedWidget *_stack;
    QLabel *_errorText;
    QWidget *_list;
    QVBoxLayout *_listLayout;
    QScrollArea *_scroll;
    std::vector<DeviceCard *> _cards; // in list order, outputs first
    QList<QWidget *> _headers;
};
