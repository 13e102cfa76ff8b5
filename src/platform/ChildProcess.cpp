#include "platform/ChildProcess.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <qcoro/qcorosignal.h>

QCoro::Task<bool> ChildProcess::waitUntilEnded(QProcess &process, std::chrono::milliseconds limit)
{
    // Through its states rather than `finished`: a program that can't be
    // started goes back to NotRunning without ever finishing.
    const QDeadlineTimer deadline(limit);
    while (process.state() != QProcess::NotRunning) {
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (deadline.hasExpired() || !co_await qCoro(&process, &QProcess::stateChanged, left))
            co_return false;
    }
    co_return true;
}

void ChildProcess::abandon(std::unique_ptr<QProcess> process)
{
    QProcess *child = process.release();
    child->disconnect();
    QObject::connect(child, &QProcess::finished, child, &QObject::deleteLater);
    if (child->state() == QProcess::NotRunning)
        child->deleteLater();
    else
        child->kill();
}
