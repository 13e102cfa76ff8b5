#pragma once

#include "core/Result.h"
#include "core/storage/StorageService.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The user's names and what is remembered of each device, written to a file
// and read back ("sonalyn-names", docs/names-file.md). An import is read and
// checked whole and shown as a plan; `DeviceMemory::importNames` writes it.
// Nothing here touches the store.
namespace NamesTransfer {

inline constexpr qint64 MaxFileSize = 1024 * 1024;
inline constexpr int FormatVersion = 1;
inline constexpr qsizetype MaxIdBytes = 255; // the store's key limit

// One device of a file.
struct Device
{
    QString id;
    std::optional<QString> customName;
    std::optional<DeviceFacts> facts;

    bool operator==(const Device &) const = default;
};

// The preferred order of each kind, by device id ("preferredOrder": a field
// an earlier reader ignores).
struct Order
{
    QStringList outputs;
    QStringList inputs;

    bool isEmpty() const { return outputs.isEmpty() && inputs.isEmpty(); }
    bool operator==(const Order &) const = default;
};

struct File
{
    QList<Device> devices;
    Order order = {};
};

// A device whose name in the file differs from its name here.
struct Conflict
{
    QString id;
    QString systemName; // the best known: the store's, else the file's; may be empty
    QString current;
    QString theirs;
};

// A name the file gives a device that has none here.
struct Addition
{
    QString id;
    QString systemName; // the best known, as for a conflict; may be empty
    QString name;
};

// What an import would do, against the store as it was when planned.
struct Plan
{
    File file;
    int added = 0;             // names the store lacks
    QList<Addition> additions; // those names, in the file's order
    int same = 0;              // names the store has already (or devices the file names none for)
    QList<Conflict> conflicts;

    QString summary() const;
};

enum class Choice { keepCurrent, takeFile };
// By device id; a conflict without a choice keeps the current name.
using Choices = QHash<QString, Choice>;

struct Outcome
{
    int names = 0;  // custom names written
    int facts = 0;  // devices whose facts were written
    int orders = 0; // kinds whose preferred order was written
};

// Every device with a custom name or facts, by id, and the preferred order,
// indented UTF-8 JSON; the placeholders left out.
QByteArray exportNames(const CustomNamesMap &names, const DeviceFactsMap &facts, const QDateTime &now,
                       const Order &order = {});

// The whole file checked; a refusal says why in plain words.
Result<File> parseImport(const QByteArray &bytes);

Plan plan(const CustomNamesMap &names, const DeviceFactsMap &facts, File file);

// Atomically (QSaveFile).
Result<> writeFile(const QString &path, const QByteArray &bytes);
// Refuses a file over MaxFileSize before reading it.
Result<QByteArray> readFile(const QString &path);

} // namespace NamesTransfer
