#pragma once

#include "core/Result.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

class LogService;

// Starts `task` without waiting for it. If it fails, an ERROR line from
// `source` says `message`, with the failure as its detail: nothing else
// would see it. `log` must outlive the task.
void startLogged(QCoro::Task<Result<>> task, LogService &log, QString source, QString message);
// The same, and `onFailure` hears the failure after it is logged: for what
// the user must be told too (a name or setting that was not saved).
void startLogged(QCoro::Task<Result<>> task, LogService &log, QString source, QString message,
                 std::function<void(const QString &error)> onFailure);
