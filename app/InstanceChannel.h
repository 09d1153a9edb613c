#pragma once

#include "batch/BatchRowCount.h"
#include "engine/Expected.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelto {

// One Pelto per graphical session (per display). The running app holds a lock file and listens on
// a local socket, both named after the display and kept in $XDG_RUNTIME_DIR (or a private folder
// under /tmp), so a start on another display, or one without any, never stands in for it; `pelto
// palette` and `pelto open …` send it one line and wait for "ok". This is also how a Wayland
// desktop's own shortcut settings reach Pelto. Plain C++, so that these commands never need Qt or a
// display.

struct InstanceCommand {
    enum class Kind { show, palette, openQuick, openBatch, openSettings, quit };
    Kind kind = Kind::show;
    // For openBatch: within the batch window's range.
    int rows = defaultBatchRowCount;

    friend bool operator==(const InstanceCommand&, const InstanceCommand&) = default;
};

// The line sent for a command ("open batch 25") and back; nothing for any other line.
std::string instanceCommandLine(const InstanceCommand& command);
std::optional<InstanceCommand> parseInstanceCommandLine(std::string_view line);

// The graphical session of this process as a file-name part: WAYLAND_DISPLAY ("wayland-0"), else
// "x11" and DISPLAY without its screen number ("x11:1"); nothing when neither is set.
std::optional<std::string> graphicalSessionName();

// Where the lock and the socket live: $XDG_RUNTIME_DIR, which must be a folder this user can
// write; without it "pelto-UID" in $TMPDIR (else /tmp), created with mode 0700 when missing. As
// other users can create that name first, it is used only when it is a folder (not a link) of
// this user with mode 0700. Otherwise the one line that says what is wrong.
Expected<std::filesystem::path, std::string> instanceDirectory();
Expected<std::filesystem::path, std::string> instanceSocketPath();
Expected<std::filesystem::path, std::string> instanceLockPath();

// Held by the running app for its whole life; the kernel drops it when the process ends, so a
// crash never leaves a stale lock. The lock file ("pelto-x11:1.lock") holds the app's process id.
class InstanceLock {
public:
    // Nothing when another process holds it; the reason when there is no safe place for it.
    static Expected<std::optional<InstanceLock>, std::string> tryAcquire();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd)
        : fd_(fd) {}
    int fd_ = -1;
};

// Whether some process holds the lock right now.
bool instanceIsRunning();

struct InstanceSendError {
    // Nothing listens on the socket (no app, or one still starting): safe to try again, as the
    // command was not delivered.
    bool notListening = false;
    std::string message;
};

// Sends one command to the running app and returns its answer line ("ok"), or why that failed.
// The answer is only ever printable ASCII: anything else the other end sent (escape sequences
// that would drive the terminal) is shown as "?".
Expected<std::string, InstanceSendError> sendInstanceCommand(const InstanceCommand& command,
                                                             std::chrono::milliseconds timeout);

// `pelto doctor`'s request: the running app answers with its report of what this session lets
// it do (SessionCapabilities::toJson, one line).
inline constexpr std::string_view instanceReportRequest = "report";
// That answer from the running app; nothing when none runs or it did not answer in time.
std::optional<std::string> requestInstanceReport(std::chrono::milliseconds timeout);

// The environment variable set for an app started by startInstance(): when it finds another
// instance already running, it leaves quietly instead of showing that one.
inline constexpr const char* startedForCommandVariable = "PELTO_STARTED_FOR_COMMAND";

// Starts the app (this executable without arguments) detached from the caller.
bool startInstance();

// Without a display the app cannot run: it exits at once with this status and one line.
inline constexpr int noDisplayStatus = 2;
inline constexpr const char* noDisplayMessage =
    "no graphical session (DISPLAY and WAYLAND_DISPLAY are unset); start Pelto from the desktop";

// `pelto quit`: asks the running app to quit; never starts one. 0 once asked, 1 when none runs
// on this display (said on standard error), noDisplayStatus without a display.
int quitInstance();

// The `pelto palette` / `pelto open …` path: delivers the command, starting the app first when
// none runs. Returns the process exit status; errors go to standard error.
int deliverToInstance(const InstanceCommand& command);

} // namespace pelto
