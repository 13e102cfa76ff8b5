#pragma once

#include <QtCore/qcompilerdetection.h>

// The application's entry, called by the host executable with its arguments.
// Runs the event loop and returns the process's exit status.
// `onLoopReady` runs once the application object exists (the host's own
// platform set-up).
extern "C" Q_DECL_EXPORT int sonalynMain(int argc, char *argv[], void (*onLoopReady)() = nullptr);
