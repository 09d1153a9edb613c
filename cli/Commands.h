#pragma once

#include "CommandLine.h"

namespace pelto::cli {

// Exit statuses of the command line.
enum ExitStatus : int {
    exitSuccess = 0,
    exitInternalError = 1,
    exitUsage = 2,
    exitStrictFailure = 3,
};

// Runs a headless command (gen, batch, inspect, providers, help, version), writing to
// standard output and standard error. Never creates a GUI object or needs a display.
int runHeadless(const Command& command);

// True for the commands that runHeadless handles.
bool isHeadless(const Command& command);

} // namespace pelto::cli
