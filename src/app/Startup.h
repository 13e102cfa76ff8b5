#pragma once

#include "core/Result.h"

#include <qcoro/qcorotask.h>

class LogService;
class ProviderRegistry;
class StorageService;
class WindowManager;

// The start-up sequence: store, log, first log line, then the window.
// Each step waits for the one before; a failure stops the sequence there.
class Startup final
{
public:
    static QCoro::Task<Result<>> run(StorageService &storage, LogService &log, WindowManager &windows);
    // The stored appearance, loaded once the UI has been built the first
    // time; a value it can't use leaves the default appearance.
    static void loadAppearance(ProviderRegistry &registry);
};
