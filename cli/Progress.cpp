/*
 * Draws a one-line bar on standard error by rewriting the same line, with update deciding when a
 * draw is due and finish wiping the last one.
 */
#include "Progress.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace pelto::cli {

Progress::Progress(std::int64_t total)
    : total_(total)
    , terminal_(::isatty(STDERR_FILENO) == 1)
    , start_(std::chrono::steady_clock::now()) {}

void Progress::update(std::int64_t done) {
    // Look at the clock only every 4096 records.
    if (!terminal_ || (done & 4095) != 0) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < std::chrono::milliseconds(500) ||
        (shown_ && now - lastDraw_ < std::chrono::milliseconds(100))) {
        return;
    }
    lastDraw_ = now;
    draw(done);
}

void Progress::draw(std::int64_t done) {
    constexpr int width = 30;
    // An empty run counts as complete, which avoids dividing by zero. With 8192 of 20000 done the
    // fraction is 0.4096, so 12 of the 30 cells are filled and the text says 40%.
    const double fraction =
        total_ > 0 ? static_cast<double>(done) / static_cast<double>(total_) : 1;
    const int filled = static_cast<int>(fraction * width);
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(width - filled), ' ') + "] ";
    bar += std::to_string(static_cast<int>(fraction * 100)) + "% " + std::to_string(done) + "/" +
           std::to_string(total_) + " records";
    std::fputs(bar.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void Progress::finish() {
    if (shown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }
}

} // namespace pelto::cli
