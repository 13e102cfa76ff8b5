#pragma once

// The application's entry, called by the host executable with its arguments.
// Runs the event loop and returns the process's exit status.
int sonalynMain(int argc, char *argv[]);
