#include "CommandLine.h"
#include "Commands.h"
#include "app/InstanceChannel.h"
#include "engine/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace pelto;

template <class... Cases> struct Overloaded : Cases... { using Cases::operator()...; };

// `pelto palette` and `pelto open …` as a request to the running app.
std::optional<InstanceCommand> instanceCommand(const cli::Command& command) {
    if (std::holds_alternative<cli::PaletteRequest>(command)) {
        return InstanceCommand{InstanceCommand::Kind::palette};
    }
    if (std::holds_alternative<cli::OpenQuickRequest>(command)) {
        return InstanceCommand{InstanceCommand::Kind::openQuick};
    }
    if (std::holds_alternative<cli::OpenSettingsRequest>(command)) {
        return InstanceCommand{InstanceCommand::Kind::openSettings};
    }
    if (const auto* batch = std::get_if<cli::OpenBatchRequest>(&command)) {
        return InstanceCommand{InstanceCommand::Kind::openBatch, batch->rows};
    }
    return std::nullopt;
}

// Replaces this process with the desktop app, which lives beside this binary in a build tree
// and in ../libexec/pelto when installed; returns only when that fails.
int runDesktopApp(char** argv) {
    std::error_code ignored;
    const auto folder = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    auto app = (folder / "pelto-desktop").string();
    if (::access(app.c_str(), X_OK) != 0) {
        app = (folder.parent_path() / "libexec" / "pelto" / "pelto-desktop").string();
    }
    ::execv(app.c_str(), argv);
    const std::string message =
        "pelto: cannot start the desktop app " + app + ": " + std::strerror(errno) + "\n";
    std::fwrite(message.data(), 1, message.size(), stderr);
    return cli::exitInternalError;
}

} // namespace

// The one user-facing binary. Without arguments it is the desktop app; `pelto palette` and
// `pelto open …` are requests to the running app; the other commands run headless. Everything is
// dispatched here, in a binary that links no Qt; the app itself is a separate executable.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const auto command = cli::parseCommandLine(arguments);
    if (!command) {
        // An argument quoted in the message may hold any bytes: the terminal gets UTF-8.
        const std::string message = "pelto: " + validUTF8(command.error().description()) + "\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
        return cli::exitUsage;
    }
    const auto toRunningApp = [&command](const auto&) {
        return deliverToInstance(*instanceCommand(*command));
    };
    // Every alternative of cli::Command must be handled here; the last case takes exactly
    // the commands that have a runHeadless overload, so an unhandled one does not compile.
    return std::visit(
        Overloaded{
            [argv](const cli::StartApp&) { return runDesktopApp(argv); },
            [&](const cli::PaletteRequest& request) { return toRunningApp(request); },
            [&](const cli::OpenQuickRequest& request) { return toRunningApp(request); },
            [&](const cli::OpenBatchRequest& request) { return toRunningApp(request); },
            [&](const cli::OpenSettingsRequest& request) { return toRunningApp(request); },
            [](const cli::QuitRequest&) { return quitInstance(); },
            [argv](const cli::DoctorRequest&) { return runDesktopApp(argv); },
            [](const auto& headless) { return cli::runHeadless(headless); },
        },
        *command);
}
