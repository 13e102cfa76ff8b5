#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// An X server and a session bus of the test's own, in private folders, for
// a notification daemon (dunst) to run on; the processes started on it end,
// by their ids, latest first, when it goes.
class PrivateDesktop
{
public:
    PrivateDesktop() = default;
    PrivateDesktop(const PrivateDesktop &) = delete;
    PrivateDesktop &operator=(const PrivateDesktop &) = delete;
    ~PrivateDesktop()
    {
        for (auto it = _started.rbegin(); it != _started.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(5000))
                (*it)->kill();
        }
    }

    // Xvfb, then the bus; what went wrong, or nothing.
    QString start()
    {
        const QString runtime = _dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        _env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        _env.insert(QStringLiteral("HOME"), _dir.path());
        _env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess &x = spawn(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!x.waitForReadyRead(20000))
            return QStringLiteral("Xvfb did not start");
        _env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + QString::fromUtf8(x.readLine()).trimmed());
        QFile config(_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("no bus configuration");
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                     "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n<busconfig><type>session</type>"
                     "<listen>unix:dir=" +
                     runtime.toUtf8() +
                     "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                     "<allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        QProcess &bus =
            spawn(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                  QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!bus.waitForReadyRead(10000))
            return QStringLiteral("dbus-daemon did not start");
        _busAddress = QString::fromUtf8(bus.readLine()).trimmed();
        _env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), _busAddress);
        return {};
    }

    QString busAddress() const { return _busAddress; }
    // The display, the bus and the private folders.
    const QProcessEnvironment &environment() const { return _env; }

    // Starts `program` there; it ends with the desktop.
    QProcess &spawn(const QString &program, const QStringList &arguments)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(_env);
        process->start(program, arguments);
        _started.push_back(std::move(process));
        return *_started.back();
    }

    // dunstctl on this bus; its exit status, -1 when it did not end.
    int dunstctl(const QStringList &arguments, QByteArray *output = nullptr) const
    {
        QProcess tool;
        tool.setProcessEnvironment(_env);
        tool.start(QStringLiteral("dunstctl"), arguments);
        const bool ended = tool.waitForFinished(10000);
        if (output)
            *output = tool.readAllStandardOutput();
        return ended ? tool.exitCode() : -1;
    }

private:
    QTemporaryDir _dir;
    QProcessEnvironment _env = QProcessEnvironment::systemEnvironment();
    QString _busAddress;
    std::vector<std::unique_ptr<QProcess>> _started;
};
