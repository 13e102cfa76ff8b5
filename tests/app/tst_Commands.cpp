// The command line as a shortcut or a script runs it: the real binary, on a
// private PulseAudio (or PipeWire) server, with a real notification daemon
// (dunst) on a session bus of the test's own; with the program running, so
// that its copy does the work, and without it.
#include "app/SingleInstance.h"
#include "core/storage/BoxCodec.h"
#include "core/storage/StorageService.h"
#include "models/AudioDevice.h"
#include "platform/UserDirs.h"
#include "support/PrivateDesktop.h"
#include "support/PrivateSoundServer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

struct Run
{
    int code = -1;
    QString out;
    QString err;
};

// Child mode: holds the store of HOME until standard input closes.
int holdStore()
{
    StorageService storage(&UserDirs::documentsDir);
    if (!QCoro::waitFor(storage.init()))
        return 3;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char c;
    while (::read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
}

// Child mode: takes the store and lets it go again and again, for moments
// as a short command does but far more often, until standard input closes.
int flickerStore()
{
    std::fputs("flickering\n", stdout);
    std::fflush(stdout);
    pollfd in{STDIN_FILENO, POLLIN, 0};
    while (::poll(&in, 1, 0) == 0) {
        {
            StorageService storage(&UserDirs::documentsDir);
            (void)QCoro::waitFor(storage.init());
        }
        ::usleep(300);
    }
    return 0;
}

QString outputId(const QString &node)
{
    return AudioDevice::linuxIdFor(AudioDeviceType::output, node);
}

// Runs the binary again and again, one run after the other, until it has
// run `count` times (0: until stopped), and keeps how each run ended.
// `argumentsOf(n)`: what the n-th run is given.
class CommandStream
{
public:
    CommandStream(const QProcessEnvironment &env, std::function<QStringList(int)> argumentsOf, int count = 0)
        : _argumentsOf(std::move(argumentsOf))
        , _count(count)
    {
        _process.setProcessEnvironment(env);
        QObject::connect(&_process, &QProcess::finished, &_process, [this](int code, QProcess::ExitStatus status) {
            runs.append({status == QProcess::NormalExit ? code : -1,
                         QString::fromUtf8(_process.readAllStandardOutput()),
                         QString::fromUtf8(_process.readAllStandardError())});
            // Started again from the event loop, not inside its own signal.
            QTimer::singleShot(0, &_process, [this] { _next(); });
        });
        _next();
    }
    ~CommandStream()
    {
        _stopped = true;
        if (_process.state() != QProcess::NotRunning && !_process.waitForFinished(30000))
            _process.kill();
    }

    void stop() { _stopped = true; }
    bool ended() const { return _ended; }

    QList<QStringList> arguments; // of each run
    QList<Run> runs;

private:
    void _next()
    {
        if (_stopped || (_count > 0 && arguments.size() == _count)) {
            _ended = true;
            return;
        }
        arguments << _argumentsOf(int(arguments.size()));
        _process.start(QStringLiteral(SONALYN_BINARY), arguments.last());
    }

    QProcess _process;
    std::function<QStringList(int)> _argumentsOf;
    int _count;
    bool _stopped = false;
    bool _ended = false;
};

// How many frames of the box file at `path` store `value` (the file keeps
// every frame until it is compacted, which takes more than 60 replaced ones).
int framesWith(const QString &path, const QString &value)
{
    const QByteArray data = readAll(path);
    int found = 0;
    for (qsizetype pos = 0; pos < data.size();) {
        const quint32 length = BoxCodec::intactFrameLength(data.constData() + pos, data.size() - pos);
        if (length == 0)
            break;
        const auto frame = BoxCodec::decodeFrame(data.constData() + pos, length);
        if (frame && frame.value().value && frame.value().value->isText() && frame.value().value->toText() == value)
            ++found;
        pos += length;
    }
    return found;
}

} // namespace

class TstCommands : public QObject
{
    Q_OBJECT

    PrivateDesktop _desktop; // for dunst
    std::unique_ptr<PrivateSoundServer> _server;
    std::unique_ptr<TestHome> _home;
    std::unique_ptr<QProcess> _app;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), _home->path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), _server->runtimeDir());
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")); // no stand-in system_profiler
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _desktop.busAddress());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "WAYLAND_DISPLAY", "DISPLAY"})
            env.remove(QLatin1String(name));
        return env;
    }

    Run sonalyn(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral(SONALYN_BINARY), arguments);
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
    }

    // As a person runs it: standard output a terminal (a pty's), standard
    // error a pipe. The terminal ends its lines with "\r\n"; "\n" here.
    Run inTerminal(const QStringList &arguments)
    {
        int terminal = -1;
        int side = -1;
        if (::openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0)
            return {};
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setChildProcessModifier([side] { ::dup2(side, STDOUT_FILENO); });
        process.start(QStringLiteral(SONALYN_BINARY), arguments);
        const bool finished = process.waitForFinished(30000);
        ::close(side); // now the last reader's end: a read past the output fails
        QByteArray out;
        char buffer[4096];
        for (ssize_t n = 0; finished && (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
            out.append(buffer, n);
        ::close(terminal);
        if (!finished)
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(out).remove(QLatin1Char('\r')), QString::fromUtf8(process.readAllStandardError())};
    }

    // Hides devices as the window does (the only place that hides), before a run.
    static bool hide(const QStringList &nodes)
    {
        StorageService storage(&UserDirs::documentsDir);
        if (!QCoro::waitFor(storage.init()))
            return false;
        for (const QString &node : nodes)
            if (!QCoro::waitFor(storage.setDeviceFacts(
                    outputId(node), DeviceFacts{QStringLiteral("Hidden"), AudioDeviceType::output, 0, true})))
                return false;
        return true;
    }

    // The custom name of each device `list --all --json` shows, by id ("" for none).
    QMap<QString, QString> customNames()
    {
        QMap<QString, QString> names;
        const Run json = sonalyn({QStringLiteral("list"), QStringLiteral("--all"), QStringLiteral("--json")});
        for (const QJsonValue &v : QJsonDocument::fromJson(json.out.toUtf8()).array())
            names.insert(v[QStringLiteral("id")].toString(), v[QStringLiteral("customName")].toString());
        return names;
    }

    // The bodies of every notification shown so far, oldest first.
    QStringList notifications()
    {
        _desktop.dunstctl({QStringLiteral("close-all")});
        QByteArray json;
        _desktop.dunstctl({QStringLiteral("history")}, &json);
        QStringList bodies;
        const QJsonArray all = QJsonDocument::fromJson(json).object().value(QStringLiteral("data")).toArray();
        for (const QJsonValue &n : all.at(0).toArray())
            bodies.prepend(
                n.toObject().value(QStringLiteral("body")).toObject().value(QStringLiteral("data")).toString());
        return bodies;
    }

    void startApp()
    {
        _app = std::make_unique<QProcess>();
        _app->setProcessEnvironment(environment());
        _app->start(QStringLiteral(SONALYN_BINARY), {});
        // Listening, and its first listing done.
        const QString socket = SingleInstance::socketName(_home->storeDir());
        QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(socket) && logText().contains(QStringLiteral("Loaded ")); },
                                 20000),
                 qPrintable(QString::fromUtf8(_app->readAllStandardError())));
    }

    void stopApp()
    {
        if (!_app)
            return;
        _app->terminate();
        if (!_app->waitForFinished(10000))
            _app->kill();
        _app.reset();
    }

    QString logText() const
    {
        QString text;
        QDirIterator it(_home->logsDir(), {QStringLiteral("sonalyn-*.log")}, QDir::Files);
        while (it.hasNext())
            text += QString::fromUtf8(readAll(it.next()));
        return text;
    }

    // The running copy, when asked for, wrote what the command asked.
    void expectDoneBy(bool running, const QString &logLine)
    {
        if (running)
            QTRY_VERIFY2(logText().contains(logLine), qPrintable(logText()));
        else
            QVERIFY(!logText().contains(logLine)); // a command keeps no log of the program's
    }

    static void addRunning() { QTest::addColumn<bool>("running"); }

private slots:
    void initTestCase()
    {
        for (const char *program : {"Xvfb", "dbus-daemon", "dunst", "dunstctl", "pactl", "parec"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(program)).isEmpty(),
                     "not installed (./dev.sh installs it)");
        const QString failed = _desktop.start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        _desktop.spawn(QStringLiteral("dunst"), {});
        QVERIFY(QTest::qWaitFor([this] { return _desktop.dunstctl({QStringLiteral("is-paused")}) == 0; }, 10000));
    }

    void init()
    {
        _server = std::make_unique<PrivateSoundServer>();
        const QString failed = _server->start();
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(_server->loadSink(QStringLiteral("desk"), QStringLiteral("Desk Speakers")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("hdmi"), QStringLiteral("HDMI Output")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("line_a"), QStringLiteral("Line Out")) >= 0);
        QVERIFY(_server->loadSink(QStringLiteral("line_b"), QStringLiteral("Line Out")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("mic"), QStringLiteral("USB Mic")) >= 0);
        QVERIFY(_server->setDefaultSink(QStringLiteral("desk")));
        _home = std::make_unique<TestHome>();
        QVERIFY(seedSettings(*_home)); // autoUpdate off: no test asks the maker's server
    }

    void cleanup()
    {
        stopApp();
        _home.reset();
        _server.reset();
    }

    void wrongUsageIsTold_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("default without a name") << QStringList{QStringLiteral("default")};
        QTest::newRow("default with two")
            << QStringList{QStringLiteral("default"), QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("both kinds") << QStringList{QStringLiteral("list"), QStringLiteral("--outputs"),
                                                   QStringLiteral("--inputs")};
        QTest::newRow("a blank new name")
            << QStringList{QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("  ")};
        QTest::newRow("a new name longer than a card takes")
            << QStringList{QStringLiteral("rename"), QStringLiteral("desk"), QString(257, QLatin1Char('x'))};
        QTest::newRow("a new name with a tab")
            << QStringList{QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("Desk\tLeft")};
        QTest::newRow("a new name of two lines")
            << QStringList{QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("Desk\nLeft")};
        QTest::newRow("a terminal's escape in a new name")
            << QStringList{QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("\u001b[31mDesk")};
        QTest::newRow("next with a name") << QStringList{QStringLiteral("next"), QStringLiteral("desk")};
        QTest::newRow("no such command") << QStringList{QStringLiteral("frobnicate")};
    }
    void wrongUsageIsTold()
    {
        QFETCH(QStringList, arguments);
        const Run run = sonalyn(arguments);
        QCOMPARE(run.code, 64);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral("--help")), qPrintable(run.err));
        QCOMPARE(_server->defaultSink(), QStringLiteral("desk"));
    }

    void eachCommandHasHelp()
    {
        for (const char *command : {"list", "default", "next", "rename", "test-sound"}) {
            const Run run = sonalyn({QLatin1String(command), QStringLiteral("--help")});
            QCOMPARE(run.code, 0);
            QVERIFY2(run.out.startsWith(QStringLiteral("Usage: sonalyn ") + QLatin1String(command)),
                     qPrintable(run.out));
        }
        const Run run = sonalyn({QStringLiteral("--help")});
        QCOMPARE(run.code, 0);
        QVERIFY2(run.out.contains(QStringLiteral("test-sound")), qPrintable(run.out));
    }

    // The program's --help says what each command does, a line each.
    void theHelpSaysWhatEachCommandDoes()
    {
        const Run run = sonalyn({QStringLiteral("--help")});
        QCOMPARE(run.code, 0);
        for (const char *command : {"list", "default", "next", "rename", "test-sound"})
            QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("^  ") + QLatin1String(command) +
                                                             QStringLiteral(" +[A-Z][a-z]+ \\w"),
                                                         QRegularExpression::MultilineOption)),
                     qPrintable(run.out));
    }

    // A slip in an option's name is told as such, whatever the command
    // takes, and nothing is done.
    void aWrongOptionIsNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("option");
        QTest::newRow("list, in another case")
            << QStringList{QStringLiteral("list"), QStringLiteral("--Json")} << QStringLiteral("--Json");
        QTest::newRow("list, a short one")
            << QStringList{QStringLiteral("list"), QStringLiteral("-j")} << QStringLiteral("-j");
        QTest::newRow("next") << QStringList{QStringLiteral("next"), QStringLiteral("--Input")}
                              << QStringLiteral("--Input");
        QTest::newRow("default, before the name")
            << QStringList{QStringLiteral("default"), QStringLiteral("--Quiet"), QStringLiteral("hdmi")}
            << QStringLiteral("--Quiet");
        QTest::newRow("rename, after the names") << QStringList{QStringLiteral("rename"), QStringLiteral("hdmi"),
                                                                QStringLiteral("TV"), QStringLiteral("--Clear")}
                                                 << QStringLiteral("--Clear");
        QTest::newRow("test-sound, an option of another command")
            << QStringList{QStringLiteral("test-sound"), QStringLiteral("--input"), QStringLiteral("hdmi")}
            << QStringLiteral("--input");
    }
    void aWrongOptionIsNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, option);
        const QByteArray stored = readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm"));
        const Run run = sonalyn(arguments);
        QCOMPARE(run.code, 64);
        QVERIFY(run.out.isEmpty());
        QCOMPARE(run.err.section(u'\n', 0, 0),
                 QStringLiteral("sonalyn ") + arguments.first() + QStringLiteral(": unknown option ") + option);
        QCOMPARE(_server->defaultSink(), QStringLiteral("desk"));
        QCOMPARE(readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm")), stored);
    }

    // An output and an input of one name, as a headset has: rename tells
    // them apart by --output and --input, and without either lists both.
    void renameTakesTheKind_data()
    {
        addRunning();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output"); // the custom names after ("" for none)
        QTest::addColumn<QString>("input");
        const QString headset = QStringLiteral("USB Headset");
        const QString rename = QStringLiteral("rename");
        QTest::newRow("the output") << false
                                    << QStringList{rename, QStringLiteral("--output"), headset,
                                                   QStringLiteral("Speakers")}
                                    << 0 << QStringLiteral("Speakers") << QStringLiteral("Mic");
        for (bool running : {false, true})
            QTest::addRow("the input, %s", running ? "running" : "not running")
                << running
                << QStringList{rename, QStringLiteral("--input"), QStringLiteral("usb headset"),
                               QStringLiteral("Headset Mic")}
                << 0 << QString() << QStringLiteral("Headset Mic");
        QTest::newRow("the option after the names")
            << false << QStringList{rename, headset, QStringLiteral("Headset Mic"), QStringLiteral("--input")} << 0
            << QString() << QStringLiteral("Headset Mic");
        QTest::newRow("the input's name cleared")
            << false << QStringList{rename, QStringLiteral("--clear"), QStringLiteral("--input"), headset} << 0
            << QString() << QString();
        QTest::newRow("neither, by the name both have")
            << false << QStringList{rename, headset, QStringLiteral("X")} << 2 << QString() << QStringLiteral("Mic");
        QTest::newRow("both options") << false
                                      << QStringList{rename, QStringLiteral("--output"), QStringLiteral("--input"),
                                                     headset, QStringLiteral("X")}
                                      << 64 << QString() << QStringLiteral("Mic");
    }
    void renameTakesTheKind()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, input);
        QVERIFY(_server->loadSink(QStringLiteral("headset"), QStringLiteral("USB Headset")) >= 0);
        QVERIFY(_server->loadSource(QStringLiteral("headset_mic"), QStringLiteral("USB Headset")) >= 0);
        const QString headsetOut = outputId(QStringLiteral("headset"));
        const QString headsetIn = AudioDevice::linuxIdFor(AudioDeviceType::input, QStringLiteral("headset_mic"));
        QCOMPARE(sonalyn({QStringLiteral("rename"), headsetIn, QStringLiteral("Mic")}).code, 0);
        if (running)
            startApp();
        const Run run = sonalyn(arguments);
        QVERIFY2(run.code == status, qPrintable(run.err));
        if (status == 2)
            QVERIFY2(run.err.contains(headsetOut) && run.err.contains(headsetIn), qPrintable(run.err));
        const QMap<QString, QString> names = customNames();
        QCOMPARE(names.value(headsetOut), output);
        QCOMPARE(names.value(headsetIn), input);
    }

    // A name another device of the same kind goes by is refused, naming
    // that device, and nothing is stored. Its own name, in any case, is no
    // other's, and a device of the other kind may have it too.
    void aNameInUseIsRefused_data()
    {
        addRunning();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("other"); // the id the refusal names; none: renamed
        const QString rename = QStringLiteral("rename");
        const QString hdmi = QStringLiteral("hdmi");
        for (bool running : {false, true}) {
            const char *mode = running ? "running" : "not running";
            QTest::addRow("another output's system name, %s", mode)
                << running << QStringList{rename, hdmi, QStringLiteral("Desk Speakers")}
                << outputId(QStringLiteral("desk"));
            QTest::addRow("its own name in another case, %s", mode)
                << running << QStringList{rename, outputId(QStringLiteral("line_a")), QStringLiteral("STUDIO")}
                << QString();
        }
        QTest::newRow("in another case") << false << QStringList{rename, hdmi, QStringLiteral("desk SPEAKERS")}
                                         << outputId(QStringLiteral("desk"));
        QTest::newRow("another output's custom name")
            << false << QStringList{rename, hdmi, QStringLiteral("studio")} << outputId(QStringLiteral("line_a"));
        QTest::newRow("a twin's name") << false << QStringList{rename, hdmi, QStringLiteral("Line Out")}
                                       << outputId(QStringLiteral("line_b"));
        QTest::newRow("the name of an output that is away")
            << false << QStringList{rename, hdmi, QStringLiteral("Kitchen")} << outputId(QStringLiteral("kitchen"));
        QTest::newRow("its own system name")
            << false << QStringList{rename, QStringLiteral("desk"), QStringLiteral("Desk Speakers")} << QString();
        QTest::newRow("an output's name for an input")
            << false
            << QStringList{rename, QStringLiteral("--input"), QStringLiteral("usb"), QStringLiteral("Desk Speakers")}
            << QString();
    }
    void aNameInUseIsRefused()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        QFETCH(QString, other);
        QCOMPARE(sonalyn({QStringLiteral("rename"), outputId(QStringLiteral("line_a")), QStringLiteral("Studio")}).code,
                 0);
        {
            StorageService storage(&UserDirs::documentsDir); // an output named once, not connected now
            QVERIFY(QCoro::waitFor(storage.init()));
            QVERIFY(
                QCoro::waitFor(storage.setCustomName(outputId(QStringLiteral("kitchen")), QStringLiteral("Kitchen"))));
            QVERIFY(QCoro::waitFor(storage.setDeviceFacts(
                outputId(QStringLiteral("kitchen")),
                DeviceFacts{QStringLiteral("Kitchen Speaker"), AudioDeviceType::output, 1, false})));
        }
        if (running)
            startApp();
        const QByteArray stored = readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm"));
        const Run run = sonalyn(arguments);
        if (other.isEmpty()) {
            QVERIFY2(run.code == 0, qPrintable(run.err));
            QVERIFY(customNames().values().contains(arguments.last()));
            return;
        }
        QCOMPARE(run.code, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.err.contains(QStringLiteral(" already (")) && run.err.contains(other), qPrintable(run.err));
        QCOMPARE(readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm")), stored);
    }

    // In a terminal, `list` prints columns under a header, and a device's
    // name once; piped, it keeps its tab-separated lines (above), and
    // --json is JSON wherever it goes.
    void aTerminalGetsColumns_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void aTerminalGetsColumns()
    {
        QFETCH(bool, running);
        QVERIFY(hide({QStringLiteral("line_b")}));
        QCOMPARE(sonalyn({QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("My Desk")}).code, 0);
        if (running)
            startApp();
        const Run table = inTerminal({QStringLiteral("list"), QStringLiteral("--all")});
        QVERIFY2(table.code == 0, qPrintable(table.err));
        const QStringList lines = table.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        const QString header = lines.first();
        QVERIFY2(header.startsWith(QStringLiteral("  NAME ")), qPrintable(table.out));
        const qsizetype systemAt = header.indexOf(QStringLiteral("SYSTEM NAME"));
        const qsizetype idAt = header.indexOf(QStringLiteral("ID"));
        const qsizetype typeAt = header.indexOf(QStringLiteral("TYPE"));
        QVERIFY2(systemAt > 0 && idAt > systemAt && typeAt > idAt, qPrintable(header));
        // By node: the row's start, what its system name column holds, its type.
        const QList<std::tuple<QString, QString, QString, QString>> rows{
            {QStringLiteral("desk"), QStringLiteral("* My Desk"), QStringLiteral("Desk Speakers"),
             QStringLiteral("output")},
            {QStringLiteral("hdmi"), QStringLiteral("  HDMI Output"), QString(), QStringLiteral("output")},
            {QStringLiteral("line_b"), QStringLiteral("  Line Out"), QString(), QStringLiteral("output (hidden)")},
        };
        for (const auto &[node, start, system, type] : rows) {
            const QString id = outputId(node);
            const auto row =
                std::find_if(lines.begin(), lines.end(), [&id](const QString &l) { return l.contains(id); });
            QVERIFY2(row != lines.end(), qPrintable(table.out));
            QVERIFY2(row->startsWith(start) && row->indexOf(id) == idAt, qPrintable(*row));
            QCOMPARE(row->mid(systemAt, idAt - systemAt).trimmed(), system);
            QCOMPARE(row->mid(typeAt), type);
        }
        const Run mic = inTerminal({QStringLiteral("list"), QStringLiteral("--inputs")});
        QVERIFY2(mic.out.section(u'\n', 1, 1).startsWith(QStringLiteral("* USB Mic ")), qPrintable(mic.out));
        QCOMPARE(mic.out.count(QStringLiteral("USB Mic")), 1);

        const Run json = inTerminal({QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(json.code, 0);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.array().size() == 4, qPrintable(json.out));
    }

    // A rename that sets off a compaction the disk refuses (a folder where
    // the compaction file goes) is saved all the same: the command says so,
    // and the failed compaction is a warning, in the program's log when it
    // did the work, on standard error when the command did.
    void aRenameIsSavedWhenItsCompactionFails_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void aRenameIsSavedWhenItsCompactionFails()
    {
        QFETCH(bool, running);
        const QString id = outputId(QStringLiteral("hdmi"));
        QByteArray frames; // 60 superseded: the next rename of it compacts
        for (int i = 0; i < 61; ++i)
            frames += BoxCodec::encodePut(id, QStringLiteral("Name %1").arg(i)).value();
        QVERIFY(writeFile(_home->storeDir() + QStringLiteral("/devicenames.dolm"), frames));
        QVERIFY(QDir().mkpath(_home->storeDir() + QStringLiteral("/devicenames.dolmc")));
        if (running)
            startApp();
        const Run renamed = sonalyn({QStringLiteral("rename"), QStringLiteral("hdmi"), QStringLiteral("TV")});
        QVERIFY2(renamed.code == 0, qPrintable(renamed.err));
        QCOMPARE(renamed.out, QString());
        const QString warning =
            QStringLiteral("The store box \"devicenames\" could not be compacted: Could not create ");
        if (running) {
            QCOMPARE(renamed.err, QString());
            QTRY_VERIFY2(logText().contains(QStringLiteral("[WARN] [StorageService] ") + warning),
                         qPrintable(logText()));
        } else {
            QVERIFY2(renamed.err.startsWith(QStringLiteral("sonalyn: ") + warning), qPrintable(renamed.err));
        }
        stopApp();
        const Run list = sonalyn({QStringLiteral("list")});
        QVERIFY2(list.out.contains(QStringLiteral("  TV\tHDMI Output\t") + id), qPrintable(list.out));
    }

    void listsTheDevicesByTheUsersNames_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void listsTheDevicesByTheUsersNames()
    {
        QFETCH(bool, running);
        if (running)
            startApp();
        const Run renamed =
            sonalyn({QStringLiteral("rename"), QStringLiteral("desk speakers"), QStringLiteral("Desk")});
        QCOMPARE(renamed.code, 0);
        expectDoneBy(running,
                     QStringLiteral("Renamed ") + outputId(QStringLiteral("desk")) + QStringLiteral(" to \"Desk\""));

        const Run list = sonalyn({QStringLiteral("list")});
        QCOMPARE(list.code, 0);
        QVERIFY2(list.out.contains(QStringLiteral("* Desk\tDesk Speakers\t") + outputId(QStringLiteral("desk")) +
                                   QStringLiteral("\toutput\n")),
                 qPrintable(list.out));
        QVERIFY(list.out.contains(QStringLiteral("  HDMI Output\tHDMI Output\t")));
        QCOMPARE(sonalyn({QStringLiteral("list"), QStringLiteral("--inputs")}).out.count(QLatin1Char('\n')), 1);
        QVERIFY(
            !sonalyn({QStringLiteral("list"), QStringLiteral("--outputs")}).out.contains(QStringLiteral("USB Mic")));

        const Run json = sonalyn({QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(json.code, 0);
        const QJsonArray devices = QJsonDocument::fromJson(json.out.toUtf8()).array();
        QCOMPARE(devices.size(), 5);
        QJsonObject desk, hdmi;
        for (const QJsonValue &v : devices) {
            if (v[QStringLiteral("id")] == outputId(QStringLiteral("desk")))
                desk = v.toObject();
            if (v[QStringLiteral("id")] == outputId(QStringLiteral("hdmi")))
                hdmi = v.toObject();
        }
        QCOMPARE(desk, (QJsonObject{{QStringLiteral("name"), QStringLiteral("Desk")},
                                    {QStringLiteral("customName"), QStringLiteral("Desk")},
                                    {QStringLiteral("systemName"), QStringLiteral("Desk Speakers")},
                                    {QStringLiteral("id"), outputId(QStringLiteral("desk"))},
                                    {QStringLiteral("type"), QStringLiteral("output")},
                                    {QStringLiteral("default"), true},
                                    {QStringLiteral("hidden"), false}}));
        QVERIFY(hdmi[QStringLiteral("customName")].isNull());
        QCOMPARE(hdmi[QStringLiteral("default")], QJsonValue(false));
    }

    // The command opens the store itself and cuts a damaged tail off: what
    // it says of that goes to standard error, and standard output stays JSON.
    void aRepairAtOpenLeavesTheJsonAlone()
    {
        const QString id = outputId(QStringLiteral("hdmi"));
        const QByteArray kept = BoxCodec::encodePut(id, QStringLiteral("TV")).value();
        const QByteArray torn = BoxCodec::encodePut(id, QStringLiteral("Lost")).value().chopped(3);
        QVERIFY(writeFile(_home->storeDir() + QStringLiteral("/devicenames.dolm"), kept + torn));
        const Run json = sonalyn({QStringLiteral("list"), QStringLiteral("--json")});
        QCOMPARE(json.code, 0);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json.out.toUtf8(), &error);
        QVERIFY2(error.error == QJsonParseError::NoError && document.isArray(), qPrintable(json.out));
        QVERIFY2(json.err.contains(QStringLiteral("Recovering corrupted box.\n")), qPrintable(json.err));
        QStringList names;
        for (const QJsonValue &v : document.array())
            names << v[QStringLiteral("name")].toString();
        QVERIFY2(names.contains(QStringLiteral("TV")), qPrintable(names.join(QLatin1Char(','))));
        QCOMPARE(readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm")), kept);
    }

    // NAME as a custom name, a system name, an id, in any case, or a prefix.
    void defaultFindsTheDeviceByName_data()
    {
        addRunning();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("sink");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("said");
        for (bool running : {false, true}) {
            const char *mode = running ? "running" : "not running";
            QTest::addRow("custom name, %s", mode)
                << running << QStringList{QStringLiteral("tv")} << QStringLiteral("hdmi") << QString()
                << QStringLiteral("Output: TV");
            QTest::addRow("system name in another case, %s", mode)
                << running << QStringList{QStringLiteral("DESK SPEAKERS")} << QStringLiteral("desk") << QString()
                << QStringLiteral("Output: Desk Speakers");
            QTest::addRow("the system name of a renamed device, %s", mode)
                << running << QStringList{QStringLiteral("hdmi output")} << QStringLiteral("hdmi") << QString()
                << QStringLiteral("Output: TV");
            QTest::addRow("id, %s", mode)
                << running << QStringList{outputId(QStringLiteral("line_b"))} << QStringLiteral("line_b") << QString()
                << QStringLiteral("Output: Line Out");
            QTest::addRow("a prefix, %s", mode)
                << running << QStringList{QStringLiteral("de")} << QStringLiteral("desk") << QString()
                << QStringLiteral("Output: Desk Speakers");
            QTest::addRow("an input, %s", mode)
                << running << QStringList{QStringLiteral("--input"), QStringLiteral("usb")} << QString()
                << QStringLiteral("mic") << QStringLiteral("Input: USB Mic");
        }
    }
    void defaultFindsTheDeviceByName()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        QFETCH(QString, sink);
        QFETCH(QString, source);
        QFETCH(QString, said);
        QVERIFY(_server->setDefaultSink(QStringLiteral("line_a")));
        QCOMPARE(sonalyn({QStringLiteral("rename"), QStringLiteral("HDMI"), QStringLiteral("TV")}).code, 0);
        if (running)
            startApp();
        const qsizetype before = notifications().size();
        const Run run = sonalyn(QStringList{QStringLiteral("default")} + arguments);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QCOMPARE(run.out, said + QLatin1Char('\n'));
        if (!sink.isEmpty())
            QTRY_COMPARE(_server->defaultSink(), sink);
        if (!source.isEmpty())
            QTRY_COMPARE(_server->defaultSource(), source);
        QTRY_COMPARE(notifications().mid(before), QStringList{said});
    }

    void namesThatAreNotOneDeviceAreRefused_data()
    {
        addRunning();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("listed");
        const QStringList lines{outputId(QStringLiteral("line_a")), outputId(QStringLiteral("line_b"))};
        for (bool running : {false, true}) {
            const char *mode = running ? "running" : "not running";
            QTest::addRow("two devices by one name, %s", mode)
                << running << QStringList{QStringLiteral("default"), QStringLiteral("line out")} << 2 << lines;
            QTest::addRow("a prefix of two, %s", mode)
                << running << QStringList{QStringLiteral("rename"), QStringLiteral("li"), QStringLiteral("X")} << 2
                << lines;
            QTest::addRow("no such output, %s", mode)
                << running << QStringList{QStringLiteral("default"), QStringLiteral("Kitchen")} << 1
                << QStringList{QStringLiteral("Desk Speakers"), QStringLiteral("HDMI Output")};
            QTest::addRow("an input is no output, %s", mode)
                << running << QStringList{QStringLiteral("test-sound"), QStringLiteral("USB Mic")} << 1
                << QStringList{QStringLiteral("Desk Speakers")};
        }
    }
    void namesThatAreNotOneDeviceAreRefused()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, listed);
        if (running)
            startApp();
        const QByteArray stored = readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm"));
        const Run run = sonalyn(arguments);
        QCOMPARE(run.code, status);
        QVERIFY(run.out.isEmpty());
        for (const QString &name : listed)
            QVERIFY2(run.err.contains(name), qPrintable(run.err));
        QCOMPARE(_server->defaultSink(), QStringLiteral("desk"));
        QCOMPARE(readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm")), stored);
    }

    // Quotes, other scripts, leading dashes, a bare dash: names, as typed.
    void hostileNamesAreTakenLiterally_data()
    {
        addRunning();
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("afterDashes"); // a name that is also an option's needs "--"
        for (bool running : {false, true}) {
            const char *mode = running ? "running" : "not running";
            QTest::addRow("quotes, %s", mode) << running << QStringLiteral("\"Studio\" 'Monitor'") << false;
            QTest::addRow("other scripts, %s", mode) << running << QStringLiteral("Kopfhörer 🎧 耳机") << false;
            QTest::addRow("a leading dash, %s", mode) << running << QStringLiteral("-Desk-") << false;
            QTest::addRow("a bare dash, %s", mode) << running << QStringLiteral("-") << false;
            QTest::addRow("an option's spelling, %s", mode) << running << QStringLiteral("--input") << true;
        }
    }
    void hostileNamesAreTakenLiterally()
    {
        QFETCH(bool, running);
        QFETCH(QString, name);
        QFETCH(bool, afterDashes);
        if (running)
            startApp();
        const QStringList dashes = afterDashes ? QStringList{QStringLiteral("--")} : QStringList{};
        const Run renamed =
            sonalyn(QStringList{QStringLiteral("rename")} + dashes + QStringList{QStringLiteral("hdmi"), name});
        QVERIFY2(renamed.code == 0, qPrintable(renamed.err));
        const QJsonArray devices =
            QJsonDocument::fromJson(sonalyn({QStringLiteral("list"), QStringLiteral("--json")}).out.toUtf8()).array();
        QVERIFY(std::any_of(devices.begin(), devices.end(),
                            [&name](const QJsonValue &v) { return v[QStringLiteral("customName")] == name; }));
        const Run made =
            sonalyn(QStringList{QStringLiteral("default"), QStringLiteral("--quiet")} + dashes + QStringList{name});
        QVERIFY2(made.code == 0, qPrintable(made.err));
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("hdmi"));
        QVERIFY(made.out.isEmpty());
        QCOMPARE(
            sonalyn(QStringList{QStringLiteral("rename"), QStringLiteral("--clear")} + dashes + QStringList{name}).code,
            0);
        QVERIFY(!sonalyn({QStringLiteral("list")}).out.contains(name + QLatin1Char('\t')));
    }

    // One key cycles through the outputs in the window's order; each switch
    // is announced, unless quiet.
    void nextCyclesThroughTheOutputs_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void nextCyclesThroughTheOutputs()
    {
        QFETCH(bool, running);
        if (running)
            startApp();
        QStringList order; // the shown names, as the window lists them
        for (const QString &line :
             sonalyn({QStringLiteral("list"), QStringLiteral("--outputs")}).out.split(u'\n', Qt::SkipEmptyParts))
            order << line.mid(2).section(u'\t', 2, 2);
        QCOMPARE(order.size(), 4);
        QVERIFY(_server->setDefaultSink(QStringLiteral("desk")));
        const qsizetype first = order.indexOf(outputId(QStringLiteral("desk")));
        QVERIFY(first >= 0);
        const qsizetype before = notifications().size();
        QStringList announced;
        for (qsizetype step = 1; step <= order.size(); ++step) {
            const Run run = sonalyn({QStringLiteral("next")});
            QVERIFY2(run.code == 0, qPrintable(run.err));
            const QString expected = order[(first + step) % order.size()];
            QTRY_COMPARE(outputId(_server->defaultSink()), expected);
            announced << run.out.trimmed();
            QTRY_COMPARE(notifications().mid(before), announced);
        }
        QCOMPARE(outputId(_server->defaultSink()), outputId(QStringLiteral("desk"))); // round again
        const Run quiet = sonalyn({QStringLiteral("next"), QStringLiteral("--quiet")});
        QCOMPARE(quiet.code, 0);
        QVERIFY(quiet.out.isEmpty());
        QTRY_VERIFY(outputId(_server->defaultSink()) == order[(first + 1) % order.size()]);
        QTest::qWait(300);
        QCOMPARE(notifications().mid(before), announced);
    }

    // A device the user hid leaves `list`, but not `list --all`, nor the
    // round of `next` when it is the default.
    void hiddenDevicesLeaveTheList_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void hiddenDevicesLeaveTheList()
    {
        QFETCH(bool, running);
        // Hidden by the window (the only place that hides), before this run.
        {
            StorageService storage(&UserDirs::documentsDir);
            QVERIFY(QCoro::waitFor(storage.init()));
            QVERIFY(QCoro::waitFor(
                storage.setDeviceFacts(outputId(QStringLiteral("hdmi")),
                                       DeviceFacts{QStringLiteral("HDMI Output"), AudioDeviceType::output, 0, true})));
        }
        if (running)
            startApp();
        QVERIFY(!sonalyn({QStringLiteral("list")}).out.contains(QStringLiteral("HDMI Output")));
        const Run all = sonalyn({QStringLiteral("list"), QStringLiteral("--all"), QStringLiteral("--json")});
        QCOMPARE(all.code, 0);
        const QJsonArray devices = QJsonDocument::fromJson(all.out.toUtf8()).array();
        QCOMPARE(devices.size(), 5);
        for (const QJsonValue &v : devices)
            QCOMPARE(v[QStringLiteral("hidden")].toBool(), v[QStringLiteral("id")] == outputId(QStringLiteral("hdmi")));
        // Still found by name: hiding is about the lists.
        QCOMPARE(sonalyn({QStringLiteral("default"), QStringLiteral("--quiet"), QStringLiteral("hdmi")}).code, 0);
        QTRY_COMPARE(_server->defaultSink(), QStringLiteral("hdmi"));
        const Run next = sonalyn({QStringLiteral("next")});
        QCOMPARE(next.code, 0);
        QTRY_VERIFY(_server->defaultSink() != QStringLiteral("hdmi"));
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(sonalyn({QStringLiteral("next"), QStringLiteral("--quiet")}).code, 0);
            QTest::qWait(50);
            QVERIFY(_server->defaultSink() != QStringLiteral("hdmi"));
        }
    }

    void theTestSoundPlaysOnThatOutput_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void theTestSoundPlaysOnThatOutput()
    {
        QFETCH(bool, running);
        if (running)
            startApp();
        PrivateSoundServer::Recording hdmi(*_server, QStringLiteral("hdmi.monitor"));
        PrivateSoundServer::Recording desk(*_server, QStringLiteral("desk.monitor"));
        QTest::qWait(200);
        const Run run = sonalyn({QStringLiteral("test-sound"), QStringLiteral("hdmi")});
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QTRY_VERIFY(hdmi.peak() > 0.1);
        QVERIFY(desk.peak() < 0.01);
    }

    void aServerThatIsDownIsTold_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void aServerThatIsDownIsTold()
    {
        QFETCH(bool, running);
        if (running)
            startApp();
        _server->stop();
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("default"), QStringLiteral("desk")},
              QStringList{QStringLiteral("next")}}) {
            Run run;
            // The running copy learns of it from the server's going.
            QTRY_COMPARE_WITH_TIMEOUT((run = sonalyn(arguments)).code, 3, 10000);
            QVERIFY2(run.err.contains(QStringLiteral("no audio devices")), qPrintable(run.err));
        }
    }

    // No sound server at all: the message says it can't be reached, in the
    // program's copy too, which shows its placeholders meanwhile.
    void aMissingServerIsNamed_data()
    {
        addRunning();
        QTest::newRow("not running") << false;
        QTest::newRow("running") << true;
    }
    void aMissingServerIsNamed()
    {
        QFETCH(bool, running);
        _server->stop();
        if (running)
            startApp();
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("list")}, QStringList{QStringLiteral("default"), QStringLiteral("desk")},
              QStringList{QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("Desk")}}) {
            const Run run = sonalyn(arguments);
            QCOMPARE(run.code, 3);
            QVERIFY2(run.err.startsWith(QStringLiteral("sonalyn: no audio devices now: can't reach the sound server "
                                                       "(PulseAudio or PipeWire)")),
                     qPrintable(run.err));
        }
    }

    // The devices you hid are still found by name, so a list of candidates
    // names them, and marks them.
    void candidatesYouHidAreMarked_data()
    {
        addRunning();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no such output") << false << QStringList{QStringLiteral("default"), QStringLiteral("Kitchen")}
                                        << 1 << QStringLiteral("hdmi") << QStringLiteral("desk");
        for (bool running : {false, true})
            QTest::addRow("more than one fits, %s", running ? "running" : "not running")
                << running << QStringList{QStringLiteral("default"), QStringLiteral("line out")} << 2
                << QStringLiteral("line_b") << QStringLiteral("line_a");
    }
    void candidatesYouHidAreMarked()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, hidden);
        QFETCH(QString, shown);
        QVERIFY(hide({hidden}));
        if (running)
            startApp();
        const Run run = sonalyn(arguments);
        QCOMPARE(run.code, status);
        QVERIFY2(run.err.contains(outputId(hidden) + QStringLiteral(" (hidden)\n")), qPrintable(run.err));
        QVERIFY2(run.err.contains(outputId(shown) + QLatin1Char('\n')), qPrintable(run.err));
    }

    // Two outputs the system describes alike ("Line Out", on the nodes line_a
    // and line_b) each carry what tells them apart wherever a list names them.
    void twinsAreToldApartInEveryList_data()
    {
        addRunning();
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shape"); // %1: the node
        for (bool running : {false, true}) {
            const char *how = running ? "running" : "not running";
            QTest::addRow("piped, %s", how) << running << QStringList{QStringLiteral("list")} << false << 0
                                            << QStringLiteral("  Line Out (%1)\tLine Out\t");
            QTest::addRow("in a terminal, %s", how)
                << running << QStringList{QStringLiteral("list")} << true << 0 << QStringLiteral("  Line Out (%1) ");
            QTest::addRow("json, %s", how) << running << QStringList{QStringLiteral("list"), QStringLiteral("--json")}
                                           << false << 0 << QStringLiteral("\"detail\": \"%1\"");
            QTest::addRow("candidates, %s", how)
                << running << QStringList{QStringLiteral("default"), QStringLiteral("line out")} << false << 2
                << QStringLiteral("  Line Out (%1)  ");
        }
    }
    void twinsAreToldApartInEveryList()
    {
        QFETCH(bool, running);
        QFETCH(QStringList, arguments);
        QFETCH(bool, terminal);
        QFETCH(int, status);
        QFETCH(QString, shape);
        if (running)
            startApp();
        const Run run = terminal ? inTerminal(arguments) : sonalyn(arguments);
        QCOMPARE(run.code, status);
        const QString text = run.out + run.err;
        for (const QString &node : {QStringLiteral("line_a"), QStringLiteral("line_b")})
            QVERIFY2(text.contains(shape.arg(node)), qPrintable(text));
        // A device without a twin is listed as before.
        QVERIFY2(!text.contains(QStringLiteral("HDMI Output (")), qPrintable(text));
    }

    // The shells complete the commands and the device names there are now.
    void theShellsCompleteDeviceNames_data()
    {
        QTest::addColumn<QString>("shell");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("bash, a command") << QStringLiteral("bash") << QStringLiteral("sonalyn def")
                                         << QStringList{QStringLiteral("default")};
        QTest::newRow("bash, an output") << QStringLiteral("bash") << QStringLiteral("sonalyn default de")
                                         << QStringList{QStringLiteral("Desk\\ Speakers")};
        QTest::newRow("bash, after a quote") << QStringLiteral("bash") << QStringLiteral("sonalyn default \"tv")
                                             << QStringList{QStringLiteral("TV\\ Room")};
        QTest::newRow("bash, an input") << QStringLiteral("bash") << QStringLiteral("sonalyn default --input u")
                                        << QStringList{QStringLiteral("USB\\ Mic")};
        QTest::newRow("bash, an option") << QStringLiteral("bash") << QStringLiteral("sonalyn list --j")
                                         << QStringList{QStringLiteral("--json")};
        QTest::newRow("fish, an output") << QStringLiteral("fish") << QStringLiteral("sonalyn default De")
                                         << QStringList{QStringLiteral("Desk Speakers")};
        QTest::newRow("fish, an input") << QStringLiteral("fish") << QStringLiteral("sonalyn default --input U")
                                        << QStringList{QStringLiteral("USB Mic")};
        QTest::newRow("fish, a command") << QStringLiteral("fish") << QStringLiteral("sonalyn ne")
                                         << QStringList{QStringLiteral("next")};
        // A rename of one kind offers no device of the other.
        QTest::newRow("bash, a rename of an output")
            << QStringLiteral("bash") << QStringLiteral("sonalyn rename --output u") << QStringList{};
        QTest::newRow("fish, a rename of an input")
            << QStringLiteral("fish") << QStringLiteral("sonalyn rename --input De") << QStringList{};
    }
    void theShellsCompleteDeviceNames()
    {
        QFETCH(QString, shell);
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QVERIFY2(!QStandardPaths::findExecutable(shell).isEmpty(), "not installed (./dev.sh installs it)");
        QCOMPARE(sonalyn({QStringLiteral("rename"), QStringLiteral("hdmi"), QStringLiteral("TV Room")}).code, 0);
        const QString completions = QStringLiteral(SONALYN_SOURCE_DIR "/host/completions/sonalyn.");
        QString script;
        if (shell == QLatin1String("bash")) {
            // As bash hands the words to the function: the last one as typed so far.
            QString words;
            for (const QString &word : typed.split(u' '))
                words += QLatin1Char('\'') + QString(word).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                         QStringLiteral("' ");
            script = QStringLiteral("source ") + completions + QStringLiteral("bash; COMP_WORDS=(") + words +
                     QStringLiteral("); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _sonalyn; "
                                    "printf '%s\\n' \"${COMPREPLY[@]}\"");
        } else {
            script = QStringLiteral("source ") + completions + QStringLiteral("fish; complete -C '") + typed +
                     QStringLiteral("' | string split -f 1 \\t");
        }
        QProcess process;
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("PATH"),
                   QFileInfo(QStringLiteral(SONALYN_BINARY)).path() + QStringLiteral(":/usr/bin:/bin"));
        process.setProcessEnvironment(env);
        process.start(shell, {QStringLiteral("-c"), script});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), offered);
    }

    // Another process holding the store: a command waits a while for it,
    // then gives up without touching the file.
    void aSecondWriterIsKeptOut()
    {
        QProcess holder;
        QProcessEnvironment env = environment();
        holder.setProcessEnvironment(env);
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-store")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine(), QByteArray("held\n"));
        const QByteArray stored = readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm"));
        const Run refused = sonalyn({QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("Desk")});
        QCOMPARE(refused.code, 4);
        QVERIFY2(refused.err.contains(QStringLiteral("in use")), qPrintable(refused.err));
        QCOMPARE(readAll(_home->storeDir() + QStringLiteral("/devicenames.dolm")), stored);

        // Let go within the wait: the command goes on.
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(QStringLiteral(SONALYN_BINARY),
                    {QStringLiteral("rename"), QStringLiteral("desk"), QStringLiteral("Desk")});
        QTest::qWait(500);
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(later.waitForFinished(20000));
        QCOMPARE(later.exitCode(), 0);
        QVERIFY(sonalyn({QStringLiteral("list")}).out.contains(QStringLiteral("* Desk\tDesk Speakers")));
    }

    // A command and a start at the same moment: the program comes up, and
    // the name is kept, whichever of the two took the store first.
    void aStartAndACommandTogetherLoseNothing()
    {
        for (int round = 1; round <= 5; ++round) {
            const QString name = QStringLiteral("Round %1").arg(round);
            QProcess command;
            command.setProcessEnvironment(environment());
            _app = std::make_unique<QProcess>();
            _app->setProcessEnvironment(environment());
            command.start(QStringLiteral(SONALYN_BINARY), {QStringLiteral("rename"), QStringLiteral("desk"), name});
            _app->start(QStringLiteral(SONALYN_BINARY), {});
            QVERIFY(command.waitForFinished(20000));
            QCOMPARE(command.exitCode(), 0);
            // The program may be up before the command is done (it answered
            // it): its start is heard only now, the wait above being another's.
            QVERIFY(_app->waitForStarted(20000));
            const QString socket = SingleInstance::socketName(_home->storeDir());
            QVERIFY2(QTest::qWaitFor([&] { return QFile::exists(socket); }, 20000),
                     qPrintable(QString::fromUtf8(_app->readAllStandardError())));
            QCOMPARE(_app->state(), QProcess::Running);
            QTRY_VERIFY(sonalyn({QStringLiteral("list")}).out.contains(QLatin1Char(' ') + name + QLatin1Char('\t')));
            stopApp();
        }
    }

    // Short commands in a few streams, one after another, take the store for
    // moments while no program runs. A start among them comes up (it tries
    // again while a command has the store), and no command gives up while
    // the holder is only another command. A holder of the test's own takes
    // and leaves the store far more often still, so that a refused open is
    // often followed at once by a free store; and there are many rounds.
    void aStartAmongShortCommandsIsNeverRefused()
    {
        const QStringList nodes{QStringLiteral("desk"), QStringLiteral("hdmi"), QStringLiteral("usb")};
        for (int round = 1; round <= 12; ++round) {
            QProcess flicker;
            flicker.setProcessEnvironment(environment());
            flicker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--flicker-store")});
            QVERIFY(flicker.waitForReadyRead(10000));
            const auto flickerEnds = qScopeGuard([&flicker] {
                flicker.closeWriteChannel();
                if (!flicker.waitForFinished(10000))
                    flicker.kill();
            });
            std::vector<std::unique_ptr<CommandStream>> streams;
            for (qsizetype s = 0; s < nodes.size(); ++s)
                streams.push_back(std::make_unique<CommandStream>(environment(), [&nodes, s, round](int n) {
                    if (n % 2 == 1)
                        return QStringList{QStringLiteral("list")};
                    return QStringList{QStringLiteral("rename"), nodes[s],
                                       QStringLiteral("Round %1 stream %2 run %3").arg(round).arg(s).arg(n)};
                }));
            // The commands well under way, each round at another moment.
            QTest::qWait(150 + 37 * round);
            _app = std::make_unique<QProcess>();
            _app->setProcessEnvironment(environment());
            _app->start(QStringLiteral(SONALYN_BINARY), {});
            const QString socket = SingleInstance::socketName(_home->storeDir());
            QVERIFY(
                QTest::qWaitFor([&] { return QFile::exists(socket) || _app->state() == QProcess::NotRunning; }, 20000));
            QVERIFY2(
                _app->state() == QProcess::Running,
                qPrintable(
                    QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(_app->readAllStandardError()))));
            QTest::qWait(200); // some commands handed to it too
            for (auto &stream : streams)
                stream->stop();
            QVERIFY(QTest::qWaitFor(
                [&] { return std::all_of(streams.begin(), streams.end(), [](auto &s) { return s->ended(); }); },
                30000));
            for (auto &stream : streams)
                for (qsizetype i = 0; i < stream->runs.size(); ++i)
                    QVERIFY2(stream->runs[i].code == 0 && stream->runs[i].err.isEmpty(),
                             qPrintable(QStringLiteral("round %1, %2: %3 %4")
                                            .arg(round)
                                            .arg(stream->arguments[i].join(u' '))
                                            .arg(stream->runs[i].code)
                                            .arg(stream->runs[i].err)));
            stopApp();
        }
    }

    // SIGTERM while commands keep coming: each command is done exactly once,
    // by the program before it ends or by the command itself once the store
    // is free, and each hears how it went. A stream renames one device to a
    // new name each run, so every frame of the names box is one run's work.
    // The program is stopped a moment first, so that each stream has a
    // command waiting on it, and the signal comes at another moment after it
    // goes on in each row: before (the commands come in while it quits), at
    // once, or while it does them.
    void commandsWhileTheProgramQuitsAreEachDoneOnce_data()
    {
        QTest::addColumn<int>("afterMs"); // from SIGCONT to SIGTERM; -1: SIGTERM first
        QTest::newRow("signalled while stopped") << -1;
        for (int ms : {0, 1, 2, 3, 5, 8, 12})
            QTest::addRow("after %d ms", ms) << ms;
    }
    void commandsWhileTheProgramQuitsAreEachDoneOnce()
    {
        QFETCH(int, afterMs);
        QStringList ids;
        for (const char *node : {"desk", "hdmi", "line_a", "line_b"})
            ids << outputId(QLatin1String(node));
        ids << AudioDevice::linuxIdFor(AudioDeviceType::input, QStringLiteral("mic"));
        for (int extra = 1; extra <= 3; ++extra) {
            const QString node = QStringLiteral("extra_%1").arg(extra);
            QVERIFY(_server->loadSink(node, QStringLiteral("Extra %1").arg(extra)) >= 0);
            ids << outputId(node);
        }
        constexpr int Count = 6;
        startApp();
        std::vector<std::unique_ptr<CommandStream>> streams;
        for (qsizetype s = 0; s < ids.size(); ++s)
            streams.push_back(std::make_unique<CommandStream>(
                environment(),
                [&ids, s](int n) {
                    return QStringList{QStringLiteral("rename"), ids[s],
                                       QStringLiteral("Stream %1 run %2").arg(s).arg(n)};
                },
                Count));
        QVERIFY(QTest::qWaitFor(
            [&] { return std::all_of(streams.begin(), streams.end(), [](auto &s) { return s->runs.size() >= 2; }); },
            20000));
        const pid_t pid = pid_t(_app->processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QTest::qWait(300); // the next command of each stream sent to it meanwhile
        if (afterMs < 0)
            QCOMPARE(::kill(pid, SIGTERM), 0);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        if (afterMs >= 0) {
            ::usleep(useconds_t(afterMs) * 1000);
            QCOMPARE(::kill(pid, SIGTERM), 0);
        }
        QVERIFY(QTest::qWaitFor(
            [&] { return std::all_of(streams.begin(), streams.end(), [](auto &s) { return s->ended(); }); }, 60000));
        QVERIFY(_app->state() == QProcess::NotRunning || _app->waitForFinished(20000));
        QCOMPARE(_app->exitStatus(), QProcess::NormalExit);
        QCOMPARE(_app->exitCode(), 0);
        _app.reset();
        const QString names = _home->storeDir() + QStringLiteral("/devicenames.dolm");
        for (const auto &stream : streams) {
            QCOMPARE(stream->runs.size(), Count);
            for (int i = 0; i < Count; ++i) {
                const QString what = stream->arguments[i].join(u' ') + QStringLiteral(": ");
                QVERIFY2(stream->runs[i].code == 0 && stream->runs[i].err.isEmpty(),
                         qPrintable(what + stream->runs[i].err));
                QVERIFY2(framesWith(names, stream->arguments[i].last()) == 1,
                         qPrintable(what + QStringLiteral("not stored once")));
            }
        }
        const QJsonArray devices =
            QJsonDocument::fromJson(sonalyn({QStringLiteral("list"), QStringLiteral("--json")}).out.toUtf8()).array();
        for (qsizetype s = 0; s < ids.size(); ++s)
            QVERIFY(std::any_of(devices.begin(), devices.end(), [&](const QJsonValue &v) {
                return v[QStringLiteral("id")] == ids[s] &&
                       v[QStringLiteral("customName")] == streams[size_t(s)]->arguments.last().last();
            }));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--hold-store") == 0)
        return holdStore();
    if (argc == 2 && qstrcmp(argv[1], "--flicker-store") == 0)
        return flickerStore();
    TstCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Commands.moc"
