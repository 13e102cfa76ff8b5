/*
 * Turns a process's several possible endings into one `done` signal: each path leads to `_end`,
 * and the flags tell afterwards which it was. Running out of time ends the wait but doesn't kill
 * the child.
 */
#include "core/ChildWatch.h"

#include <QProcess>

#include <qcoro/qcorosignal.h>

ChildWatch::ChildWatch(QProcess &process, std::chrono::milliseconds limit, qint64 maxOutput)
{
    connect(&process, &QProcess::finished, this, &ChildWatch::_end);
    // A program that can't be started never finishes: its error ends the wait.
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            _end();
    });
    if (maxOutput > 0)
        connect(&process, &QProcess::readyReadStandardOutput, this, [this, &process, maxOutput] {
            // Counts output not yet read: with a limit of 100, the 101st waiting byte kills the
            // child, whose `finished` then ends the wait.
            if (process.bytesAvailable() > maxOutput && !_tooLarge) {
                _tooLarge = true;
                process.kill();
            }
        });
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _timedOut = true;
        _end();
    });
    _timer.start(limit);
}

QCoro::Task<> ChildWatch::wait()
{
    // `done` comes only once, so waiting for it after the end would never complete.
    if (!_ended)
        co_await qCoro(this, &ChildWatch::done);
}

void ChildWatch::_end()
{
    if (_ended)
        return;
    _ended = true;
    _timer.stop();
    emit done();
}
