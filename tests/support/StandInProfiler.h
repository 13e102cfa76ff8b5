#pragma once

#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

// A stand-in `system_profiler`, first on PATH while this object lives. It
// prints the report it was given, exits with the given code, or sleeps or
// crashes on request, or answers slowly; it refuses any other arguments than
// the real call's.
class StandInProfiler
{
public:
    StandInProfiler()
        : _savedPath(qgetenv("PATH"))
    {
        const QString script = path(QStringLiteral("system_profiler"));
        writeFile(script, "#!/bin/sh\n"
                          "dir=$(dirname \"$0\")\n"
                          "[ $# -eq 2 ] && [ \"$1\" = SPAudioDataType ] && [ \"$2\" = -json ] || exit 64\n"
                          "echo $$ > \"$dir/pid\"\n"
                          "echo 'stderr is not read' >&2\n"
                          "[ -f \"$dir/sleep\" ] && exec sleep \"$(cat \"$dir/sleep\")\"\n"
                          "[ -f \"$dir/crash\" ] && kill -SEGV $$\n"
                          "if [ -f \"$dir/slow\" ]; then\n"
                          "  report=$(cat \"$dir/report\"); code=$(cat \"$dir/exit\")\n"
                          "  : > \"$dir/slow-under-way\"\n"
                          "  sleep \"$(cat \"$dir/slow\")\"\n"
                          "  printf '%s\\n' \"$report\"\n"
                          "  exit \"$code\"\n"
                          "fi\n"
                          "cat \"$dir/report\"\n"
                          "exit \"$(cat \"$dir/exit\")\"\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setReport({});
        setExitCode(0);
        qputenv("PATH", _dir.path().toLocal8Bit() + ':' + _savedPath);
    }
    ~StandInProfiler() { qputenv("PATH", _savedPath); }

    void setReport(const QByteArray &report) { writeFile(path(QStringLiteral("report")), report); }
    void setReportFile(const QString &fixture)
    {
        setReport(readAll(QStringLiteral(SONALYN_TEST_DATA "/system_profiler/") + fixture));
    }
    void setExitCode(int code) { writeFile(path(QStringLiteral("exit")), QByteArray::number(code)); }
    void setSleep(int seconds) { writeFile(path(QStringLiteral("sleep")), QByteArray::number(seconds)); }
    void setCrash() { writeFile(path(QStringLiteral("crash")), "1"); }
    // Answers after `seconds`, with the report and exit code given when it
    // started; none (or 0) answers at once again.
    void setSlow(double seconds)
    {
        if (seconds > 0)
            writeFile(path(QStringLiteral("slow")), QByteArray::number(seconds));
        else
            QFile::remove(path(QStringLiteral("slow")));
    }
    // Whether a slow answer has begun (its report and code are taken).
    bool slowAnswerUnderWay() const { return QFile::exists(path(QStringLiteral("slow-under-way"))); }
    qint64 lastPid() const { return readAll(path(QStringLiteral("pid"))).trimmed().toLongLong(); }

    // A report with one output device per name.
    static QByteArray outputs(const QStringList &names)
    {
        QByteArray items;
        for (const QString &name : names)
            items += (items.isEmpty() ? "" : ",") + QByteArray("{\"_name\":\"") + name.toUtf8() +
                     "\",\"coreaudio_device_output\":\"spdisplays_yes\"}";
        return "{\"SPAudioDataType\":[{\"_items\":[" + items + "]}]}";
    }

private:
    QString path(const QString &name) const { return _dir.path() + QLatin1Char('/') + name; }

    QTemporaryDir _dir;
    QByteArray _savedPath;
};
