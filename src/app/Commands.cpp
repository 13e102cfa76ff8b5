/*
 * Turns a sub-command's arguments into a request, carries it out on the device list and the store,
 * and gives back an exit status with the texts to print; the printing is left to the caller.
 * parse() answers help and mistakes with an Outcome, and otherwise gives a Request for run(),
 * which works on the services in its Context. Arguments and outcomes also have a one-line form, so
 * that one process can have another do the command and still print the answer itself. The table in
 * specs() feeds the parsing, the help and the list of commands.
 */
#include "app/Commands.h"

#include "models/DeviceLookup.h"
#include "models/DeviceTwins.h"
#include "providers/AudioDevicesNotifier.h"
#include "providers/DeviceListState.h"
#include "providers/DeviceMemory.h"
#include "providers/PreferredOrder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <wchar.h>

#include <algorithm>

namespace Commands {

namespace {

// requestLine() puts this in front and argumentsOf() refuses a line without it. The blank belongs
// to it, so the JSON begins right behind the prefix.
const QByteArray RequestPrefix = "command ";

// What a person reads is translated where it is shown: the table below is
// made before the translators are installed (a command's name decides which
// module runs), so it keeps the English texts only.
struct Text
{
    // The context named here must be the one in the QT_TRANSLATE_NOOP marks below; with another,
    // the lookup finds nothing and the English text is shown.
    Q_DECLARE_TR_FUNCTIONS(Commands)
};

// A switch without a value. The name is kept without dashes: QCommandLineOption wants it so, and
// parse() adds them where it compares arguments.
struct Flag
{
    QString name;
    const char *description;
};

struct Positional
{
    QString name; // a place holder, typed as it is in every language
    const char *description;
};

// One command as the table describes it. The usage text is written by hand, so it has to be
// changed together with the flags and positionals. How many names a command takes is not checked
// from here but in parse().
struct Spec
{
    QString name;
    Request::Kind kind;
    const char *brief; // the program's --help line
    const char *summary;
    QString usage; // after "sonalyn NAME"
    QList<Flag> flags;
    QList<Positional> positionals;

    QList<QCommandLineOption> options() const
    {
        // Made anew at each call, so that the descriptions come out in the language installed by
        // then, although the table itself holds English.
        QList<QCommandLineOption> out;
        for (const Flag &flag : flags)
            out << QCommandLineOption(flag.name, Text::tr(flag.description));
        return out;
    }
};

// Qt's own help option brings --help-all, about Qt's options, which a
// command doesn't take.
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, Text::tr("Show this help."));
}

const QList<Spec> &specs()
{
    // Rows are filled by position, and their order is the order of names() and of overview(). A
    // new command needs a row here, its case in parse() and its work in run(); its name also has
    // to go into CommandNames.h, which repeats these. Kind clearName has no row, since it is what
    // parse() makes of rename with --clear.
    static const QList<Spec> all{
        {QStringLiteral("list"),
         Request::Kind::list,
         QT_TRANSLATE_NOOP("Commands", "List the audio devices, the defaults marked"),
         QT_TRANSLATE_NOOP("Commands", "Lists the audio devices: the name shown, the system's name, the id, output or "
                                       "input, and a mark on each default."),
         QStringLiteral("[--json] [--outputs | --inputs] [--all]"),
         {{QStringLiteral("json"), QT_TRANSLATE_NOOP("Commands", "Print a JSON array (fields: name, customName, "
                                                                 "systemName, id, type, default, hidden; and detail, "
                                                                 "for a device another shows the same name as).")},
          {QStringLiteral("outputs"), QT_TRANSLATE_NOOP("Commands", "Outputs only.")},
          {QStringLiteral("inputs"), QT_TRANSLATE_NOOP("Commands", "Inputs only.")},
          {QStringLiteral("all"), QT_TRANSLATE_NOOP("Commands", "The devices you hid, too.")}},
         {}},
        {QStringLiteral("default"),
         Request::Kind::makeDefault,
         QT_TRANSLATE_NOOP("Commands", "Make an output (or input) the default, by its name"),
         QT_TRANSLATE_NOOP("Commands", "Makes the output (or input) called NAME the default. NAME is a custom name, a "
                                       "system name or an id, in that order; case is ignored, and a prefix that fits "
                                       "one device is enough."),
         QStringLiteral("[--input] [--quiet] NAME"),
         {{QStringLiteral("input"), QT_TRANSLATE_NOOP("Commands", "An input, not an output.")},
          {QStringLiteral("quiet"), QT_TRANSLATE_NOOP("Commands", "No notification, and nothing printed.")}},
         {{QStringLiteral("NAME"), QT_TRANSLATE_NOOP("Commands", "The device's name.")}}},
        {QStringLiteral("next"),
         Request::Kind::next,
         QT_TRANSLATE_NOOP("Commands", "Make the next output (or input) the default"),
         QT_TRANSLATE_NOOP("Commands", "Makes the next output (or input), in the order the window shows them, the "
                                       "default; after the last comes the first again."),
         QStringLiteral("[--input] [--quiet]"),
         {{QStringLiteral("input"), QT_TRANSLATE_NOOP("Commands", "The next input, not output.")},
          {QStringLiteral("quiet"), QT_TRANSLATE_NOOP("Commands", "No notification, and nothing printed.")}},
         {}},
        {QStringLiteral("rename"),
         Request::Kind::rename,
         QT_TRANSLATE_NOOP("Commands", "Give a device a name of your own, or remove it"),
         QT_TRANSLATE_NOOP("Commands", "Gives the device called NAME the custom name NEW-NAME, or with --clear removes "
                                       "its custom name. A name another device of the same kind goes by is refused."),
         QStringLiteral("[--output | --input] NAME NEW-NAME | [--output | --input] --clear NAME"),
         {{QStringLiteral("clear"), QT_TRANSLATE_NOOP("Commands", "Remove the custom name.")},
          {QStringLiteral("output"),
           QT_TRANSLATE_NOOP("Commands", "An output: for an output and an input of one name.")},
          {QStringLiteral("input"),
           QT_TRANSLATE_NOOP("Commands", "An input: for an output and an input of one name.")}},
         {{QStringLiteral("NAME"), QT_TRANSLATE_NOOP("Commands", "The device's name.")},
          {QStringLiteral("NEW-NAME"), QT_TRANSLATE_NOOP("Commands", "Its new name.")}}},
        {QStringLiteral("test-sound"),
         Request::Kind::testSound,
         QT_TRANSLATE_NOOP("Commands", "Play a short sound on one output"),
         QT_TRANSLATE_NOOP("Commands", "Plays a short, soft sound on the output called NAME only."),
         QStringLiteral("NAME"),
         {},
         {{QStringLiteral("NAME"), QT_TRANSLATE_NOOP("Commands", "The output's name.")}}},
        {QStringLiteral("prefer"),
         Request::Kind::prefer,
         QT_TRANSLATE_NOOP("Commands", "Set or print the preferred order of the outputs (or inputs)"),
         QT_TRANSLATE_NOOP("Commands", "Sets the preferred order of the outputs (or inputs), most preferred first: "
                                       "while Sonalyn runs, the first of them present is made the default when "
                                       "devices come and go. Names are matched as default matches them, among the "
                                       "devices there now and those remembered. Without NAME, prints the order, one "
                                       "name a line."),
         QStringLiteral("[--input] [--json] [NAME...] | [--input] --clear"),
         {{QStringLiteral("input"), QT_TRANSLATE_NOOP("Commands", "The inputs' order, not the outputs'.")},
          {QStringLiteral("json"), QT_TRANSLATE_NOOP("Commands", "Print the order as a JSON array (fields: name, "
                                                                 "systemName, id, present, default).")},
          {QStringLiteral("clear"), QT_TRANSLATE_NOOP("Commands", "Empty the order.")}},
         {{QStringLiteral("NAME"), QT_TRANSLATE_NOOP("Commands", "A device's name; several, most preferred first.")}}},
    };
    return all;
}

// The match is exact, case included; null when there is no such command. The pointer leads into
// the static table, so it stays valid.
const Spec *specOf(const QString &name)
{
    for (const Spec &spec : specs())
        if (spec.name == name)
            return &spec;
    return nullptr;
}

// The text is passed on as it stands, so a caller brings the "sonalyn: " in front and the line
// break at the end.
Outcome failure(Error::Kind kind, const QString &text)
{
    return Outcome::of(Error{text, kind});
}

Outcome usageError(const QString &program, const QString &command, const QString &message)
{
    // For program "sonalyn", command "list" and message "takes no name" the two lines are "sonalyn
    // list: takes no name" and "Try 'sonalyn list --help'.", with exit status 64.
    const QString invoked = program + QLatin1Char(' ') + command;
    return failure(Error::Kind::usage, invoked + QStringLiteral(": ") + message + QLatin1Char('\n') +
                                           Text::tr("Try '%1 --help'.").arg(invoked) + QLatin1Char('\n'));
}

// "sonalyn: `what`: why", of why's kind: a failure keeps the kind it had
// where it arose.
Outcome failure(const QString &what, const Error &why)
{
    return failure(why.kind,
                   QStringLiteral("sonalyn: ") + what + QStringLiteral(": ") + why.message + QLatin1Char('\n'));
}

QString helpOf(const Spec &spec, const QString &program)
{
    // This parser never parses anything; it is filled only to have Qt lay out the help text.
    QCommandLineParser parser;
    parser.setApplicationDescription(Text::tr(spec.summary));
    parser.addOptions(spec.options());
    parser.addOption(helpOption());
    for (const Positional &positional : spec.positionals)
        parser.addPositionalArgument(positional.name, Text::tr(positional.description));
    QString text = parser.helpText();
    // Qt's first line names the executable alone.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    // The first line is replaced by one with the command and its usage, such as "Usage: sonalyn
    // next [--input] [--quiet]". "Usage: %1" is looked up in Qt's own context, to match the other
    // headings Qt translated. The rest starts at the old line's break, so none is added here.
    return QCoreApplication::translate("QCommandLineParser", "Usage: %1")
               .arg(program + QLatin1Char(' ') + spec.name + QLatin1Char(' ') + spec.usage) +
           text.mid(end);
}

// Tabs and line breaks would split a line of `list`; its JSON keeps them.
QString oneLine(QString text)
{
    // Each control character becomes one blank, so the text keeps its length. It was passed by
    // value, and the caller's string stays as it was.
    for (QChar &c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

QString typeName(AudioDeviceType type, bool plural = false)
{
    // The word ends up in the JSON's "type" field, which listTable() reads back with
    // deviceTypeFromText(), so the two must agree.
    const QString name = toText(type);
    return plural ? name + QLatin1Char('s') : name;
}

// One of three whole sentences, for the kind of device a name was looked for
// among (none: any), so that a language can bend the word as it must.
QString forKind(std::optional<AudioDeviceType> type, const char *output, const char *input, const char *device)
{
    // "device" is used only when no type is given; a caller that always has a type may pass null
    // for it, as switchTo() does.
    return Text::tr(!type ? device : *type == AudioDeviceType::output ? output : input);
}

// "Desk (Speakers)  linux-out-…": enough to tell each apart and to name it
// again; one the user hid says so, since no list shows it.
QString described(const AudioDevice &device, const DeviceListState &state)
{
    // Twins are looked for among all the state's devices, as listText() does, and not only among
    // the devices named in the message.
    QString line = QStringLiteral("  ") + oneLine(DeviceTwins::label(device, DeviceTwins::details(state.devices())));
    if (device.isRenamed())
        line += QStringLiteral(" (") + oneLine(device.systemName()) + QLatin1Char(')');
    line += QStringLiteral("  ") + device.id();
    if (state.isHidden(device.id()))
        line += QLatin1Char(' ') + Text::tr("(hidden)");
    return line + QLatin1Char('\n');
}

QList<AudioDevice> ofType(const QList<AudioDevice> &devices, std::optional<AudioDeviceType> type)
{
    // The order is kept, which matters to "next": it goes round the devices in the order they have
    // here.
    QList<AudioDevice> out;
    for (const AudioDevice &device : devices)
        if (!type || device.type() == *type)
            out << device;
    return out;
}

QString listText(const QList<AudioDevice> &devices, const DeviceListState &state, bool json)
{
    // Among all connected devices, hidden ones too: a hidden twin still
    // shares the name.
    const QHash<QString, QString> twins = DeviceTwins::details(state.devices());
    if (json) {
        QJsonArray array;
        for (const AudioDevice &d : devices) {
            // A device without a custom name gets null there, not an empty string: listTable()
            // tests for a string to tell whether to fill the system name's column. customName() is
            // dereferenced only once isRenamed() has said there is one.
            QJsonObject device{
                {QStringLiteral("name"), d.displayName()},
                {QStringLiteral("customName"), d.isRenamed() ? QJsonValue(*d.customName()) : QJsonValue()},
                {QStringLiteral("systemName"), d.systemName()},
                {QStringLiteral("id"), d.id()},
                {QStringLiteral("type"), typeName(d.type())},
                {QStringLiteral("default"), d.isDefault()},
                {QStringLiteral("hidden"), state.isHidden(d.id())},
            };
            // Only for a twin, so that every other device's record is as before.
            if (const QString detail = twins.value(d.id()); !detail.isEmpty())
                device.insert(QStringLiteral("detail"), detail);
            array.append(device);
        }
        return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    }
    // A line is "* " or two blanks, the label, the system name, the id and the type, with a tab
    // between the fields. oneLine() keeps a tab inside a name from adding a field that a script
    // would miscount.
    QString out;
    for (const AudioDevice &d : devices)
        out += (d.isDefault() ? QStringLiteral("* ") : QStringLiteral("  ")) + oneLine(DeviceTwins::label(d, twins)) +
               QLatin1Char('\t') + oneLine(d.systemName()) + QLatin1Char('\t') + d.id() + QLatin1Char('\t') +
               typeName(d.type()) + QLatin1Char('\n');
    return out;
}

// The device `name` stands for among `candidates`, or why there is none.
std::variant<AudioDevice, Outcome> lookUp(const QList<AudioDevice> &candidates, const DeviceListState &state,
                                          const QString &name, std::optional<AudioDeviceType> type)
{
    // DeviceLookup decides what the name fits; this function only turns its answer into a device
    // or a message. An ambiguous name ends with status 2 and an unknown one with status 1, and
    // both messages list the devices the user can choose from.
    const DeviceLookup found = DeviceLookup::find(candidates, name);
    switch (found.outcome) {
    case DeviceLookup::Outcome::found:
        return found.matches.first();
    case DeviceLookup::Outcome::ambiguous: {
        QString err =
            QStringLiteral("sonalyn: ") +
            forKind(
                type,
                QT_TRANSLATE_NOOP("Commands",
                                  "\"%1\" could be more than one output; name one of these more fully, or by its id:"),
                QT_TRANSLATE_NOOP("Commands",
                                  "\"%1\" could be more than one input; name one of these more fully, or by its id:"),
                QT_TRANSLATE_NOOP("Commands", "\"%1\" could be more than one device; name one of these more "
                                              "fully, or by its id:"))
                .arg(name) +
            QLatin1Char('\n');
        for (const AudioDevice &d : found.matches)
            err += described(d, state);
        return failure(Error::Kind::ambiguous, err);
    }
    case DeviceLookup::Outcome::none:
        break;
    }
    // An empty list has its own sentence, since "There are:" would be followed by nothing.
    if (candidates.isEmpty())
        return failure(Error::Kind::noSuchDevice,
                       QStringLiteral("sonalyn: ") +
                           forKind(type,
                                   QT_TRANSLATE_NOOP("Commands", "no output is called \"%1\", and there is none."),
                                   QT_TRANSLATE_NOOP("Commands", "no input is called \"%1\", and there is none."),
                                   QT_TRANSLATE_NOOP("Commands", "no device is called \"%1\", and there is none."))
                               .arg(name) +
                           QLatin1Char('\n'));
    QString err = QStringLiteral("sonalyn: ") +
                  forKind(type, QT_TRANSLATE_NOOP("Commands", "no output is called \"%1\". There are:"),
                          QT_TRANSLATE_NOOP("Commands", "no input is called \"%1\". There are:"),
                          QT_TRANSLATE_NOOP("Commands", "no device is called \"%1\". There are:"))
                      .arg(name) +
                  QLatin1Char('\n');
    for (const AudioDevice &d : candidates)
        err += described(d, state);
    return failure(Error::Kind::noSuchDevice, err);
}

bool onlyPlaceholders(const QList<AudioDevice> &devices)
{
    for (const AudioDevice &d : devices)
        if (!d.isPlaceholder())
            return false;
    return true;
}

// The parameters are references and are used again after the wait, so the caller must keep them
// alive until this task is done. run() does so by awaiting it at once, with the device, the
// request and the context in its own frame.
QCoro::Task<Outcome> switchTo(const AudioDevice &device, const Request &request, const Context &context)
{
    const Result<> made = co_await context.devices.makeDefault(device.id());
    if (!made)
        co_return failure(Text::tr("%1 could not be made the default").arg(device.displayName()), made.toError());
    // Also what the notification says: the kind is ours to translate, the name is the device's.
    const QString text = forKind(device.type(), QT_TRANSLATE_NOOP("Commands", "Output: %1"),
                                 QT_TRANSLATE_NOOP("Commands", "Input: %1"), nullptr)
                             .arg(device.displayName());
    // Quiet drops the notification and the printed line, but comes after the switch and its check:
    // a failure is still told.
    if (request.quiet)
        co_return Outcome{};
    // The callback may be empty. The tag carries the kind of device, so that a change of output
    // and one of input don't share a tag.
    if (context.announce)
        context.announce(text, QStringLiteral("default-") + typeName(device.type()));
    co_return Outcome{0, oneLine(text) + QLatin1Char('\n'), {}};
}

// How many columns of a terminal `text` takes: two for a wide character,
// none for a combining one.
qsizetype columnsOf(const QString &text)
{
    qsizetype columns = 0;
    // Goes by whole code points, since a character beyond the 16-bit range is two QChars but takes
    // one width. An "e" followed by a combining accent counts 1 + 0 = 1 column.
    for (const char32_t c : text.toUcs4()) {
        const int width = ::wcwidth(wchar_t(c));
        columns += width >= 0 ? width : 1; // unknown to the locale (a C locale knows ASCII only): one
    }
    return columns;
}

// `rows` with each cell padded to its column's widest, the last one left as it is.
QString aligned(const QList<QStringList> &rows)
{
    // Two passes: the first finds each column's greatest width, the second pads to it. The list of
    // widths grows as longer rows turn up, so rows may differ in length.
    QList<qsizetype> widths;
    for (const QStringList &row : rows)
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (widths.size() <= i)
                widths << 0;
            widths[i] = std::max(widths[i], columnsOf(row[i]));
        }
    QString out;
    for (const QStringList &row : rows) {
        QString line;
        // Two blanks part the columns at the widest cell. In a column 8 wide, a cell that takes 5
        // gets 8 - 5 + 2 = 5 blanks. The last cell gets none, so no line ends in padding.
        for (qsizetype i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row[i] + QString(widths[i] - columnsOf(row[i]) + 2, QLatin1Char(' ')) : row[i];
        out += line + QLatin1Char('\n');
    }
    return out;
}

// `prefer`: the order printed, set or emptied. Names are looked up among the
// devices present and those remembered, so an away one can be named too.
QCoro::Task<Outcome> prefer(Request request, Context context)
{
    // The order is an optional part of the context; without it there is nothing to read or set,
    // and the command fails with status 4.
    if (!context.order)
        co_return failure(Error::Kind::other, QStringLiteral("sonalyn: ") +
                                                  Text::tr("the preferred order can't be read here") +
                                                  QLatin1Char('\n'));
    PreferredOrder &order = *context.order;
    AudioDevicesNotifier &devices = context.devices;
    const AudioDeviceType type = request.type.value_or(AudioDeviceType::output);
    // Waits for a listing under way before deciding whether to begin one, for the reason given in
    // run(). With listFirst a new listing is made in any case.
    if (!context.listFirst && devices.state()->isLoading())
        co_await devices.listingDone();
    if (context.listFirst || !devices.state()->isData())
        co_await devices.refresh();
    // Unlike run(), this goes on when the listing gave no devices: the order can hold devices that
    // are away, and they can be named and printed without it.
    const auto state = devices.state();

    // With --clear there are no names, as parse() refuses both together; the loop then adds
    // nothing and the empty list is what gets stored.
    if (request.clear || !request.names.isEmpty()) {
        QStringList ids;
        const QList<AudioDevice> candidates = order.candidates(type, *state);
        for (const QString &name : request.names) {
            const auto found = lookUp(candidates, *state, name, type);
            if (const Outcome *why = std::get_if<Outcome>(&found))
                co_return *why; // nothing is changed by a list with one name wrong
            ids << std::get<AudioDevice>(found).id();
        }
        // The whole order is stored by one call, after all names were found, and replaces what was
        // there. The ids go in the order the names were typed, most preferred first.
        const Result<> stored = co_await order.set(type, ids);
        if (!stored)
            co_return failure(Error::Kind::other,
                              QStringLiteral("sonalyn: ") +
                                  forKind(type,
                                          QT_TRANSLATE_NOOP("Commands", "the preferred output order was not saved: %1"),
                                          QT_TRANSLATE_NOOP("Commands", "the preferred input order was not saved: %1"),
                                          QT_TRANSLATE_NOOP("Commands", "the preferred order was not saved: %1"))
                                      .arg(stored.error()) +
                                  QLatin1Char('\n'));
        co_return Outcome{};
    }

    // Entries cover devices that are away too; only the JSON tells them apart, by its "present"
    // field. An empty order is no failure: it prints no lines, or an empty array, with status 0.
    const QList<PreferredOrder::Entry> entries = order.entries(type, *state);
    if (request.json) {
        QJsonArray array;
        for (const PreferredOrder::Entry &e : entries)
            array.append(QJsonObject{{QStringLiteral("name"), e.name},
                                     {QStringLiteral("systemName"), e.systemName},
                                     {QStringLiteral("id"), e.id},
                                     {QStringLiteral("present"), e.present},
                                     {QStringLiteral("default"), e.isDefault}});
        co_return Outcome{0, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)), {}};
    }
    QString out;
    for (const PreferredOrder::Entry &e : entries)
        out += oneLine(e.name) + QLatin1Char('\n');
    co_return Outcome{0, out, {}};
}

} // namespace

// Scripts act on these numbers, so a kind should keep the one it has. The switch has no default,
// so that a compiler that checks enumerations can point out a kind added without a status. Kinds
// that leave the switch get 4.
int exitStatus(Error::Kind kind)
{
    switch (kind) {
    case Error::Kind::noSuchDevice:
        return 1;
    case Error::Kind::ambiguous:
    case Error::Kind::nameInUse: // the same name twice would make it ambiguous
        return 2;
    case Error::Kind::unreachable:
        return 3;
    case Error::Kind::usage:
        return 64;
    case Error::Kind::other:
    case Error::Kind::heldElsewhere:
        break;
    }
    return 4; // the system or the store refused
}

Outcome Outcome::of(const Error &error)
{
    // The message goes to the error text whole, and the output text stays empty, so a script
    // reading the output gets nothing from a failed command.
    return {exitStatus(error.kind), {}, error.message};
}

QString overview()
{
    // Two blanks indent each name and count in its width, so the descriptions line up under each
    // other whatever the longest name is.
    QList<QStringList> rows;
    for (const Spec &spec : specs())
        rows << QStringList{QStringLiteral("  ") + spec.name, Text::tr(spec.brief)};
    return aligned(rows);
}

QString listTable(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    // Anything but a JSON array is given back unchanged, so the user still sees what came instead
    // of an empty table.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return json;
    // A person reads these columns (a script reads --json): the header and
    // the kinds in the reader's language.
    QList<QStringList> rows{{QStringLiteral("  ") + Text::tr("NAME", "the list's column head"),
                             Text::tr("SYSTEM NAME", "the list's column head"),
                             Text::tr("ID", "the list's column head"), Text::tr("TYPE", "the list's column head")}};
    for (const QJsonValue &d : document.array()) {
        // A missing field reads as empty text. Names pass through oneLine() here, because the JSON
        // keeps their line breaks and one of those would split a row.
        const auto text = [&d](const char *key) { return oneLine(d[QLatin1String(key)].toString()); };
        // The JSON may come from another process, so a kind this one doesn't know is shown by the
        // word it came with.
        const std::optional<AudioDeviceType> kind = deviceTypeFromText(text("type"));
        QString type = kind ? forKind(*kind, QT_TRANSLATE_NOOP("Commands", "output"),
                                      QT_TRANSLATE_NOOP("Commands", "input"), nullptr)
                            : text("type");
        if (d[QLatin1String("hidden")].toBool())
            type += QLatin1Char(' ') + Text::tr("(hidden)");
        // The system name's column is filled only for a device with a custom name; for the others
        // it stays blank. The two characters in front match the two blanks before the NAME
        // heading, so the names start in one column.
        rows << QStringList{(d[QLatin1String("default")].toBool() ? QStringLiteral("* ") : QStringLiteral("  ")) +
                                DeviceTwins::label(text("name"), text("detail")),
                            d[QLatin1String("customName")].isString() ? text("systemName") : QString(), text("id"),
                            type};
    }
    return aligned(rows);
}

const QStringList &names()
{
    // Collected from the table once, at the first call, in the table's order.
    static const QStringList list = [] {
        QStringList out;
        for (const Spec &spec : specs())
            out << spec.name;
        return out;
    }();
    return list;
}

bool isCommand(const QString &name)
{
    return specOf(name) != nullptr;
}

std::variant<Request, Outcome> parse(const QStringList &arguments, const QString &program)
{
    // The first argument must be the command itself. An empty list, which argumentsOf() can let
    // through from a received line, is answered like an unknown command.
    const Spec *spec = arguments.isEmpty() ? nullptr : specOf(arguments.first());
    if (!spec)
        return failure(Error::Kind::usage, program + QStringLiteral(": ") +
                                               Text::tr("no such command. Try '%1 --help'.").arg(program) +
                                               QLatin1Char('\n'));
    // Options first, then everything else after "--": QCommandLineParser
    // then takes each name as it stands, dashes and all.
    QStringList known{QStringLiteral("--help"), QStringLiteral("-h")};
    for (const Flag &flag : spec->flags)
        known << QStringLiteral("--") + flag.name;
    // Decides what a single dash means. "rename -Desk- Lamp" takes "-Desk-" as a name, while "list
    // -x" is refused as an unknown option, since list has no names it could be.
    const bool takesNames = !spec->positionals.isEmpty();
    // QCommandLineParser::parse() takes the first entry for the executable's name and skips it, so
    // the program has to lead the list.
    QStringList options{program};
    QStringList positionals;
    bool literal = false;
    for (const QString &argument : arguments.mid(1)) {
        // Only the first "--" is a separator. After it everything is a name, so "default --
        // --Desk" looks for "--Desk", and a second "--" would be a name too. A lone "-" is a name
        // in any place, as the test below asks for more than one character.
        if (!literal && argument == QLatin1String("--"))
            literal = true;
        else if (!literal && known.contains(argument))
            options << argument;
        // A name may start with a dash ("-Desk-"), but one spelled as an
        // option is a slip in an option's name: after "--" it is a name.
        else if (!literal && argument.size() > 1 && argument.startsWith(QLatin1Char('-')) &&
                 (argument.startsWith(QLatin1String("--")) || !takesNames))
            return usageError(program, spec->name, Text::tr("unknown option %1").arg(argument));
        else
            positionals << argument;
    }
    QCommandLineParser parser;
    parser.addOptions(spec->options());
    const QCommandLineOption help = helpOption();
    parser.addOption(help);
    if (!parser.parse(options + QStringList{QStringLiteral("--")} + positionals))
        return usageError(program, spec->name, parser.errorText());
    // Asked before any check of names or of flags that exclude each other, so "rename --help"
    // gives the help and no complaint about missing names. An unknown option was refused in the
    // loop above, even next to --help.
    if (parser.isSet(help))
        return Outcome{0, helpOf(*spec, program), {}};
    positionals = parser.positionalArguments();
    auto isSet = [&parser](const char *name) { return parser.isSet(QString::fromLatin1(name)); };

    Request request;
    request.kind = spec->kind;
    switch (spec->kind) {
    case Request::Kind::list:
        // Without either flag the type stays unset, and run() then lists both kinds.
        if (isSet("outputs") && isSet("inputs"))
            return usageError(program, spec->name, Text::tr("--outputs and --inputs exclude each other"));
        if (isSet("outputs"))
            request.type = AudioDeviceType::output;
        if (isSet("inputs"))
            request.type = AudioDeviceType::input;
        request.json = isSet("json");
        request.all = isSet("all");
        if (!positionals.isEmpty())
            return usageError(program, spec->name, Text::tr("takes no name"));
        break;
    case Request::Kind::makeDefault:
    case Request::Kind::next:
        // These two commands always have a type: an output unless --input is given, so a name
        // shared by an output and an input isn't ambiguous here.
        request.type = isSet("input") ? AudioDeviceType::input : AudioDeviceType::output;
        request.quiet = isSet("quiet");
        if (spec->kind == Request::Kind::next && !positionals.isEmpty())
            return usageError(program, spec->name, Text::tr("takes no name"));
        if (spec->kind == Request::Kind::makeDefault && positionals.size() != 1)
            return usageError(program, spec->name, Text::tr("needs one NAME (quote a name with spaces)"));
        request.name = positionals.value(0);
        break;
    case Request::Kind::rename:
    case Request::Kind::clearName:
        // Without a flag the name is looked for among outputs and inputs alike. A name both go by
        // may then be ambiguous, and these flags are the way to settle it.
        if (isSet("output") && isSet("input"))
            return usageError(program, spec->name, Text::tr("--output and --input exclude each other"));
        if (isSet("output"))
            request.type = AudioDeviceType::output;
        if (isSet("input"))
            request.type = AudioDeviceType::input;
        // From here on --clear is a kind of request of its own, so run() never sees a rename
        // without a new name. The checks of NEW-NAME apply to the other branch only, and each
        // looks at the trimmed text, the one that is stored: "  Desk  " is checked and kept as
        // "Desk".
        if (isSet("clear")) {
            request.kind = Request::Kind::clearName;
            if (positionals.size() != 1)
                return usageError(program, spec->name, Text::tr("--clear needs one NAME"));
        } else if (positionals.size() != 2) {
            return usageError(program, spec->name, Text::tr("needs NAME and NEW-NAME"));
        } else if (positionals[1].trimmed().isEmpty()) {
            return usageError(program, spec->name, Text::tr("NEW-NAME is empty; to remove a custom name, use --clear"));
        } else if (positionals[1].trimmed().size() > AudioDevice::MaxNameLength) {
            return usageError(program, spec->name,
                              Text::tr("NEW-NAME is longer than %1 characters").arg(AudioDevice::MaxNameLength));
        } else if (const std::optional<QString> fault = AudioDevice::textFault(positionals[1].trimmed())) {
            return usageError(program, spec->name, Text::tr("NEW-NAME %1").arg(*fault));
        }
        // NAME is kept exactly as typed, blanks at its ends included, while the new name is
        // trimmed. For --clear there is no second name, and value(1) gives an empty one.
        request.name = positionals.value(0);
        request.newName = positionals.value(1).trimmed();
        break;
    case Request::Kind::prefer:
        request.type = isSet("input") ? AudioDeviceType::input : AudioDeviceType::output;
        request.json = isSet("json");
        request.clear = isSet("clear");
        // No names and no --clear is a valid request: it asks for the order to be printed. So
        // --clear and --json are refused together with names, where it would be unclear whether to
        // set, empty or print.
        if (request.clear && !positionals.isEmpty())
            return usageError(program, spec->name, Text::tr("--clear takes no NAME"));
        if (request.json && !positionals.isEmpty())
            return usageError(program, spec->name, Text::tr("--json prints the order; it takes no NAME"));
        // Each name is looked at here, because the check after the switch sees only the first.
        // "prefer Desk ''" is refused by this loop.
        for (const QString &name : positionals)
            if (name.isEmpty())
                return usageError(program, spec->name, Text::tr("NAME is empty"));
        request.names = positionals;
        request.name = positionals.value(0);
        break;
    case Request::Kind::testSound:
        if (positionals.size() != 1)
            return usageError(program, spec->name, Text::tr("needs one NAME"));
        // Fixed to outputs, so an input of the same name is neither matched nor listed among the
        // choices.
        request.name = positionals.first();
        request.type = AudioDeviceType::output;
        break;
    }
    // Reached with an empty name and a positional only when that name was typed as "". Commands
    // that take no name have already refused any positional, so they pass with their name left
    // empty.
    if (request.name.isEmpty() && !positionals.isEmpty())
        return usageError(program, spec->name, Text::tr("NAME is empty"));
    return request;
}

// Request and context are taken by value, because the task can be suspended after the caller's own
// objects are gone. The services the context refers to are not copied and must outlive the task.
QCoro::Task<Outcome> run(Request request, Context context)
{
    // Handled apart and first: the order can be set and printed with no device present, while the
    // steps below give up in that case.
    if (request.kind == Request::Kind::prefer)
        co_return co_await prefer(std::move(request), std::move(context));
    AudioDevicesNotifier &devices = context.devices;
    // The running copy may be on a listing (its first, when it has just
    // started): its answer is the one to give, not one of another listing
    // begun meanwhile, which the system may answer otherwise.
    const bool waited = !context.listFirst && devices.state()->isLoading();
    if (waited)
        co_await devices.listingDone();
    // A new listing is made when the caller asks for one first, as a separate command process
    // does, or when there is still no list after the wait. With a list at hand only "next" asks
    // again, and for the defaults alone. After a wait it doesn't, as the listing that has just
    // ended is recent enough.
    if (context.listFirst || !devices.state()->isData())
        co_await devices.refresh();
    else if (request.kind == Request::Kind::next && !waited)
        co_await devices.followDefaults(); // which is the default decides what is next
    // Taken only now, because the waits above can change it. The rest of the command works from
    // this one state.
    const auto state = devices.state();
    if (state->isError())
        co_return failure(Text::tr("the devices can't be listed"), Error{state->error()});
    // Placeholders can't be switched to or renamed, so a list of nothing else counts as no
    // devices. The kind given makes the exit status 3, which a script can tell from a wrong name.
    if (!state->isData() || onlyPlaceholders(state->devices()))
        co_return failure(Text::tr("no audio devices now"), Error{devices.whyNone(), Error::Kind::unreachable});
    const QList<AudioDevice> all = state->devices();
    const DeviceSource::Capabilities can = devices.capabilities();

    // Answered before the capabilities are looked at, so that listing works where the defaults
    // can't be changed. The hidden devices are left out unless --all was given.
    if (request.kind == Request::Kind::list)
        co_return Outcome{
            0, listText(ofType(request.all ? all : state->shown(), request.type), *state, request.json), {}};

    // Only switching the default and the test sound depend on what the system offers. Renaming
    // passes through, since the custom name is kept in the program's own store.
    const bool needsDefaults = request.switchesDefault();
    if ((needsDefaults && !can.defaults) || (request.kind == Request::Kind::testSound && !can.testSound))
        co_return failure(Error::Kind::other, QStringLiteral("sonalyn: ") +
                                                  Text::tr("this system's devices can be listed and renamed only (%1)")
                                                      .arg(devices.sourceFacts().origin) +
                                                  QLatin1Char('\n'));

    // Chosen from all the devices, not only those shown, so a hidden one can still be named.
    const QList<AudioDevice> candidates = ofType(all, request.type);
    if (request.kind == Request::Kind::next) {
        // The devices you hid are left out of the round; the default may be one.
        QList<AudioDevice> round;
        // A hidden default stays in because the round needs its place to know what follows. With
        // A, hidden B as the default, and C, the round is A, B, C and the next is C.
        for (const AudioDevice &d : candidates)
            if (!state->isHidden(d.id()) || d.isDefault())
                round << d;
        if (round.isEmpty())
            co_return failure(Error::Kind::noSuchDevice,
                              QStringLiteral("sonalyn: ") +
                                  forKind(request.type, QT_TRANSLATE_NOOP("Commands", "there is no output"),
                                          QT_TRANSLATE_NOOP("Commands", "there is no input"),
                                          QT_TRANSLATE_NOOP("Commands", "there is no device")) +
                                  QLatin1Char('\n'));
        // Stays -1 when none is the default, and the sum below then starts the round at its first
        // device.
        qsizetype current = -1;
        for (qsizetype i = 0; i < round.size(); ++i)
            if (round[i].isDefault())
                current = i;
        // With three devices, current 2 gives (2 + 1) % 3 = 0, the first again, and -1 gives 0
        // too. With a single default device the result is that device, which is then made the
        // default once more. The round isn't empty here, so the division is defined.
        qsizetype next = (current + 1) % round.size();
        if (state->isHidden(round[next].id()) && round.size() > 1) // only the default can be hidden here
            next = (next + 1) % round.size();
        co_return co_await switchTo(round[next], request, context);
    }

    // What is left are the commands that name one device. The type is passed on for the wording of
    // the messages; the candidates are already limited to it.
    const auto found = lookUp(candidates, *state, request.name, request.type);
    if (const Outcome *why = std::get_if<Outcome>(&found))
        co_return *why;
    const AudioDevice device = std::get<AudioDevice>(found);

    switch (request.kind) {
    case Request::Kind::makeDefault:
        co_return co_await switchTo(device, request, context);
    case Request::Kind::rename: {
        // Stored under the device's id: what the user typed served only to find it. A refusal
        // keeps its own kind on the way out, so one of kind nameInUse ends with status 2.
        const Result<> renamed = co_await context.memory.renameDevice(device.id(), request.newName);
        if (!renamed)
            co_return failure(
                Text::tr("the name \"%1\" for %2 was not saved").arg(request.newName, device.systemName()),
                renamed.toError());
        co_return Outcome{};
    }
    case Request::Kind::clearName: {
        const Result<> cleared = co_await context.memory.clearName(device.id());
        if (!cleared)
            co_return failure(Text::tr("the custom name of %1 was not cleared").arg(device.displayName()),
                              cleared.toError());
        co_return Outcome{};
    }
    case Request::Kind::testSound: {
        // Awaited to its end, so that a failure to play can still become this command's exit
        // status.
        const Result<> played = co_await devices.playTestSound(device.id());
        if (!played)
            co_return failure(Text::tr("no sound could be played on %1").arg(device.displayName()), played.toError());
        co_return Outcome{};
    }
    // These were answered above and can't get here. They are listed so that the switch covers each
    // kind and a new one stands out.
    case Request::Kind::list:
    case Request::Kind::next:
    case Request::Kind::prefer:
        break;
    }
    co_return Outcome{};
}

QByteArray Outcome::toLine() const
{
    // Compact JSON writes a line break inside a text as an escape, so the one added at the end is
    // the only one, and a reader can take it as the end of the answer. "declined" is written only
    // when true, and fromLine() reads a missing one as false.
    QJsonObject object{{QStringLiteral("status"), status}, {QStringLiteral("out"), out}, {QStringLiteral("err"), err}};
    if (declined)
        object.insert(QStringLiteral("declined"), true);
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

Outcome declined()
{
    Outcome outcome = failure(
        Error::Kind::other, QStringLiteral("sonalyn: ") +
                                Text::tr("the running Sonalyn is quitting; run the command again") + QLatin1Char('\n'));
    // The flag says that nothing was done, so the asking process may do the command itself without
    // it happening twice. The text and the status are for whoever prints the outcome as it is.
    outcome.declined = true;
    return outcome;
}

std::optional<Outcome> Outcome::fromLine(const QByteArray &line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line);
    const QJsonObject object = document.object();
    const QJsonValue status = object.value(QStringLiteral("status"));
    // The status is the one field that must be there, as a number; a missing text reads as empty.
    // A line that isn't a JSON object gave an empty object above, so looking up the field first
    // did no harm.
    if (!document.isObject() || !status.isDouble())
        return std::nullopt;
    return Outcome{status.toInt(), object.value(QStringLiteral("out")).toString(),
                   object.value(QStringLiteral("err")).toString(), object.value(QStringLiteral("declined")).toBool()};
}

QByteArray requestLine(const QStringList &arguments)
{
    // The arguments travel as typed and not as a parsed request, so the receiver parses them
    // again. For "default" with "My Desk" the line is: command ["default","My Desk"]. JSON keeps
    // blanks, quotes and dashes in names intact.
    return RequestPrefix + QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> argumentsOf(const QByteArray &line)
{
    if (!line.startsWith(RequestPrefix))
        return std::nullopt;
    // The line break at the end is white space to the JSON reader and needs no trimming.
    const QJsonDocument document = QJsonDocument::fromJson(line.mid(RequestPrefix.size()));
    if (!document.isArray())
        return std::nullopt;
    QStringList arguments;
    for (const QJsonValue &value : document.array()) {
        // One entry that isn't a string rejects the whole line, as dropping it would shift the
        // names and could make another command of it.
        if (!value.isString())
            return std::nullopt;
        arguments << value.toString();
    }
    return arguments;
}

} // namespace Commands
