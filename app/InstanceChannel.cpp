/*
 * Lets short-lived commands find, start, ask and stop the running app through a lock file and a
 * local socket in one folder. The display name goes into both file names, so the lock and the
 * socket of one session always belong together. A held lock means an app exists, while a
 * successful connect means it is ready for requests; the gap between the two is an app still
 * starting. Delivery therefore tries the socket first, looks at the lock only when nothing
 * listens, starts the app if the lock is free, then retries the socket until a deadline. Requests
 * and answers are single lines ended by a newline.
 */
#include "InstanceChannel.h"

#include "batch/BatchRowCount.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace pelto {

namespace {

// The result is a view into the caller's text, so it must not outlive that text. Line ends are
// dropped only at the back; at the front only spaces go.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

// Closes its descriptor on every way out of a scope. Copying is deleted because two owners would
// close the same number twice, and by then it could belong to another open file.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// The folder is this user's alone, so a link there was not planted by another user; refusing
// links anyway keeps the lock write from ever reaching another file.
int openLockFile(const std::filesystem::path& path) {
    // O_CLOEXEC matters for the lock: a flock lasts as long as any copy of its descriptor is open,
    // so a program executed from the app would otherwise keep the lock after the app ended.
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// What the other end of the socket sent, fit to print: control characters and bytes outside
// ASCII become "?", and at most a line's worth is kept.
std::string printable(std::string_view text) {
    constexpr std::size_t limit = 200;
    std::string shown;
    for (const char c : text.substr(0, limit)) {
        shown += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return shown;
}

// Waits for the socket to be readable or writable; false on timeout or error.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew on each pass, so a wait interrupted by a signal goes on
        // with the remainder instead of the full timeout. Less than one millisecond rounds down to
        // 0 and counts as timed out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(left.count()));
        // poll also returns a positive count for a hang-up or an error on the socket. That counts
        // as ready here, and the caller's next send or recv reports what happened.
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace

// The words must stay the same as those parseInstanceCommandLine() compares with: openBatch with
// 25 rows gives "open batch 25", which parses back to an equal command. The newline is added by
// exchangeLine().
std::string instanceCommandLine(const InstanceCommand& command) {
    switch (command.kind) {
    case InstanceCommand::Kind::show:
        return "show";
    case InstanceCommand::Kind::palette:
        return "palette";
    case InstanceCommand::Kind::openQuick:
        return "open quick";
    case InstanceCommand::Kind::openBatch:
        return "open batch " + std::to_string(command.rows);
    case InstanceCommand::Kind::openSettings:
        return "open settings";
    case InstanceCommand::Kind::quit:
        return "quit";
    }
    return {};
}

// Apart from the row count, words are matched exactly after trimming, so "quit\r\n" is accepted
// and "Quit" is not. Commands without a number keep the default row count, which lets them compare
// equal to ones built the same way.
std::optional<InstanceCommand> parseInstanceCommandLine(std::string_view line) {
    line = trimmed(line);
    if (line == "show") {
        return InstanceCommand{InstanceCommand::Kind::show};
    }
    if (line == "palette") {
        return InstanceCommand{InstanceCommand::Kind::palette};
    }
    if (line == "quit") {
        return InstanceCommand{InstanceCommand::Kind::quit};
    }
    if (line == "open quick") {
        return InstanceCommand{InstanceCommand::Kind::openQuick};
    }
    if (line == "open settings") {
        return InstanceCommand{InstanceCommand::Kind::openSettings};
    }
    // The trailing space belongs to the prefix. A bare "open batch" loses any space at its end in
    // trimmed(), so it does not match and yields nothing, as does a count that readBatchRowCount()
    // refuses.
    constexpr std::string_view batch = "open batch ";
    if (line.starts_with(batch)) {
        if (const auto rows = readBatchRowCount(line.substr(batch.size()))) {
            return InstanceCommand{InstanceCommand::Kind::openBatch, *rows};
        }
    }
    return std::nullopt;
}

Expected<std::filesystem::path, std::string> instanceDirectory() {
    // A relative or empty value is treated as unset, whereas an absolute one that turns out
    // unusable is an error. Falling back silently there would let two processes of one session
    // look for each other in different folders.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        struct stat info {};
        const int found = ::stat(runtime, &info) == 0 ? 0 : errno;
        if (found != 0 || !S_ISDIR(info.st_mode)) {
            const bool missing = found == ENOENT;
            return unexpected("XDG_RUNTIME_DIR names " + std::string(runtime) + ", which " +
                              (missing ? "does not exist" : "is not a folder") +
                              "; log in again or set it to a folder of your own");
        }
        if (::access(runtime, W_OK | X_OK) != 0) {
            return unexpected("XDG_RUNTIME_DIR names " + std::string(runtime) +
                              ", which this user cannot write: " + std::strerror(errno));
        }
        return std::filesystem::path(runtime);
    }
    // No runtime folder: a private one in the temporary folder. Another user may have made it
    // first, to receive this user's lock and requests: then it is not used.
    const char* temporary = std::getenv("TMPDIR");
    // The user id in the name gives each user a separate folder, for example /tmp/pelto-1000. A
    // TMPDIR that is not absolute is ignored, as it would depend on the working directory.
    const std::filesystem::path folder =
        std::filesystem::path(temporary && *temporary == '/' ? temporary : "/tmp") /
        ("pelto-" + std::to_string(::getuid()));
    // A failed mkdir is not an error yet, since the folder normally exists from an earlier run.
    // The checks below judge whatever is there now, whoever made it.
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ::chmod(folder.c_str(), 0700); // whatever the umask took away
    }
    // lstat looks at the name itself, so a link to a folder fails the S_ISDIR test instead of
    // passing for its target. The mask 07777 includes the setuid, setgid and sticky bits, so the
    // mode must be exactly 0700.
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return unexpected("cannot create " + folder.string() + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 07777) != 0700) {
        return unexpected(folder.string() +
                          " is not a folder of this user with mode 0700, so another user may "
                          "read or replace what Pelto keeps there; remove it or set "
                          "XDG_RUNTIME_DIR");
    }
    return folder;
}

std::optional<std::string> graphicalSessionName() {
    const auto variable = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    std::string name;
    if (const std::string wayland = variable("WAYLAND_DISPLAY"); !wayland.empty()) {
        name = wayland;
    } else if (std::string x11 = variable("DISPLAY"); !x11.empty()) {
        // ":1.0" and ":1" are the same server.
        const auto colon = x11.rfind(':');
        // The search for the dot starts at the last colon, so dots in a host name stay:
        // "host.lan:1.0" becomes "host.lan:1", and the result is "x11host.lan:1".
        const auto dot = x11.find('.', colon == std::string::npos ? 0 : colon);
        if (colon != std::string::npos && dot != std::string::npos) {
            x11.erase(dot);
        }
        name = "x11" + x11;
    } else {
        return std::nullopt;
    }
    // WAYLAND_DISPLAY may hold an absolute path. Without this its slashes would turn the file name
    // into a path through other folders.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

namespace {

// Gives "pelto-wayland-0.lock" or "pelto-x11:1.socket", and plain "pelto.lock" when there is no
// display. The lock and the socket both get their names here, which keeps them matched.
std::string instanceFileName(const char* extension) {
    const auto session = graphicalSessionName();
    return (session ? "pelto-" + *session : std::string("pelto")) + extension;
}

} // namespace

Expected<std::filesystem::path, std::string> instanceSocketPath() {
    auto folder = instanceDirectory();
    if (!folder) {
        return unexpected(folder.error());
    }
    return *folder / instanceFileName(".socket");
}

Expected<std::filesystem::path, std::string> instanceLockPath() {
    auto folder = instanceDirectory();
    if (!folder) {
        return unexpected(folder.error());
    }
    return *folder / instanceFileName(".lock");
}

// Three outcomes: an error when the lock file cannot be placed or opened, an empty optional when
// the lock is not obtained, and otherwise the lock, which lasts as long as the returned object or
// the one it is moved into.
Expected<std::optional<InstanceLock>, std::string> InstanceLock::tryAcquire() {
    const auto path = instanceLockPath();
    if (!path) {
        return unexpected(path.error());
    }
    const int fd = openLockFile(*path);
    if (fd < 0) {
        return unexpected("cannot open " + path->string() + ": " + std::strerror(errno));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return std::optional<InstanceLock>();
    }
    // The holder's process id, for people (and scripts) looking for the running app.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // This runs only after the lock is won, so a second start never wipes the holder's id.
    // Emptying the file first keeps digits of a longer old id from staying behind: 678 written
    // over 12345 would leave a mixture. A failed write is ignored because the lock itself, not the
    // text, marks the running app.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const auto written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return std::optional<InstanceLock>(InstanceLock(fd));
}

// The source is left with -1, so its destructor closes nothing and the lock passes on without
// being released in between.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

// A lock already held by this object is released before the other one is taken over. The
// self-assignment test keeps an object from closing the descriptor it is about to keep.
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Closing the descriptor releases the lock. The file stays on disk, so its mere existence says
// nothing about a running app.
InstanceLock::~InstanceLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Probes by trying to take the lock without waiting, which also creates the lock file if it is
// missing. True covers an app that is still starting and has no socket yet.
bool instanceIsRunning() {
    const auto path = instanceLockPath();
    if (!path) {
        return false;
    }
    const FileDescriptor fd(openLockFile(*path));
    if (fd.get() < 0) {
        return false;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
        ::flock(fd.get(), LOCK_UN);
        return false;
    }
    // Only EWOULDBLOCK means that someone else holds the lock; any other failure of flock counts
    // as not running.
    return errno == EWOULDBLOCK;
}

namespace {

// Sends one request line to the running app and returns its answer line as it came, cut off at
// `longestReply` bytes.
Expected<std::string, InstanceSendError> exchangeLine(const std::string& request,
                                                      std::size_t longestReply,
                                                      std::chrono::milliseconds timeout) {
    const auto failed = [](std::string message) {
        return unexpected(InstanceSendError{false, std::move(message)});
    };
    // One deadline covers sending and receiving together, so an answer that trickles in cannot
    // restart the clock with each piece.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto socketPath = instanceSocketPath();
    if (!socketPath) {
        return failed(socketPath.error());
    }
    const std::string path = socketPath->string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must stay below that of sun_path, because the terminating zero is copied along with
    // the path.
    if (path.size() >= sizeof address.sun_path) {
        return failed("the socket path is too long: " + path);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        return failed(std::string("cannot create a socket: ") + std::strerror(errno));
    }
    // This is the only failure marked as not listening. No byte has been sent at this point, so a
    // retry cannot carry out the command twice; every later failure leaves that open.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return unexpected(
            InstanceSendError{true, std::string("no Pelto is listening: ") + std::strerror(errno)});
    }
    const std::string line = request + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        if (!waitFor(socket.get(), POLLOUT, deadline)) {
            return failed("Pelto did not take the request in time");
        }
        // MSG_NOSIGNAL turns a connection closed by the other end into an EPIPE error. Without it
        // SIGPIPE would end this process before it could print a reason.
        const ssize_t written =
            ::send(socket.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (written < 0 && errno != EINTR && errno != EAGAIN) {
            return failed(std::string("cannot send the request: ") + std::strerror(errno));
        }
        // send may take only part of the line, so the loop continues from where it stopped. An
        // interrupted call adds 0 and waits again.
        sent += written > 0 ? std::size_t(written) : 0;
    }
    std::string reply;
    char buffer[4096];
    while (reply.find('\n') == std::string::npos && reply.size() < longestReply) {
        if (!waitFor(socket.get(), POLLIN, deadline)) {
            return failed("Pelto did not answer in time");
        }
        const ssize_t received = ::recv(socket.get(), buffer, sizeof buffer, 0);
        // The other end closed the connection. What has arrived so far counts as the answer even
        // without a newline, and it may be empty.
        if (received == 0) {
            break;
        }
        if (received < 0 && errno != EINTR && errno != EAGAIN) {
            return failed(std::string("cannot read the answer: ") + std::strerror(errno));
        }
        reply.append(buffer, received > 0 ? std::size_t(received) : 0);
    }
    return std::string(trimmed(std::string_view(reply).substr(0, reply.find('\n'))));
}

} // namespace

Expected<std::string, InstanceSendError> sendInstanceCommand(const InstanceCommand& command,
                                                             std::chrono::milliseconds timeout) {
    // Our app answers in a few bytes; a peer that sends more without ending its line is cut off.
    auto reply = exchangeLine(instanceCommandLine(command), 1024, timeout);
    if (!reply) {
        return reply;
    }
    return printable(*reply);
}

// Checking the lock first avoids a connection attempt when no app runs. An answer that does not
// begin with "{" is not a report and counts as none.
std::optional<std::string> requestInstanceReport(std::chrono::milliseconds timeout) {
    if (!instanceIsRunning()) {
        return std::nullopt;
    }
    auto reply = exchangeLine(std::string(instanceReportRequest), 1 << 16, timeout);
    if (!reply || !reply->starts_with("{")) {
        return std::nullopt;
    }
    return *reply;
}

bool startInstance() {
    char executable[4096];
    // readlink does not add a terminating zero, so one byte of the buffer is kept free for it.
    const ssize_t length = ::readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (length <= 0) {
        return false;
    }
    executable[length] = '\0';
    // Twice forked, so the app is nobody's child here and never becomes a zombie of this process.
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    // The first child moves into its own session, away from the caller's terminal, and exits at
    // once; the second one becomes the app. The variable is set here, after the fork, so the
    // caller's own environment stays unchanged.
    if (child == 0) {
        ::setsid();
        if (::fork() != 0) {
            ::_exit(0);
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) {
            ::dup2(null, STDIN_FILENO);
        }
        ::setenv(startedForCommandVariable, "1", 1);
        char* arguments[] = {executable, nullptr};
        ::execv(executable, arguments);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // This is the exit status of the first child, not of the app. True does not mean the app is
    // ready, which is why deliverToInstance() goes on to poll the socket.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int quitInstance() {
    using namespace std::chrono_literals;
    if (!graphicalSessionName()) {
        std::fprintf(stderr, "pelto: %s\n", noDisplayMessage);
        return noDisplayStatus;
    }
    const auto reply = sendInstanceCommand(InstanceCommand{InstanceCommand::Kind::quit}, 10s);
    if (!reply) {
        std::fprintf(stderr, "pelto: %s\n",
                     reply.error().notListening ? "Pelto is not running on this display"
                                                : reply.error().message.c_str());
        return 1;
    }
    return *reply == "ok" ? 0 : 1;
}

int deliverToInstance(const InstanceCommand& command) {
    using namespace std::chrono_literals;
    if (!graphicalSessionName()) {
        std::fprintf(stderr, "pelto: %s\n", noDisplayMessage);
        return noDisplayStatus;
    }
    constexpr auto startupBudget = 20s; // a cold start on a loaded machine, with margin
    constexpr auto answerBudget = 10s;
    auto reply = sendInstanceCommand(command, answerBudget);
    // A start needs both signs: nothing listens and the lock is free. If the lock is held, another
    // start is under way and only the wait below is needed.
    if (!reply && reply.error().notListening && !instanceIsRunning()) {
        if (!startInstance()) {
            std::fprintf(stderr, "pelto: cannot start Pelto\n");
            return 1;
        }
    }
    // Either starting now or just started: its socket appears once it is ready.
    const auto deadline = std::chrono::steady_clock::now() + startupBudget;
    // Retries about every 50 ms, and only while nothing listens. Any other failure ends the loop,
    // since the app may already have received the command. The deadline is tested before each try,
    // so one begun just before 20 s can still wait its own 10 s for the answer.
    while (!reply && reply.error().notListening && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        reply = sendInstanceCommand(command, answerBudget);
    }
    if (!reply) {
        std::fprintf(stderr, "pelto: %s\n", reply.error().message.c_str());
        return 1;
    }
    // The app was reached but answered something other than "ok"; its answer, already made
    // printable, is shown as the reason.
    if (*reply != "ok") {
        std::fprintf(stderr, "pelto: %s\n", reply->c_str());
        return 1;
    }
    return 0;
}

} // namespace pelto
