#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

class QProcess;

// Waiting on a child process with a time limit, without blocking the loop.
namespace ChildProcess {

// Completes once `process` (already started) has ended, finished or failed
// to start; false when `limit` ran out first.
QCoro::Task<bool> waitUntilEnded(QProcess &process, std::chrono::milliseconds limit);
// Kills a child nobody waits for any more; it is reaped and deleted once it
// has gone, without waiting for that here.
void abandon(std::unique_ptr<QProcess> process);

} // namespace ChildProcess
