/*
 * Ties a temporary file's life to a scoped object through process-wide state, the stored path and
 * the armed flag, which the signal handler reads.
 */
#include "InterruptCleanup.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <unistd.h>

namespace pelto::cli {

namespace {

char pendingPath[PATH_MAX];
volatile std::sig_atomic_t armed = 0;
constexpr int cleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[std::size(cleanedSignals)];

extern "C" void removePendingFile(int signal) {
    if (armed != 0) {
        ::unlink(pendingPath);
    }
    std::signal(signal, SIG_DFL);
    // The signal is blocked while its handler runs, so the raise takes effect on return, now with
    // the default action that ends the process.
    std::raise(signal);
}

} // namespace

InterruptCleanup::InterruptCleanup(const std::string& path) {
    if (path.empty() || path.size() >= sizeof(pendingPath)) {
        return;
    }
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    // Set only after the copy, so the handler cannot meet a half-written path.
    armed = 1;
    struct sigaction action {};
    action.sa_handler = removePendingFile;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(cleanedSignals); ++i) {
        ::sigaction(cleanedSignals[i], nullptr, &previous[i]);
        // A signal the caller ignores (nohup) stays ignored.
        if (previous[i].sa_handler != SIG_IGN) {
            ::sigaction(cleanedSignals[i], &action, nullptr);
        }
    }
}

InterruptCleanup::~InterruptCleanup() {
    if (armed == 0) {
        return;
    }
    for (std::size_t i = 0; i < std::size(cleanedSignals); ++i) {
        ::sigaction(cleanedSignals[i], &previous[i], nullptr);
    }
    armed = 0;
}

} // namespace pelto::cli
