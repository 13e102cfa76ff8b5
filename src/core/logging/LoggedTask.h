#pragma once

#include "core/Result.h"

#include <QString>

#include <qcoro/qcorotask.h>

class LogService;

// Starts `task` without waiting for it. If it fails, an ERROR line from
// `source` says `message`, with the failure as its detail: nothing else
// would see it. `log` must outlive the task.
void startLogged(QCoro::Task<Result<>> task, LogService &log, QString source, QString message);
