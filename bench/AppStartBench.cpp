// The desktop app's start: from starting `pelto` to its "Registry loaded with N providers" line
// (the tray icon and the shortcuts come before it), and the resident memory once it is idle; then
// `pelto palette`: how long the palette took to paint its first frame, and the resident memory
// with the palette open. QT_QUICK_BACKEND in the environment reaches the app (compare
// "software" with "opengl").
// Runs the real binary on an X server of its own (Xvfb, when installed; otherwise Qt's offscreen
// platform), with throw-away XDG folders.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A child process with its standard error on a pipe.
struct Child {
    // The -1 defaults mean no process and no pipe. stop() tests each half on its own, so it can
    // take a Child from a spawn() that failed at either step.
    pid_t pid = -1;
    int stderrFd = -1;
};

// The first argument is the program, looked up on PATH by execvp. Each environment entry is a
// "NAME=value" string laid over the inherited variables, replacing one of the same name. A valid
// extraFd reaches the program as descriptor 5. If the program can't be started, the child exits
// with 127 and the caller notices only through the end of the pipe.
Child spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            int extraFd = -1) {
    int pipeFds[2];
    // Close-on-exec drops both original ends in the started program, while the dup2 copy on
    // standard error survives. Without it, later children would inherit the read ends of earlier
    // pipes.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        if (extraFd >= 0) {
            ::dup2(extraFd, 5);
        }
        // putenv stores the pointer instead of copying the text, so the strings must live until
        // the exec; they do, in the child's own copy of this memory. The benchmark's own
        // environment stays unchanged, because this runs after the fork.
        for (const std::string& entry : environment) {
            ::putenv(const_cast<char*>(entry.c_str()));
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // After a failed fork the pid is -1 but the read end is open. No writer is left, so a reader
    // sees the end of the stream at once instead of waiting for its timeout.
    return {pid, pipeFds[0]};
}

// Reads the child's standard error until a line contains the text; that line, or nothing on
// timeout or exit.
std::optional<std::string> readLine(int fd, const std::string& text,
                                    std::chrono::milliseconds timeout) {
    // One deadline covers the whole call, so a child that keeps logging other lines can't extend
    // the wait.
    const auto deadline = Clock::now() + timeout;
    // The buffer lives for one call, and text read beyond the matched line is gone with it.
    // Callers therefore wait for lines in the order the app prints them. Output that arrives
    // before a call stays in the pipe, so a request may be started before the wait for its line.
    std::string buffer;
    while (Clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The deadline can pass between the loop's test and this line, and a negative timeout
        // would make poll wait forever. The minimum of 1 ms prevents that, and also stops a rest
        // below one millisecond from spinning with a timeout of 0.
        if (::poll(&entry, 1, int(std::max<long long>(left.count(), 1))) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // Zero means that every write end is closed, normally because the child has exited, so a
        // crash at startup ends the wait early.
        if (got <= 0) {
            return std::nullopt;
        }
        buffer.append(chunk, std::size_t(got));
        if (const auto at = buffer.find(text); at != std::string::npos) {
            const auto end = buffer.find('\n', at);
            // The text may arrive before the rest of its line. Reading goes on until the newline
            // is there, so a number at the end of the line is never cut in half.
            if (end != std::string::npos) {
                // For "one\ntwo x\n" and the text "x", the match is at 8, the next newline at 9
                // and the previous one at 3, so substr(4, 5) gives "two x". With no previous
                // newline the line starts at 0.
                const auto start = buffer.rfind('\n', at);
                return buffer.substr(start == std::string::npos ? 0 : start + 1,
                                     end - (start == std::string::npos ? 0 : start + 1));
            }
        }
    }
    return std::nullopt;
}

bool waitForLine(int fd, const std::string& text, std::chrono::milliseconds timeout) {
    return readLine(fd, text, timeout).has_value();
}

// Waits without a time limit for the child to exit after SIGTERM, which also reaps it. The pipe is
// closed only afterwards, so the child's last log lines still have a reader. Clearing the struct
// makes a second call do nothing.
void stop(Child& child) {
    if (child.pid > 0) {
        ::kill(child.pid, SIGTERM);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
    }
    if (child.stderrFd >= 0) {
        ::close(child.stderrFd);
    }
    child = {};
}

// A field of /proc/PID/status in KiB: "VmRSS:" (all resident pages) or "RssAnon:" (the heap and
// other private memory, without the program's and libraries' code that stays mapped).
long residentKiB(pid_t pid, const std::string& field = "VmRSS:") {
    // A process that is gone, or a missing field, gives 0 rather than an error.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // A prefix test, which is why the field name includes its colon. strtol skips the blanks
        // and stops at the unit: "VmRSS:   51200 kB" gives 51200.
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
        }
    }
    return 0;
}

// An Xvfb of our own for the whole run; nothing when Xvfb is not installed.
struct XServer {
    Child process;
    // Stays empty when no server came up; both benchmarks test this to choose their platform or to
    // skip.
    std::string display;

    XServer() {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return;
        }
        // With -displayfd, Xvfb picks a free display itself and writes its number to descriptor 5,
        // where spawn() puts the pipe's write end.
        process =
            spawn({"Xvfb", "-displayfd", "5", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"},
                  {}, pipeFds[1]);
        ::close(pipeFds[1]);
        pollfd entry{pipeFds[0], POLLIN, 0};
        char number[16] = {};
        // If Xvfb can't be started, the closed pipe also wakes poll, but read then returns 0 and
        // the display stays empty without the ten-second wait. The zero-filled array keeps its
        // last byte, so the text is always terminated: "99\n" becomes ":99".
        if (::poll(&entry, 1, 10000) > 0 && ::read(pipeFds[0], number, sizeof number - 1) > 0) {
            display = ":" + std::string(number, std::strcspn(number, "\n"));
        }
        ::close(pipeFds[0]);
    }
    ~XServer() { stop(process); }
};

void appStartToRegistryLoaded(benchmark::State& state) {
    // Static, so repeated runs of this function share one server, which is stopped when the
    // program exits.
    static XServer xserver;
    const auto folder =
        std::filesystem::temp_directory_path() / ("pelto-bench-" + std::to_string(::getpid()));
    for (const char* sub : {"config", "data", "runtime", "home"}) {
        std::filesystem::create_directories(folder / sub);
    }
    // The XDG rules require a runtime folder that only its owner can access, and Qt checks this.
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    // The everyday start: the one-time welcome window was dismissed long ago.
    std::filesystem::create_directories(folder / "config" / "Pelto");
    // The temporary stream closes at the end of the statement, so the settings are on disk before
    // the app starts.
    std::ofstream(folder / "config" / "Pelto" / "Pelto.ini")
        << "[General]\nqrvworks.pelto.firstRunCompleted=true\n";
    std::vector<std::string> environment{
        "PELTO_LOG_STDERR=1",
        "XDG_CONFIG_HOME=" + (folder / "config").string(),
        "XDG_DATA_HOME=" + (folder / "data").string(),
        "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
        "HOME=" + (folder / "home").string(),
        "DBUS_SESSION_BUS_ADDRESS=",
    };
    if (xserver.display.empty()) {
        environment.push_back("QT_QPA_PLATFORM=offscreen");
    } else {
        environment.push_back("DISPLAY=" + xserver.display);
    }
    ::unsetenv("PELTO_UNDER_TEST");

    long rssTotal = 0;
    int rssSamples = 0;
    long paletteRssTotal = 0;
    double paintTotal = 0;
    // Counted apart from rssSamples: an iteration whose palette never painted still contributes
    // its idle memory.
    int paletteSamples = 0;
    for (auto _ : state) {
        // Taken before the fork, so creating the process and loading its libraries count as part
        // of the start.
        const auto start = Clock::now();
        Child app = spawn({PELTO_BINARY}, environment);
        const bool loaded = waitForLine(app.stderrFd, "[coordinator] Registry loaded with",
                                        std::chrono::seconds(30));
        const auto elapsed = std::chrono::duration<double>(Clock::now() - start);
        // Child has no destructor, so each way out of the loop must call stop() itself.
        if (!loaded) {
            stop(app);
            state.SkipWithError("the app never reported its registry");
            break;
        }
        // With manual timing only this value counts; the sleeps and the palette part below don't
        // enter the reported time.
        state.SetIterationTime(elapsed.count());
        // Idle: the first second's one-time work (fonts, icon themes) has settled.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        rssTotal += residentKiB(app.pid);
        ++rssSamples;
        // A second, short-lived process with the same folders and display asks the running app for
        // its palette. The paint line is therefore read from the app's pipe, not from the
        // request's.
        Child request = spawn({PELTO_BINARY, "palette"}, environment);
        const auto painted =
            readLine(app.stderrFd, "Quick Inject Palette painted", std::chrono::seconds(30));
        int requestStatus = 0;
        ::waitpid(request.pid, &requestStatus, 0);
        ::close(request.stderrFd);
        if (painted) {
            // Skips the 8 characters of "painted ". In "Quick Inject Palette painted 42" the word
            // starts at 21, so strtod reads from 29; it stops by itself at whatever follows the
            // number.
            const auto number = painted->find("painted ") + 8;
            paintTotal += std::strtod(painted->c_str() + number, nullptr);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            paletteRssTotal += residentKiB(app.pid);
            ++paletteSamples;
        }
        stop(app);
    }
    // No samples exist when the first start failed, and the division must then be skipped. As an
    // example, 512000 KiB over 10 samples is 51200 KiB, reported as 50 MiB.
    if (rssSamples > 0) {
        state.counters["idle_rss_MiB"] = double(rssTotal) / rssSamples / 1024.0;
    }
    if (paletteSamples > 0) {
        state.counters["palette_first_paint_ms"] = paintTotal / paletteSamples;
        state.counters["palette_open_rss_MiB"] = double(paletteRssTotal) / paletteSamples / 1024.0;
    }
    state.SetLabel(xserver.display.empty() ? "offscreen" : "Xvfb " + xserver.display);
    std::filesystem::remove_all(folder);
}

// The count is fixed because the library would otherwise choose it from the manual time, which
// leaves out the seconds of sleep in each iteration.
BENCHMARK(appStartToRegistryLoaded)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Runs a `pelto` request and waits for the app's log line; false when the line never came.
bool request(Child& app, const std::vector<std::string>& arguments, const std::string& line,
             const std::vector<std::string>& environment) {
    std::vector<std::string> command{PELTO_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Child client = spawn(command, environment);
    // The line comes from the app, while the client only delivers the request. The client is
    // reaped whether or not the line was seen.
    const bool seen = waitForLine(app.stderrFd, line, std::chrono::seconds(30));
    int status = 0;
    ::waitpid(client.pid, &status, 0);
    ::close(client.stderrFd);
    return seen;
}

// Ctrl+W in the window titled TITLE (xdotool gives it the keyboard; no window manager runs).
bool closeWindow(Child& app, const std::string& title, const std::string& line,
                 const std::vector<std::string>& environment) {
    // The anchors make "Pelto" match the main window but not "Pelto Settings". The title lands in
    // a regular expression inside shell quotes, so it must be plain words. With --sync the focus
    // has arrived before the key is sent.
    Child keys = spawn({"sh", "-c",
                        "w=$(xdotool search --onlyvisible --name '^" + title +
                            "$' | head -n1) && xdotool windowfocus --sync \"$w\" key ctrl+w"},
                       environment);
    const bool seen = waitForLine(app.stderrFd, line, std::chrono::seconds(30));
    int status = 0;
    ::waitpid(keys.pid, &status, 0);
    ::close(keys.stderrFd);
    return seen;
}

// The resident memory with the tray only, with every window open (main window on both
// workspaces, settings, palette), and after all of them were closed again: closing a window
// must give its content back.
void windowsOpenedAndClosed(benchmark::State& state) {
    static XServer xserver;
    // xdotool needs a real X display, so there is no offscreen variant here. Returning at this
    // point leaves no folder behind.
    if (xserver.display.empty()) {
        state.SkipWithError("needs Xvfb");
        return;
    }
    const auto folder =
        std::filesystem::temp_directory_path() / ("pelto-bench-w" + std::to_string(::getpid()));
    for (const char* sub : {"config", "data", "runtime", "home"}) {
        std::filesystem::create_directories(folder / sub);
    }
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(folder / "config" / "Pelto");
    std::ofstream(folder / "config" / "Pelto" / "Pelto.ini")
        << "[General]\nqrvworks.pelto.firstRunCompleted=true\nhasCompletedOnboarding=true\n";
    const std::vector<std::string> environment{
        "PELTO_LOG_STDERR=1",
        "XDG_CONFIG_HOME=" + (folder / "config").string(),
        "XDG_DATA_HOME=" + (folder / "data").string(),
        "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
        "HOME=" + (folder / "home").string(),
        "DBUS_SESSION_BUS_ADDRESS=",
        "DISPLAY=" + xserver.display,
    };
    ::unsetenv("PELTO_UNDER_TEST");
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    double idle = 0, open = 0, closed = 0, idleAnon = 0, openAnon = 0, closedAnon = 0;
    int samples = 0;
    for (auto _ : state) {
        Child app = spawn({PELTO_BINARY}, environment);
        if (!waitForLine(app.stderrFd, "[coordinator] Registry loaded with",
                         std::chrono::seconds(30))) {
            stop(app);
            state.SkipWithError("the app never reported its registry");
            break;
        }
        settle();
        const long idleKiB = residentKiB(app.pid);
        const long idleAnonKiB = residentKiB(app.pid, "RssAnon:");
        // Holds the first failure. Later steps are then skipped, but the flow still reaches stop()
        // before the error is reported.
        const char* failed = nullptr;
        if (!request(app, {"open", "quick"}, "Main window painted", environment)) {
            failed = "the main window did not open";
        } else if (!request(app, {"open", "batch", "10"}, "Batch workspace shown", environment)) {
            failed = "the batch workspace did not open";
        } else if (!request(app, {"open", "settings"}, "Kit window shown: settings", environment)) {
            failed = "the settings window did not open";
        } else if (!request(app, {"palette"}, "Quick Inject Palette painted", environment)) {
            failed = "the palette did not open";
        }
        settle();
        const long openKiB = residentKiB(app.pid);
        const long openAnonKiB = residentKiB(app.pid, "RssAnon:");
        // The empty branch skips the closing steps when a window failed to open. The same palette
        // command that opened the palette now closes it.
        if (failed) {
        } else if (!request(app, {"palette"}, "Quick Inject Palette closed", environment)) {
            failed = "the palette did not close";
        } else if (!closeWindow(app, "Pelto Settings", "Kit window closed: settings",
                                environment)) {
            failed = "Ctrl+W did not close the settings window";
        } else if (!closeWindow(app, "Pelto", "Main window closed", environment)) {
            failed = "Ctrl+W did not close the main window";
        }
        settle();
        settle();
        const long closedKiB = residentKiB(app.pid);
        const long closedAnonKiB = residentKiB(app.pid, "RssAnon:");
        stop(app);
        // An incomplete iteration is dropped before any total is touched, so the averages cover
        // full open-and-close cycles only.
        if (failed) {
            state.SkipWithError(failed);
            break;
        }
        idle += double(idleKiB) / 1024.0;
        open += double(openKiB) / 1024.0;
        closed += double(closedKiB) / 1024.0;
        idleAnon += double(idleAnonKiB) / 1024.0;
        openAnon += double(openAnonKiB) / 1024.0;
        closedAnon += double(closedAnonKiB) / 1024.0;
        ++samples;
    }
    if (samples > 0) {
        // Compare all_closed with idle to see what closing the windows left behind. The anon pair
        // shows it more clearly, since library code mapped on first use stays in the plain
        // resident figure.
        state.counters["idle_rss_MiB"] = idle / samples;
        state.counters["all_open_rss_MiB"] = open / samples;
        state.counters["all_closed_rss_MiB"] = closed / samples;
        state.counters["idle_anon_MiB"] = idleAnon / samples;
        state.counters["all_open_anon_MiB"] = openAnon / samples;
        state.counters["all_closed_anon_MiB"] = closedAnon / samples;
    }
    state.SetLabel("Xvfb " + xserver.display);
    std::filesystem::remove_all(folder);
}

// The reported time spans the whole cycle, including four settle seconds; the counters carry the
// memory results.
BENCHMARK(windowsOpenedAndClosed)->Unit(benchmark::kSecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
