#pragma once

#include "core/AudioDeviceType.h"
#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

class AudioDevicesNotifier;
class DeviceMemory;
class PreferredOrder;

// The command line's sub-commands (`sonalyn list`, `sonalyn default NAME`…):
// what each asks, parsed, and the same work done against the device list
// whether the running copy does it or the command itself.
namespace Commands {

// The exit status of a command that ended with an error of `kind`, as the
// manual page documents them; 0 is done.
int exitStatus(Error::Kind kind);

// What a command prints and how it ends.
struct Outcome
{
    int status = 0;
    QString out;
    QString err;
    // The running copy did not take the command (it is quitting): the
    // command does the work itself. An older command reads the rest.
    bool declined = false;

    // An error's text on standard error, its kind in the status.
    static Outcome of(const Error &error);

    QByteArray toLine() const;
    static std::optional<Outcome> fromLine(const QByteArray &line);
};

// The running copy's answer to a command that comes once it is quitting.
Outcome declined();

struct Request
{
    enum class Kind { list, makeDefault, next, rename, clearName, testSound, prefer };
    Kind kind = Kind::list;
    std::optional<AudioDeviceType> type; // list, rename: one kind only; default, next: which kind
    bool json = false;
    bool all = false; // list: the hidden devices too
    bool quiet = false;
    QString name;
    QString newName;
    QStringList names;  // prefer: the order to set, most preferred first
    bool clear = false; // prefer: empty the order

    // Whether it changes which device is the default (and so is announced).
    bool switchesDefault() const { return kind == Kind::makeDefault || kind == Kind::next; }
};

// The sub-command names, for dispatch.
const QStringList &names();
bool isCommand(const QString &name);
// A line for each command, its name and what it does, for the program's own --help.
QString overview();

// `arguments`: the sub-command and what follows it. A known option is one
// wherever it stands; everything else, a leading dash or a bare "-"
// included, is taken literally as a name (after "--", options too). A help
// request or a usage error comes back as what to print.
std::variant<Request, Outcome> parse(const QStringList &arguments, const QString &programName);

// What `list --json` printed, as aligned columns under a header, for a
// terminal: a device's name is told once, its system name only when it was
// renamed. A text that is no such list comes back as it was.
QString listTable(const QString &json);

// What a command is done against. `announce` shows a desktop notification.
struct Context
{
    AudioDevicesNotifier &devices;
    DeviceMemory &memory; // renames and clears
    std::function<void(const QString &text, const QString &tag)> announce;
    // Whether the devices must be listed anew first (the command's own
    // process); the running copy's list follows the system already.
    bool listFirst = false;
    PreferredOrder *order = nullptr; // `prefer`; without it the command fails
};
QCoro::Task<Outcome> run(Request request, Context context);

// The line a command sends the running copy, and how that copy reads it.
QByteArray requestLine(const QStringList &arguments);
std::optional<QStringList> argumentsOf(const QByteArray &line);

} // namespace Commands
