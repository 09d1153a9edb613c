#pragma once

#include <string>

namespace pelto::cli {

// While it lives, Ctrl+C (SIGINT), SIGTERM and SIGHUP first remove the given file (the
// temporary output of an unfinished run), then end the process by the same signal, so the
// shell sees 130, 143 or 129 as usual. The handler only calls unlink, signal and raise on a
// path formatted beforehand. One at a time; a path too long to keep is not armed.
class InterruptCleanup {
public:
    explicit InterruptCleanup(const std::string& path);
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;
};

} // namespace pelto::cli
