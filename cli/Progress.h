#pragma once

#include <chrono>
#include <cstdint>

namespace pelto::cli {

// A progress bar on standard error for long batch runs: only on a terminal, and only
// once a run has taken about half a second. Cheap to call for every record.
class Progress {
public:
    explicit Progress(std::int64_t total);
    void update(std::int64_t done);
    // Clears the bar, if one was drawn.
    void finish();

private:
    void draw(std::int64_t done);

    std::int64_t total_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_;
};

} // namespace pelto::cli
