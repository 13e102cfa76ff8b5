#include "platform/ChildProcess.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <qcoro/qcorosignal.h>

namespace {

// QCoro delivers a signal through a queued call, which can't carry
// `stateChanged`'s private tag; this passes the change on without it.
class StateRelay : public QObject
{
    Q_OBJECT

public:
    explicit StateRelay(QProcess &process) { connect(&process, &QProcess::stateChanged, this, &StateRelay::changed); }

signals:
    void changed();
};

} // namespace

QCoro::Task<bool> ChildProcess::waitUntilEnded(QProcess &process, std::chrono::milliseconds limit)
{
    // Through its states rather than `finished`: a program that can't be
    // started goes back to NotRunning without ever finishing.
    const QDeadlineTimer deadline(limit);
    StateRelay relay(process);
    while (process.state() != QProcess::NotRunning) {
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (deadline.hasExpired() || !co_await qCoro(&relay, &StateRelay::changed, left))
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

#include "ChildProcess.moc"
