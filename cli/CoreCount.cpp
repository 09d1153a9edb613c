/*
 * Finds how many threads are worth starting by taking the smaller of two limits: the CPUs the
 * scheduler may place this process on and the CPU time its cgroups grant. usableCoreCount reads
 * the affinity mask, then asks cgroupCoreLimit, which climbs from the process's own group to the
 * root and has coresAllowedBy turn each cpu.max line into whole cores. A limit that cannot be read
 * counts as absent.
 */
#include "CoreCount.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sched.h>
#include <string>
#include <thread>

namespace pelto::cli {

namespace {

std::optional<std::string> firstLine(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    if (!file || !std::getline(file, line)) {
        return std::nullopt;
    }
    return line;
}

// The smallest cap along this process's cgroup v2 path ("0::/a/b" in /proc/self/cgroup): a
// parent's limit holds for every group below it.
std::optional<unsigned> cgroupCoreLimit() {
    std::ifstream membership("/proc/self/cgroup");
    std::string line;
    std::string path;
    while (std::getline(membership, line)) {
        if (line.starts_with("0::")) {
            path = line.substr(3);
        }
    }
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::optional<unsigned> limit;
    for (;;) {
        const std::string folder = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);
        if (const auto cpuMax = firstLine(folder + "/cpu.max")) {
            if (const auto cores = coresAllowedBy(*cpuMax); cores && (!limit || *cores < *limit)) {
                limit = cores;
            }
        }
        if (path == "/") {
            return limit;
        }
        // Drops the last component but keeps the leading slash: /a/b becomes /a, and /a becomes /,
        // since the floor of 1 applies when the last slash is at 0. Reaching / ends the loop.
        path.erase(std::max<std::size_t>(path.rfind('/'), 1));
    }
}

} // namespace

std::optional<unsigned> coresAllowedBy(std::string_view cpuMax) {
    const auto space = cpuMax.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    const auto number = [](std::string_view text) -> std::optional<unsigned long long> {
        unsigned long long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Trailing characters are refused, and so is zero, because the period is a divisor below.
        if (error != std::errc() || end != text.data() + text.size() || value == 0) {
            return std::nullopt;
        }
        return value;
    };
    const auto quota = number(cpuMax.substr(0, space));
    const auto period = number(cpuMax.substr(space + 1));
    if (!quota || !period) {
        return std::nullopt; // "max": no limit
    }
    // Rounds up: 150000 over 100000 gives 249999 / 100000 = 2, and 50000 over 100000 gives 1.
    const auto cores = (*quota + *period - 1) / *period;
    return static_cast<unsigned>(std::min<unsigned long long>(cores, 1U << 16));
}

unsigned usableCoreCount() {
    unsigned cores = std::max(std::thread::hardware_concurrency(), 1U);
    cpu_set_t mask;
    if (sched_getaffinity(0, sizeof(mask), &mask) == 0) {
        cores = std::max(static_cast<unsigned>(CPU_COUNT(&mask)), 1U);
    }
    if (const auto limit = cgroupCoreLimit()) {
        cores = std::min(cores, *limit);
    }
    return cores;
}

} // namespace pelto::cli
