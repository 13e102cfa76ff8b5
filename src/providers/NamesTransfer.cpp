/*
 * Converts between the stored device names and a JSON names file, and reads and writes such a file
 * on disk. An export goes from exportNames, which builds the bytes, to writeFile. An import goes
 * from readFile to parseImport, which turns the bytes into a File or refuses them with an error
 * for the user, and then to plan, which compares that File with the store's names for a preview.
 * The functions share no state and change no store: DeviceMemory passes the stored maps in and
 * makes the writes itself. Whatever exportNames writes has to stay readable by parseDevice and
 * parseImport, so change both sides together.
 */
#include "providers/NamesTransfer.h"

#include "models/AudioDevice.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace NamesTransfer {

namespace {

// Written as the "format" field and compared exactly on import, so another value here would make
// files already exported be refused as not ours.
const QString FormatName = QStringLiteral("sonalyn-names");

// A refusal is read in the message bar, in the user's language.
struct Text
{
    // Gives these free functions a tr() under the context "NamesTransfer". The QT_TRANSLATE_NOOP
    // marks below name the same context, or badField would not find their translations.
    Q_DECLARE_TR_FUNCTIONS(NamesTransfer)
};

QString notOurs()
{
    return Text::tr("This file is not a Sonalyn names file.");
}

// UTC with milliseconds, the form parseDevice reads back without loss: 1500 becomes
// "1970-01-01T00:00:01.500Z".
QString isoDate(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toUTC().toString(Qt::ISODateWithMs);
}

Error damaged(const QString &why)
{
    return Error{Text::tr("This file is damaged: %1.").arg(why)};
}

// The index counts from 0 and the message from 1. `what` comes in untranslated, only marked for
// translation by the caller, and is translated here.
Error badField(qsizetype index, const char *field, const char *what)
{
    return damaged(Text::tr("device %1 has a \u201c%2\u201d that is not %3")
                       .arg(index + 1)
                       .arg(QLatin1String(field), Text::tr(what)));
}

// Checks one record and stops at its first fault. It sees a single record, so an id listed twice
// is left for parseImport to find.
Result<Device> parseDevice(const QJsonValue &value, qsizetype index)
{
    if (!value.isObject())
        return damaged(Text::tr("device %1 is not a record").arg(index + 1));
    const QJsonObject o = value.toObject();
    Device device;
    const QJsonValue id = o.value(QLatin1String("id"));
    if (!id.isString())
        return badField(index, "id", QT_TRANSLATE_NOOP("NamesTransfer", "text"));
    device.id = id.toString();
    if (device.id.isEmpty())
        return damaged(Text::tr("device %1 has an empty id").arg(index + 1));
    // The limit counts UTF-8 bytes, not characters: an "é" takes two.
    if (device.id.toUtf8().size() > MaxIdBytes)
        return damaged(Text::tr("device %1 has an id longer than %2 bytes").arg(index + 1).arg(MaxIdBytes));
    // The number is made a string so that both texts go into one arg call, which fills the places
    // in a single pass and doesn't search the inserted text for more.
    if (const std::optional<QString> fault = AudioDevice::textFault(device.id))
        return damaged(Text::tr("device %1 has an id that %2").arg(QString::number(index + 1), *fault));

    const QJsonValue name = o.value(QLatin1String("customName"));
    // Null and a missing field both mean that the device has no custom name; a value of another
    // type is refused below.
    if (name.isString()) {
        const QString text = name.toString();
        if (text.size() > AudioDevice::MaxNameLength)
            return Error{Text::tr("The name for %1 is longer than %2 characters.")
                             .arg(device.id)
                             .arg(AudioDevice::MaxNameLength)};
        // Checked here, not by the write: a name the store refuses would
        // fail the import after the preview, halfway through.
        if (const std::optional<QString> fault = AudioDevice::textFault(text))
            return Error{Text::tr("The name for %1 %2.").arg(device.id, *fault)};
        if (text.trimmed().isEmpty())
            return damaged(Text::tr("the name for %1 is blank").arg(device.id));
        // Kept as the file has it: the trim above serves only the test for a blank name.
        device.customName = text;
    } else if (!name.isNull() && !name.isUndefined()) {
        return badField(index, "customName", QT_TRANSLATE_NOOP("NamesTransfer", "text or null"));
    }

    // The facts come together or not at all.
    const QJsonValue systemName = o.value(QLatin1String("systemName"));
    // The system name decides whether the record has facts. Without it, type, lastSeen and hidden
    // are not looked at, and the record must at least hold a name to be of use.
    if (systemName.isUndefined() || systemName.isNull()) {
        if (!device.customName)
            return damaged(Text::tr("device %1 has neither a name nor a system name").arg(index + 1));
        return device;
    }
    if (!systemName.isString())
        return badField(index, "systemName", QT_TRANSLATE_NOOP("NamesTransfer", "text"));
    DeviceFacts facts;
    facts.systemName = systemName.toString();
    if (const std::optional<QString> fault = AudioDevice::textFault(facts.systemName))
        return damaged(Text::tr("device %1 has a system name that %2").arg(QString::number(index + 1), *fault));
    // A type that is missing or not text arrives here as an empty string.
    const std::optional<AudioDeviceType> type = deviceTypeFromText(o.value(QLatin1String("type")).toString());
    if (!type)
        return badField(index, "type", QT_TRANSLATE_NOOP("NamesTransfer", "\u201coutput\u201d or \u201cinput\u201d"));
    facts.type = *type;
    const QJsonValue lastSeen = o.value(QLatin1String("lastSeen"));
    if (lastSeen.isString()) {
        const QDateTime when = QDateTime::fromString(lastSeen.toString(), Qt::ISODateWithMs);
        // Zero stands for "not known" in the facts, so a date at or before the epoch can't be
        // taken: "1970-01-01T00:00:00.000Z" gives 0 and is refused. Not known is written as null.
        if (!when.isValid() || when.toMSecsSinceEpoch() <= 0)
            return badField(index, "lastSeen", QT_TRANSLATE_NOOP("NamesTransfer", "a date"));
        facts.lastSeen = when.toMSecsSinceEpoch();
    } else if (!lastSeen.isNull() && !lastSeen.isUndefined()) {
        return badField(index, "lastSeen", QT_TRANSLATE_NOOP("NamesTransfer", "a date or null"));
    }
    // May be missing, which leaves the default, but unlike lastSeen it may not be null.
    const QJsonValue hidden = o.value(QLatin1String("hidden"));
    if (hidden.isBool())
        facts.hidden = hidden.toBool();
    else if (!hidden.isUndefined())
        return badField(index, "hidden", QT_TRANSLATE_NOOP("NamesTransfer", "true or false"));
    device.facts = facts;
    return device;
}

// The first field named twice in one record of `json`, which the JSON reader
// has accepted. The reader keeps one of the two silently: such a file says
// two things, and is refused rather than read as either. Names are compared
// unescaped ("id" and "\u0069d" are one field).
std::optional<QString> repeatedField(const QByteArray &json)
{
    // One record or list that is still open at the current byte. Each has its own names, so a
    // nested record may repeat a field of the one around it.
    struct Open
    {
        bool isRecord;
        bool atName; // the next text is a field's name
        QSet<QString> names;
    };
    std::vector<Open> open;
    const qsizetype size = json.size();
    // The bytes from..to as text, kept within the file even if it were not JSON.
    const auto text = [&json, size](qsizetype from, qsizetype to) {
        to = std::min(to, size);
        return to > from ? QString::fromUtf8(json.constData() + from, to - from) : QString();
    };
    // Follows only brackets, commas and texts. In {"a":1,"a":2} the brace makes the next text a
    // name, "a" is noted, the comma makes the next text a name again, and the second "a" is
    // returned.
    for (qsizetype i = 0; i < size; ++i) {
        const char c = json[i];
        if (c == '{' || c == '[') {
            open.push_back({c == '{', c == '{', {}});
        } else if ((c == '}' || c == ']') && !open.empty()) {
            open.pop_back();
        } else if (c == ',' && !open.empty()) {
            // In a list this stays false, so texts in a list are never taken for field names.
            open.back().atName = open.back().isRecord;
        } else if (c == '"') {
            QString unescaped;
            qsizetype from = i + 1;
            // Runs through the whole text, so brackets and commas inside it don't count as
            // structure. It ends with i on the closing quote, which the outer loop then steps
            // over.
            for (++i; i < size && json[i] != '"'; ++i) {
                if (json[i] != '\\' || i + 1 == size)
                    continue;
                // The plain bytes before the backslash are added first; `from` is then set past
                // the escape, so its raw spelling is left out.
                unescaped += text(from, i);
                const char escaped = json[++i];
                if (escaped == 'u') {
                    // Here i is on the "u" and moves to the last of the four digits. A character
                    // beyond 16 bits comes as two such escapes, whose halves join in the QString.
                    unescaped += QChar(json.mid(i + 1, 4).toUShort(nullptr, 16));
                    i += 4;
                } else { // \b \f \n \r \t by their letters; \" \\ \/ are the character itself
                    // The two texts run in parallel: "n" is at index 2, where the second has the
                    // line feed. A quote is not found, gives -1 and stands for itself.
                    const qsizetype named = QByteArrayLiteral("bfnrt").indexOf(escaped);
                    unescaped += QLatin1Char(named < 0 ? escaped : "\b\f\n\r\t"[named]);
                }
                from = i + 1;
            }
            unescaped += text(from, i);
            // A text that is a value comes after atName was cleared, and is passed over until the
            // next comma.
            if (!open.empty() && open.back().atName) {
                open.back().atName = false;
                if (open.back().names.contains(unescaped))
                    return unescaped;
                open.back().names.insert(unescaped);
            }
        }
    }
    return std::nullopt;
}

} // namespace

QString Plan::summary() const
{
    return Text::tr("%1 new, %2 the same, %3 different").arg(added).arg(same).arg(conflicts.size());
}

QByteArray exportNames(const CustomNamesMap &names, const DeviceFactsMap &facts, const QDateTime &now,
                       const Order &order)
{
    std::map<QString, Device> devices; // sorted by id, so two exports of one store compare equal
    // A name an earlier build let a placeholder take stays in the store but
    // names no device: another machine has no use for it.
    for (const auto &[id, name] : names.asKeyValueRange())
        if (!AudioDevice::isPlaceholderId(id))
            devices[id].customName = name;
    // Joins the entry made for the name, if there is one. A device with facts alone gets its own
    // entry, written with a null customName.
    for (const auto &[id, f] : facts.asKeyValueRange())
        if (!AudioDevice::isPlaceholderId(id))
            devices[id].facts = f;
    QJsonArray list;
    for (const auto &[id, device] : devices) {
        QJsonObject o;
        o.insert(QLatin1String("id"), id);
        o.insert(QLatin1String("customName"), device.customName ? QJsonValue(*device.customName) : QJsonValue());
        // Written together or left out together, as parseDevice expects them.
        if (device.facts) {
            const DeviceFacts &f = *device.facts;
            o.insert(QLatin1String("systemName"), f.systemName);
            o.insert(QLatin1String("type"), toText(f.type));
            // An unknown time (0) becomes null, since parseDevice would refuse the epoch as a
            // date.
            o.insert(QLatin1String("lastSeen"), f.lastSeen > 0 ? QJsonValue(isoDate(f.lastSeen)) : QJsonValue());
            o.insert(QLatin1String("hidden"), f.hidden);
        }
        list.append(o);
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), FormatName);
    root.insert(QLatin1String("version"), FormatVersion);
    // Information for a reader; parseImport doesn't use it.
    root.insert(QLatin1String("exported"), now.toUTC().toString(Qt::ISODate));
    root.insert(QLatin1String("devices"), list);
    if (!order.isEmpty())
        root.insert(QLatin1String("preferredOrder"),
                    QJsonObject{{QLatin1String("output"), QJsonArray::fromStringList(order.outputs)},
                                {QLatin1String("input"), QJsonArray::fromStringList(order.inputs)}});
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The order of the checks decides what the user is told: a file of another kind is called not ours
// before anything in it is called damaged. The first fault ends the import, so no partly read File
// gets out.
Result<File> parseImport(const QByteArray &bytes)
{
    if (bytes.size() > MaxFileSize)
        return Error{Text::tr("This file is larger than 1 MB.")};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        // Not even the start of a JSON record: some other kind of file.
        if (!bytes.trimmed().startsWith('{'))
            return Error{notOurs()};
        return damaged(Text::tr("%1 at byte %2").arg(error.errorString()).arg(error.offset));
    }
    if (!document.isObject())
        return Error{notOurs()};
    const QJsonObject root = document.object();
    if (root.value(QLatin1String("format")) != QJsonValue(FormatName))
        return Error{notOurs()};
    // Must come after the JSON reader has accepted the bytes, because the scan checks no syntax
    // itself.
    if (const std::optional<QString> field = repeatedField(bytes)) {
        // A long field name is cut for the message: of 50 characters the first 40 are shown, then
        // an ellipsis.
        const QString shown = field->size() > 40 ? field->left(40) + QChar(0x2026) : *field;
        return damaged(Text::tr("the field \u201c%1\u201d is given twice in one record").arg(shown));
    }
    const QJsonValue version = root.value(QLatin1String("version"));
    // Anything but a number becomes -1 and fails the test below, as do 0 and 1.5.
    const double v = version.toDouble(-1);
    if (!version.isDouble() || v < 1 || v != std::floor(v))
        return damaged(Text::tr("its format version is not a whole number from 1 up"));
    // Tested before the devices are read, so a newer layout is reported as newer and not as
    // damaged.
    if (v > FormatVersion)
        return Error{Text::tr("This file was written by a newer Sonalyn (format version %1).").arg(qint64(v))};
    const QJsonValue devices = root.value(QLatin1String("devices"));
    if (!devices.isArray())
        return damaged(Text::tr("it has no list of devices"));
    File file;
    QSet<QString> seen;
    const QJsonArray list = devices.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        Result<Device> device = parseDevice(list.at(i), i);
        if (!device)
            return device.toError();
        if (seen.contains(device.value().id))
            return damaged(Text::tr("the device %1 is listed twice").arg(device.value().id));
        // The id has to be noted before the next line moves the device out of its result.
        seen.insert(device.value().id);
        file.devices.append(std::move(device).value());
    }
    // Optional: files from before the order have none.
    const QJsonValue order = root.value(QLatin1String("preferredOrder"));
    if (!order.isUndefined() && !order.isNull()) {
        if (!order.isObject())
            return damaged(Text::tr("its preferred order is not a record"));
        for (const char *kind : {"output", "input"}) {
            const QJsonValue ids = order.toObject().value(QLatin1String(kind));
            // Either kind may be missing alone; its order then stays empty, and importNames leaves
            // that kind as it is.
            if (ids.isUndefined() || ids.isNull())
                continue;
            if (!ids.isArray())
                return damaged(qstrcmp(kind, "output") == 0 ? Text::tr("its preferred output order is not a list")
                                                            : Text::tr("its preferred input order is not a list"));
            QStringList &into = qstrcmp(kind, "output") == 0 ? file.order.outputs : file.order.inputs;
            for (const QJsonValue &id : ids.toArray()) {
                const QString text = id.toString();
                if (!id.isString() || text.isEmpty() || text.toUtf8().size() > MaxIdBytes ||
                    AudioDevice::textFault(text))
                    return damaged(qstrcmp(kind, "output") == 0
                                       ? Text::tr("its preferred output order holds an id that is not one")
                                       : Text::tr("its preferred input order holds an id that is not one"));
                // A repeated id is dropped, not refused, and keeps its first place: a, b, a
                // becomes a, b.
                if (!into.contains(text))
                    into << text;
            }
        }
    }
    return file;
}

// Sorts the file's devices for the preview. With "A" stored for x, a file giving x "A", y "B"
// counts one the same and one added; giving x "C" instead makes x a conflict. importNames compares
// again with the store as it is by then.
Plan plan(const CustomNamesMap &names, const DeviceFactsMap &facts, File file)
{
    Plan p;
    for (const Device &device : file.devices) {
        const QString *current = valueIn(names, device.id);
        // A device that brings only facts has no name to decide on, so it counts as the same, even
        // if its facts will be new to the store.
        if (!device.customName || (current && *current == *device.customName)) {
            ++p.same;
            continue;
        }
        const DeviceFacts *known = valueIn(facts, device.id);
        // The store's own system name goes before the file's; the text is empty when neither has
        // facts.
        const QString systemName = known ? known->systemName : device.facts ? device.facts->systemName : QString();
        if (!current) {
            ++p.added;
            p.additions.append({device.id, systemName, *device.customName});
        } else {
            p.conflicts.append({device.id, systemName, *current, *device.customName});
        }
    }
    // Moved only after the loop, which still reads from it.
    p.file = std::move(file);
    return p;
}

Result<> writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place of the old one at commit, so a
    // failure before that leaves an existing file at this path as it was.
    QSaveFile file(path);
    // Unbuffered: a buffered write that the disk cuts short can still commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Error{Text::tr("Could not write %1: %2").arg(path, file.errorString())};
    if (file.write(bytes) != bytes.size()) {
        // Taken before the cancel, so the message gives the reason of the failed write.
        const QString why = file.errorString();
        file.cancelWriting();
        return Error{Text::tr("Could not write %1: %2").arg(path, why)};
    }
    if (!file.commit())
        return Error{Text::tr("Could not write %1: %2").arg(path, file.errorString())};
    return {};
}

Result<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{Text::tr("Could not read %1: %2").arg(path, file.errorString())};
    if (file.size() > MaxFileSize)
        return Error{Text::tr("This file is larger than 1 MB.")};
    // A file that grows while it is read (or reports no size) is still cut off.
    QByteArray bytes = file.read(MaxFileSize + 1);
    // One byte more than the limit was asked for, so a file of exactly the limit passes and a
    // longer one shows.
    if (bytes.size() > MaxFileSize)
        return Error{Text::tr("This file is larger than 1 MB.")};
    // A failed read can return fewer bytes or none, so the error is checked before they are passed
    // on as the whole file.
    if (file.error() != QFileDevice::NoError)
        return Error{Text::tr("Could not read %1: %2").arg(path, file.errorString())};
    return bytes;
}

} // namespace NamesTransfer
