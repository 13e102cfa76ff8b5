#pragma once

#include "core/AudioDeviceType.h"

#include <QList>
#include <QString>

#include <optional>

// One audio device as the whole program speaks of it. Immutable: changes
// make a new record.
class AudioDevice final
{
public:
    // What the system says of a device beside its name, for telling two
    // that show the same name apart (DeviceTwins); each part empty when the
    // system gives none. Most readable first.
    struct SystemDetails
    {
        QString port; // the port in use: "Headphones", "Line Out"
        QString card; // the bus and the card: "USB, card 2"
        QString node; // the sound server's node name
        bool operator==(const SystemDetails &) const = default;
    };

    // The longest custom name a card accepts, in characters (UTF-16 code units).
    static constexpr int MaxNameLength = 256;
    // Why `text` can't be a name the store keeps (or an id, or a system
    // name), as words that follow "the name", or nothing when it can. It must
    // be valid Unicode (no half of a surrogate pair alone, which the store
    // can't write) and one line: no control character (C0, tab and newline
    // among them, DEL, C1) and no line or paragraph separator.
    static std::optional<QString> textFault(QStringView text);

    AudioDevice(QString id, QString systemName, std::optional<QString> customName, AudioDeviceType type, bool isDefault,
                QString detectionMethod);

    // The id of a device from the system report: "macos-out-" or "macos-in-"
    // and the magnitude of the name's hash. Custom names are stored under
    // these ids, so the scheme (and the hash) must never change: a change
    // would orphan every name users have given.
    static QString idFor(AudioDeviceType type, const QString &systemName);
    // The id of a device from the Linux sound server: "linux-out-" or
    // "linux-in-" and the magnitude of the same hash, taken over the server's
    // node name (alsa_output.usb-...), not the description. Node names
    // survive reboots, tell two identical devices apart, and stay put when
    // the user renames the device in the system, so no custom name is orphaned.
    static QString linuxIdFor(AudioDeviceType type, const QString &nodeName);
    // The kind an id of these two schemes was made with; an output for any
    // other id. Only for a device known by its id alone.
    static AudioDeviceType typeOfId(QStringView id);
    // The two placeholders shown when the system reports no device: an
    // output and an input, "stub-output-default" and "stub-input-default".
    static QList<AudioDevice> placeholders();
    static constexpr QLatin1StringView PlaceholderMethod{"stub"};
    // True for the id of one of placeholders(). A name an earlier build let
    // a placeholder take stays stored under it, but belongs to no device.
    static bool isPlaceholderId(QStringView id);
    // FNV-1a, 64 bits, over the UTF-8 bytes of `text`.
    static quint64 nameHash(const QString &text);
    // The absolute value of `hash` read as a signed 64-bit integer, in decimal.
    static QString hashMagnitude(quint64 hash);

    const QString &id() const { return _id; }
    const QString &systemName() const { return _systemName; }
    const std::optional<QString> &customName() const { return _customName; }
    AudioDeviceType type() const { return _type; }
    bool isDefault() const { return _isDefault; }
    const QString &detectionMethod() const { return _detectionMethod; }
    // One of placeholders(): it stands in for a device the system did not report.
    bool isPlaceholder() const { return _detectionMethod == PlaceholderMethod; }
    const SystemDetails &systemDetails() const { return _details; }
    AudioDevice withSystemDetails(SystemDetails details) const;

    // True when a custom name of at least one character is set (not trimmed).
    bool isRenamed() const { return _customName && !_customName->isEmpty(); }
    // The custom name when renamed, the system name otherwise.
    QString displayName() const { return isRenamed() ? *_customName : _systemName; }

    AudioDevice copyWith(const QString &customName) const;
    AudioDevice clearCustomName() const;

private:
    QString _id;
    QString _systemName;
    std::optional<QString> _customName;
    AudioDeviceType _type;
    bool _isDefault;
    QString _detectionMethod;
    SystemDetails _details;
};
