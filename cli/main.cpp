#include "CommandLine.h"
#include "Commands.h"

#include <cstdio>
#include <string>
#include <vector>

// The one user-facing binary: headless subcommands run here without any GUI object;
// everything else goes to the desktop app.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto command = pelto::cli::parseCommandLine(arguments);
    if (!command) {
        std::fprintf(stderr, "pelto: %s\n", command.error().description().c_str());
        return pelto::cli::exitUsage;
    }
    if (pelto::cli::isHeadless(*command)) {
        return pelto::cli::runHeadless(*command);
    }
    std::fprintf(stderr, "pelto: this build has no desktop app\n");
    return pelto::cli::exitInternalError;
}
