#pragma once

#include <QtCore/qcompilerdetection.h>

// The sub-commands' entry (`sonalyn list`…): `argv[1]` names the command.
// Hands it to the running copy, or does it here when none runs; needs Qt
// Core only, never a window. Returns the process's exit status.
extern "C" Q_DECL_EXPORT int sonalynCommand(int argc, char *argv[]);
