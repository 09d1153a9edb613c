#include "cli/CoreCount.h"

#include <gtest/gtest.h>

#include <sched.h>

using namespace pelto::cli;

TEST(CoreCount, CgroupQuotaInWholeCores) {
    const struct {
        const char* cpuMax;
        std::optional<unsigned> cores;
    } table[] = {
        {"max 100000", std::nullopt},
        {"200000 100000", 2U},
        {"150000 100000", 2U}, // a core and a half: the half still runs a thread
        {"50000 100000", 1U},
        {"100000 100000\n", std::nullopt}, // not a line the kernel writes
        {"", std::nullopt},
        {"0 100000", std::nullopt},
        {"100000 0", std::nullopt},
        {"-1 100000", std::nullopt},
    };
    for (const auto& row : table) {
        EXPECT_EQ(coresAllowedBy(row.cpuMax), row.cores) << '"' << row.cpuMax << '"';
    }
}

TEST(CoreCount, FollowsTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
    const unsigned before = usableCoreCount();
    EXPECT_GE(before, 1U);
    EXPECT_LE(before, static_cast<unsigned>(CPU_COUNT(&original)));
    // Down to the first CPU this thread may use, as `taskset -c N` would.
    int first = 0;
    while (!CPU_ISSET(first, &original)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(usableCoreCount(), 1U);
    ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
    EXPECT_EQ(usableCoreCount(), before);
}
