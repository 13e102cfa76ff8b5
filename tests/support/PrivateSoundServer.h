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

#include <sys/types.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <optional>

// A real PulseAudio server of the test's own, with no devices until the test
// loads null sinks and sources. Its runtime folder is private; while this
// lives, the test process' XDG_RUNTIME_DIR points there and nothing else
// (PULSE_SERVER, a display) can steer a client elsewhere.
class PrivateSoundServer
{
public:
    PrivateSoundServer()
    {
        for (const char *name : {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_CLIENTCONFIG",
                                 "PULSE_COOKIE", "DISPLAY", "WAYLAND_DISPLAY"}) {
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

    QString runtimeDir() const { return _dir.path() + QStringLiteral("/runtime"); }
    QString socketPath() const { return runtimeDir() + QStringLiteral("/pulse/native"); }

    // Starts the server and waits until it takes clients; empty, or why not.
    QString start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return QStringLiteral("pulseaudio is not installed (./dev.sh installs it)");
        // -D returns once the server is up; as root it needs --system=false
        // and says it is not meant to run so. No default configuration: only
        // the native protocol, so it touches no sound hardware.
        const Run run = tool(QStringLiteral("pulseaudio"),
                             {QStringLiteral("-D"), QStringLiteral("--system=false"), QStringLiteral("-n"),
                              QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=yes"),
                              QStringLiteral("--log-target=file:") + _dir.path() + QStringLiteral("/server.log"),
                              QStringLiteral("--load=module-native-protocol-unix")});
        if (run.code != 0)
            return QStringLiteral("pulseaudio -D failed (%1): %2 %3").arg(run.code).arg(run.output, serverLog());
        _pid = readAll(runtimeDir() + QStringLiteral("/pulse/pid")).trimmed().toLongLong();
        if (_pid <= 0 || !QFile::exists(socketPath()))
            return QStringLiteral("pulseaudio started without pid file or socket: ") + serverLog();
        return {};
    }

    // Ends the server by its pid and waits until it has gone.
    void stop()
    {
        if (_pid <= 0)
            return;
        ::kill(pid_t(_pid), SIGTERM);
        QDeadlineTimer deadline(10000);
        while (alive(_pid) && !deadline.hasExpired())
            QThread::msleep(20);
        if (alive(_pid))
            ::kill(pid_t(_pid), SIGKILL);
        _pid = 0;
    }

    qint64 pid() const { return _pid; }

    // Loads a null sink or source; its module index, or -1.
    int loadSink(const QString &name, const QString &description)
    {
        return load(QStringLiteral("module-null-sink"),
                    {QStringLiteral("sink_name=") + name, QStringLiteral("sink_properties='device.description=\"") +
                                                              escaped(description) + QStringLiteral("\"'")});
    }
    int loadSource(const QString &name, const QString &description)
    {
        return load(
            QStringLiteral("module-null-source"),
            {QStringLiteral("source_name=") + name, QStringLiteral("description='") + description + QLatin1Char('\'')});
    }
    // An input with signal: a sine tone played into a null sink (module-sine),
    // whose monitor is remapped as a source of its own. module-sine-source
    // would be shorter, but it renders in bursts and then stops feeding a
    // 25-a-second peak stream; a device, and this, keep time.
    int loadSineSource(const QString &name, int frequency = 440)
    {
        const QString bus = name + QStringLiteral("_bus");
        if (loadSink(bus, QStringLiteral("Tone bus")) < 0 ||
            load(QStringLiteral("module-sine"),
                 {QStringLiteral("sink=") + bus, QStringLiteral("frequency=%1").arg(frequency)}) < 0)
            return -1;
        return load(QStringLiteral("module-remap-source"),
                    {QStringLiteral("source_name=") + name,
                     QStringLiteral("master=") + bus + QStringLiteral(".monitor"),
                     QStringLiteral("source_properties=device.description=Tone")});
    }
    bool unload(int module)
    {
        return tool(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QString::number(module)}).code == 0;
    }

    // The server's default sink or source, by node name.
    QString defaultSink() const { return pactl({QStringLiteral("get-default-sink")}); }
    QString defaultSource() const { return pactl({QStringLiteral("get-default-source")}); }
    bool setDefaultSink(const QString &name) const
    {
        return tool(QStringLiteral("pactl"), {QStringLiteral("set-default-sink"), name}).code == 0;
    }
    bool setDefaultSource(const QString &name) const
    {
        return tool(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), name}).code == 0;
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
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), server.runtimeDir());
            env.insert(QStringLiteral("HOME"), server._dir.path() + QStringLiteral("/home"));
            _process.setProcessEnvironment(env);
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

    QString serverLog() const { return QString::fromUtf8(readAll(_dir.path() + QStringLiteral("/server.log"))); }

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

    Run tool(const QString &program, const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), _dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        process.setProcessEnvironment(env);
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

    QTemporaryDir _dir;
    qint64 _pid = 0;
    QList<std::pair<const char *, std::optional<QByteArray>>> _saved;
};
