#pragma once

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>

class QProcess;

// Watches one child process until it ends: it finished, it could not be
// started, it ran out of time, or it wrote more than it may. Made before the
// process is started, so that no outcome is missed.
class ChildWatch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChildWatch)

public:
    // `maxOutput` bytes of standard output at most (0: no limit); past it the
    // child is killed.
    ChildWatch(QProcess &process, std::chrono::milliseconds limit, qint64 maxOutput = 0);

    // Completes once the child has ended in one of the ways above.
    QCoro::Task<> wait();

    bool ended() const { return _ended; }
    bool timedOut() const { return _timedOut; }
    bool tooLarge() const { return _tooLarge; }

signals:
    void done();

private:
    void _end();

    QTimer _timer;
    bool _ended = false;
    bool _timedOut = false;
    bool _tooLarge = false;
};
