/*
 * Tests parsing and ordering of Debian version strings against two tables, one of older and newer
 * pairs and one of equal pairs. Both tables are put to DebianVersion and, where it is installed,
 * to the dpkg program, so a wrong expectation in a table shows up too. The other tests check how a
 * string splits into its parts and which strings parse() refuses.
 */
#include "updates/DebianVersion.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pelto {
namespace {

// In the table of equal pairs the two field names carry no order.
struct Ordered {
    const char* older;
    const char* newer;
};

// Pairs in dpkg's order, the older first.
const std::vector<Ordered> orderedPairs = {
    {"0.1.0-9", "0.1.0-10"},
    {"0.1.0-57", "0.2.0-1"},
    {"1.0", "1.0.1"},
    {"1.0~rc1", "1.0"},
    {"1.0~~", "1.0~"},
    {"1.0~", "1.0"},
    {"1.0", "1.0a"},
    {"1.0", "1.0+b1"},
    {"1.0a", "1.0+"},
    {"1.0-1", "1.0-2"},
    {"1.0-1", "1.0-1.1"},
    {"1.0-1~bpo1", "1.0-1"},
    {"2.0", "1:0.1"},
    {"1:1.0", "2:0.1"},
    {"1.9", "1.10"},
    {"1.09", "1.10"},
    {"9", "10"},
    {"1.0", "1.0-1"},
    {"0.1.0-0", "0.1.0-1"},
    {"1.2.3", "1.2.3.0"},
    {"1.0.a", "1.0.b"},
    {"1.0-a", "1.0-b"},
};

// Pairs dpkg holds equal.
const std::vector<Ordered> equalPairs = {
    {"1.0", "1.0"}, {"1.0", "1.0-0"}, {"0:1.0", "1.0"}, {"1.01", "1.1"}, {"1.0-001", "1.0-1"},
};

TEST(DebianVersion, OrdersAsDpkg) {
    for (const auto& pair : orderedPairs) {
        SCOPED_TRACE(std::string(pair.older) + " < " + pair.newer);
        const auto older = DebianVersion::parse(pair.older);
        const auto newer = DebianVersion::parse(pair.newer);
        ASSERT_TRUE(older && newer);
        // Both directions are asked, so a comparison that is not antisymmetric fails. "0.1.0-9"
        // must come before "0.1.0-10" because digits compare as numbers, although "9" sorts after
        // "1" as text.
        EXPECT_LT(older->compare(*newer), 0);
        EXPECT_GT(newer->compare(*older), 0);
        EXPECT_TRUE(*older < *newer);
        EXPECT_FALSE(*newer < *older);
    }
    for (const auto& pair : equalPairs) {
        SCOPED_TRACE(std::string(pair.older) + " = " + pair.newer);
        const auto a = DebianVersion::parse(pair.older);
        const auto b = DebianVersion::parse(pair.newer);
        ASSERT_TRUE(a && b);
        // Equal does not mean the same text: a missing revision counts as 0, a missing epoch as 0,
        // and leading zeros do not matter.
        EXPECT_EQ(a->compare(*b), 0);
        EXPECT_EQ(b->compare(*a), 0);
    }
}

// The same tables, asked of dpkg itself: the tables say what dpkg says.
TEST(DebianVersion, TablesAgreeWithDpkg) {
    // The shell's "command -v" exits with a non-zero status when it finds no such program.
    if (std::system("command -v dpkg >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "dpkg is not installed";
    }
    // dpkg answers through its exit status, 0 meaning that the relation holds. The single quotes
    // keep the shell from interpreting the versions, none of which contains a quote itself.
    const auto dpkg = [](const char* a, const char* op, const char* b) {
        const std::string command =
            std::string("dpkg --compare-versions '") + a + "' " + op + " '" + b + "'";
        return std::system(command.c_str()) == 0;
    };
    for (const auto& pair : orderedPairs) {
        EXPECT_TRUE(dpkg(pair.older, "lt", pair.newer)) << pair.older << " < " << pair.newer;
    }
    for (const auto& pair : equalPairs) {
        EXPECT_TRUE(dpkg(pair.older, "eq", pair.newer)) << pair.older << " = " << pair.newer;
    }
}

TEST(DebianVersion, Parts) {
    // The epoch ends at the colon and the revision starts after the last hyphen, so the upstream
    // part keeps its own hyphen: "1.0-rc1" and "3".
    const auto version = DebianVersion::parse("2:1.0-rc1-3");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->epoch(), 2U);
    EXPECT_EQ(version->upstream(), "1.0-rc1");
    EXPECT_EQ(version->revision(), "3");
    EXPECT_EQ(version->text(), "2:1.0-rc1-3");
}

TEST(DebianVersion, RefusesWhatIsNotAVersion) {
    // Whitespace is refused, not trimmed. A separator with nothing beside it, as in ":1.0" or
    // "1.0-", is refused too and does not count as a missing part.
    for (const char* text : {"", " 1.0", "1.0 ", "a1.0", "x:1.0", ":1.0", "1.0-", "-1", "1.0_1",
                             "1.0-1:2", "1.0/2", "1.0\n", "1234567890:1"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DebianVersion::parse(text));
    }
}

} // namespace
} // namespace pelto
