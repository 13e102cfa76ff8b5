#pragma once

#include "core/Result.h"
#include "core/storage/StorageService.h"
#include "models/AudioDevice.h"
#include "providers/NamesTransfer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class LogService;

// What Sonalyn knows of devices that the system doesn't: the custom names
// (box "deviceNames") and what is remembered of each device (box
// "deviceFacts"). The one writer of both: each change is stored first and
// told after (`changed`, `replaced`), so a list shows only what the store
// has accepted.
class DeviceMemory final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceMemory)

public:
    DeviceMemory(StorageService &storage, LogService &log, QObject *parent = nullptr);

    Result<KnownDevices> known() const;
    // Completes once every clear issued so far has emptied the store, so a
    // read after it can't see a name that is being removed.
    QCoro::Task<> settled();

    // Stores the trimmed name; a blank name does nothing, and one that is not
    // one line of text (AudioDevice::textFault) is refused, as is one another
    // device of the same kind goes by (Error::Kind::nameInUse, naming it).
    QCoro::Task<Result<>> renameDevice(QString deviceId, QString newName);
    QCoro::Task<Result<>> clearName(QString deviceId);
    // Removes every stored name and what was remembered of the devices;
    // neither is waited for, and a failure is logged.
    void clearAllNames();
    // Hides a device from the lists (the page's, the tray's, `sonalyn list`),
    // or shows it again.
    QCoro::Task<Result<>> setHidden(QString deviceId, bool hidden);
    // What forgetting a device removed, to put back.
    struct Forgotten
    {
        QString deviceId;
        std::optional<QString> customName;
        std::optional<DeviceFacts> facts;
    };
    // Removes a device's custom name and all that was remembered of it.
    QCoro::Task<Result<Forgotten>> forget(QString deviceId);
    QCoro::Task<Result<>> restore(Forgotten forgotten);

    // Keeps the facts up with a new listing: who went away, and what a named
    // or hidden device is called. Written behind, a failure logged.
    void noteListing(const QList<AudioDevice> &devices);
    // Remembers a device of the last listing from now on, as a named one is
    // (a device put in the preferred order); written behind, a failure logged.
    void remember(const QString &deviceId);
    // Marks every named device connected now as last seen now: at exit.
    void rememberPresent();

    // The names file (docs/names-file.md): what is stored, as the file has
    // it; and an import planned against the store.
    Result<QByteArray> exportNames() const;
    Result<NamesTransfer::Plan> planImport(NamesTransfer::File file) const;
    // Facts first (only for devices the store knows nothing of), then names
    // (new ones, and conflicts chosen so). On a failure what was written is
    // written back, and the error says so.
    QCoro::Task<Result<NamesTransfer::Outcome>> importNames(NamesTransfer::Plan plan, NamesTransfer::Choices choices);

signals:
    // A device's name or facts changed; stored already.
    void changed();
    // Every name at once (cleared, imported): the devices are read anew.
    void replaced();

private:
    void _storeFacts(const QString &deviceId, const DeviceFacts &facts);
    std::optional<Error> _nameInUse(const QString &deviceId, const QString &name) const;
    // Waits for both clears (started already), and logs how they went.
    QCoro::Task<> _logCleared(QCoro::Task<Result<>> names, QCoro::Task<Result<>> facts);

    StorageService &_storage;
    LogService &_log;
    QList<AudioDevice> _present; // the last listing
    bool _haveListed = false;
};
