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

// The headless commands, one overload each: they write to standard output and standard
// error and return the exit status. None creates a GUI object or needs a display.
int runHeadless(const GenOptions& options);
int runHeadless(const BatchOptions& options);
int runHeadless(const InspectOptions& options);
int runHeadless(const ProvidersOptions& options);
int runHeadless(const RecipesOptions& options);
int runHeadless(const HelpRequest& request);
int runHeadless(const VersionRequest& request);

} // namespace pelto::cli
