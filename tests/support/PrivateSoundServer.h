#pragma once

#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>
#include <sys/types.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>

// A real sound server of the test's own, with no devices until the test
// loads null sinks and sources: PulseAudio, or the PipeWire stack desktops
// run (pipewire, wireplumber and pipewire-pulse, on a session bus of its
// own), as the test run's SONALYN_TEST_SOUND_SERVER says ("pipewire"; the
// suite runs each sound-server test against both). Its runtime folder is
// private; while this lives, the test process' XDG_RUNTIME_DIR points there
// and nothing else (PULSE_SERVER, a display) can steer a client elsewhere.
// Every process it starts is stopped by its id.
class PrivateSoundServer
{
public:
    enum class Kind { pulseaudio, pipewire };

    static Kind kindOfThisRun()
    {
        return qgetenv("SONALYN_TEST_SOUND_SERVER") == "pipewire" ? Kind::pipewire : Kind::pulseaudio;
    }

    explicit PrivateSoundServer(Kind kind = kindOfThisRun())
        : _kind(kind)
    {
        for (const char *name : {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_CLIENTCONFIG",
                                 "PULSE_COOKIE", "DISPLAY", "WAYLAND_DISPLAY", "PIPEWIRE_REMOTE"}) {
            _saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            qunsetenv(name);
        }
        QDir().mkpath(runtimeDir());
        QDir().mkpath(_dir.path() + QStringLiteral("/home"));
        QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtimeDir().toLocal8Bit());
    }
    ~PrivateSoundServer()
    {
        stop();
        for (const auto &[name, value] : _saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    Kind kind() const { return _kind; }
    QString runtimeDir() const { return _dir.path() + QStringLiteral("/runtime"); }
    QString socketPath() const { return runtimeDir() + QStringLiteral("/pulse/native"); }

    // Starts the server and waits until it takes clients; empty, or why not.
    QString start() { return _kind == Kind::pipewire ? startPipeWire() : startPulseAudio(); }

    // Ends the server, by the ids of its processes, and waits until they have gone.
    void stop()
    {
        for (auto &tone : _tones)
            end(*tone);
        _tones.clear();
        for (auto it = _processes.rbegin(); it != _processes.rend(); ++it)
            end(**it);
        _processes.clear();
        _busAddress.clear();
    }

    // Loads a null sink or source; its module index, or -1.
    int loadSink(const QString &name, const QString &description)
    {
        // PulseAudio takes the description as a property list, quotes
        // unescaped; pipewire-pulse takes the property itself and keeps the
        // escapes of a list.
        if (_kind == Kind::pipewire)
            return load(QStringLiteral("module-null-sink"),
                        {QStringLiteral("sink_name=") + name,
                         QStringLiteral("device.description='") + description + QLatin1Char('\'')});
        return load(QStringLiteral("module-null-sink"),
                    {QStringLiteral("sink_name=") + name, QStringLiteral("sink_properties='device.description=\"") +
                                                              escaped(description) + QStringLiteral("\"'")});
    }
    // A silent input.
    int loadSource(const QString &name, const QString &description)
    {
        // pipewire-pulse 0.3.65 has no module-null-source: a null sink made
        // as a virtual source is one.
        if (_kind == Kind::pipewire)
            return load(QStringLiteral("module-null-sink"),
                        {QStringLiteral("media.class=Audio/Source/Virtual"), QStringLiteral("sink_name=") + name,
                         QStringLiteral("device.description='") + description + QLatin1Char('\'')});
        return load(
            QStringLiteral("module-null-source"),
            {QStringLiteral("source_name=") + name, QStringLiteral("description='") + description + QLatin1Char('\'')});
    }
    // An input with signal, described "Tone": a sine tone played into a null
    // sink ("Tone bus"), whose monitor is remapped as a source of its own.
    // Neither server's sine modules serve: pipewire-pulse 0.3.65 has none,
    // and PulseAudio's module-sine-source renders in bursts and then stops
    // feeding a 25-a-second peak stream; a device, and this, keep time.
    int loadSineSource(const QString &name, int frequency = 440)
    {
        const QString bus = name + QStringLiteral("_bus");
        if (loadSink(bus, QStringLiteral("Tone bus")) < 0)
            return -1;
        const int module =
            load(QStringLiteral("module-remap-source"),
                 {QStringLiteral("source_name=") + name, QStringLiteral("master=") + bus + QStringLiteral(".monitor"),
                  QStringLiteral("source_properties=device.description=Tone")});
        if (module < 0)
            return -1;
        const QString wave = _dir.path() + QStringLiteral("/tone-%1.wav").arg(frequency);
        if (!QFileInfo::exists(wave) && !writeFile(wave, sineWave(frequency, 120)))
            return -1;
        auto player = std::make_unique<QProcess>();
        player->setProcessEnvironment(environment());
        player->start(QStringLiteral("paplay"), {QStringLiteral("--device=") + bus, wave});
        if (!player->waitForStarted(5000))
            return -1;
        _tones.push_back(std::move(player));
        return module;
    }
    bool unload(int module)
    {
        return tool(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QString::number(module)}).code == 0;
    }

    // The server's default sink or source, by node name.
    QString defaultSink() const { return pactl({QStringLiteral("get-default-sink")}); }
    QString defaultSource() const { return pactl({QStringLiteral("get-default-source")}); }
    // Once the server reports it: on PipeWire the session manager applies it later.
    bool setDefaultSink(const QString &name) const
    {
        return tool(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), name}).code == 0 &&
               waitFor([&] { return defaultSink() == name; });
    }
    bool setDefaultSource(const QString &name) const
    {
        return tool(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), name}).code == 0 &&
               waitFor([&] { return defaultSource() == name; });
    }
    // How many streams read from sources (source outputs) or play (sink inputs) now.
    int captureStreams() const { return streams(QStringLiteral("source-outputs")); }
    int playbackStreams() const { return streams(QStringLiteral("sink-inputs")); }

    // Records `source` (a sink's monitor is "<sink>.monitor") for `ms`, from
    // now; the samples as 16-bit mono at 48 kHz.
    class Recording
    {
    public:
        Recording(const PrivateSoundServer &server, const QString &source)
        {
            _process.setProcessEnvironment(server.environment());
            _process.start(QStringLiteral("parec"),
                           {QStringLiteral("--device=") + source, QStringLiteral("--raw"),
                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=48000"),
                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
            _process.waitForStarted(5000);
        }
        ~Recording()
        {
            _process.kill();
            _process.waitForFinished(5000);
        }
        // The loudest sample so far, 0 to 1.
        double peak()
        {
            _bytes += _process.readAllStandardOutput();
            const auto *samples = reinterpret_cast<const qint16 *>(_bytes.constData());
            int loudest = 0;
            for (qsizetype i = 0; i < _bytes.size() / 2; ++i)
                loudest = std::max(loudest, std::abs(int(samples[i])));
            return loudest / 32768.0;
        }

    private:
        QProcess _process;
        QByteArray _bytes;
    };

    QString serverLog() const
    {
        QString text;
        for (const char *name : {"server.log", "pipewire.log", "wireplumber.log", "pipewire-pulse.log"})
            text += QString::fromUtf8(readAll(_dir.path() + QLatin1Char('/') + QLatin1String(name)));
        return text;
    }

    // True while a process with this pid runs (a zombie has ended).
    static bool alive(qint64 pid)
    {
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        return close > 0 && stat.size() > close + 2 && stat[close + 2] != 'Z';
    }

private:
    struct Run
    {
        int code = -1;
        QString output;
    };

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), _dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "PIPEWIRE_REMOTE"})
            env.remove(QLatin1String(name));
        if (!_busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _busAddress);
        else
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return env;
    }

    QString startPulseAudio()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return QStringLiteral("pulseaudio is not installed (./dev.sh installs it)");
        // In the foreground, a child of ours; as root it needs --system=false
        // and says it is not meant to run so. No default configuration: only
        // the native protocol, so it touches no sound hardware.
        spawn(QStringLiteral("pulseaudio"),
              {QStringLiteral("--system=false"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
               QStringLiteral("--log-target=file:") + _dir.path() + QStringLiteral("/server.log"),
               QStringLiteral("--load=module-native-protocol-unix")},
              QString());
        if (!waitFor([this] {
                return QFile::exists(socketPath()) && tool(QStringLiteral("pactl"), {QStringLiteral("info")}).code == 0;
            }))
            return QStringLiteral("pulseaudio did not start: ") + serverLog();
        return {};
    }

    // The session bus, pipewire, wireplumber and pipewire-pulse, in that
    // order, each waited for; then the dummy sink pipewire-pulse adds while
    // there is none is taken away, so the server starts as empty as PulseAudio.
    QString startPipeWire()
    {
        for (const char *program : {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse"})
            if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
                return QStringLiteral("%1 is not installed (./dev.sh installs it)").arg(QLatin1String(program));
        const QString busConfig = _dir.path() + QStringLiteral("/session-bus.conf");
        writeFile(busConfig, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                             "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>unix:dir=" +
                                 runtimeDir().toUtf8() +
                                 "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n");
        QProcess &bus = spawn(QStringLiteral("dbus-daemon"),
                              {QStringLiteral("--config-file=") + busConfig, QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")},
                              QString());
        if (!bus.waitForReadyRead(10000))
            return QStringLiteral("the session bus did not start");
        _busAddress = QString::fromUtf8(bus.readLine()).trimmed();
        spawn(QStringLiteral("pipewire"), {}, QStringLiteral("pipewire.log"));
        if (!waitFor([this] { return QFileInfo::exists(runtimeDir() + QStringLiteral("/pipewire-0")); }))
            return QStringLiteral("pipewire did not start: ") + serverLog();
        spawn(QStringLiteral("wireplumber"), {}, QStringLiteral("wireplumber.log"));
        spawn(QStringLiteral("pipewire-pulse"), {}, QStringLiteral("pipewire-pulse.log"));
        if (!waitFor([this] {
                return QFile::exists(socketPath()) && tool(QStringLiteral("pactl"), {QStringLiteral("info")}).code == 0;
            }))
            return QStringLiteral("pipewire-pulse did not start: ") + serverLog();
        // Defaults are wireplumber's to keep: one set before its policy runs
        // is lost, and it later picks its own. It runs once it has chosen the
        // dummy sink.
        if (!waitFor([this] {
                const QString chosen = defaultSink();
                return !chosen.isEmpty() && !chosen.startsWith(QLatin1Char('@'));
            }))
            return QStringLiteral("wireplumber chose no default sink: ") + serverLog();
        // The dummy comes and goes with the first real sink; the tests count devices.
        tool(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QStringLiteral("module-always-sink")});
        if (!waitFor([this] {
                return pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}).isEmpty();
            }))
            return QStringLiteral("pipewire-pulse kept its dummy sink");
        return {};
    }

    QProcess &spawn(const QString &program, const QStringList &arguments, const QString &logName)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        if (!logName.isEmpty()) {
            process->setStandardOutputFile(_dir.path() + QLatin1Char('/') + logName, QIODevice::Append);
            process->setStandardErrorFile(_dir.path() + QLatin1Char('/') + logName, QIODevice::Append);
        }
        // A test that aborts leaves no server behind.
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process->start(program, arguments);
        process->waitForStarted(10000);
        _processes.push_back(std::move(process));
        return *_processes.back();
    }

    template <typename Ready> static bool waitFor(Ready ready)
    {
        QDeadlineTimer deadline(20000);
        while (!ready()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // SIGTERM, and SIGKILL after ten seconds; then reaped.
    static void end(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    Run tool(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(20000)) {
            process.kill();
            process.waitForFinished();
            return {-1, QStringLiteral("did not finish")};
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

    QString pactl(const QStringList &arguments) const
    {
        const Run run = tool(QStringLiteral("pactl"), arguments);
        return run.code == 0 ? run.output.trimmed() : QString();
    }
    int streams(const QString &kind) const
    {
        const QString listed = pactl({QStringLiteral("list"), QStringLiteral("short"), kind});
        return int(listed.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
    }

    int load(const QString &module, QStringList arguments)
    {
        arguments.prepend(module);
        arguments.prepend(QStringLiteral("load-module"));
        const Run run = tool(QStringLiteral("pactl"), arguments);
        bool ok = false;
        const int index = run.output.trimmed().toInt(&ok);
        return run.code == 0 && ok ? index : -1;
    }

    // Inside a double-quoted property value.
    static QString escaped(QString text)
    {
        text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        text.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return text;
    }

    // A WAV file: a sine at half of full scale, 16-bit mono, 48 kHz.
    static QByteArray sineWave(int frequency, int seconds)
    {
        constexpr int Rate = 48000;
        const quint32 samples = quint32(Rate * seconds), bytes = samples * 2;
        QByteArray wave = "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16) + QByteArray("\x01\x00\x01\x00", 4) +
                          u32(Rate) + u32(Rate * 2) + QByteArray("\x02\x00\x10\x00", 4) + "data" + u32(bytes);
        QByteArray pcm(qsizetype(bytes), Qt::Uninitialized);
        auto *out = reinterpret_cast<qint16 *>(pcm.data());
        for (quint32 i = 0; i < samples; ++i)
            out[i] = qint16(std::lround(0.5 * 32767 * std::sin(2 * std::numbers::pi * frequency * double(i) / Rate)));
        return wave + pcm;
    }

    Kind _kind;
    QTemporaryDir _dir;
    std::vector<std::unique_ptr<QProcess>> _processes; // PipeWire's, in start order
    std::vector<std::unique_ptr<QProcess>> _tones;
    QString _busAddress;
    QList<std::pair<const char *, std::optional<QByteArray>>> _saved;
};
