#pragma once

#include "core/Result.h"

#include <qcoro/qcorotask.h>

class LogService;
class StorageService;
class WindowManager;

// The start-up sequence: store, log, first log line, then the window.
// Each step waits for the one before; a failure stops the sequence there.
class Startup final
{
public:
    static QCoro::Task<Result<>> run(StorageService &storage, LogService &log, WindowManager &windows);
};
