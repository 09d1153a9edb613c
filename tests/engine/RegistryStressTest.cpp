// Hostile and oversized custom files: nothing crashes, hangs or loses the built-ins, and
// every dropped entry has exactly one message.
#include "CustomMockFixture.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "engine/RegistryLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace pelto;
using fixture::definition;
using fixture::reference;
using fixture::segments;

namespace {

// Not computed during static initialisation: the catalogue needs other units' tables.
std::size_t builtInCount() {
    return builtInProviders().size();
}

RegistryLoadResult loadFile(const std::string& content) {
    TempDataHome home;
    home.writeCustomFile(content);
    RegistryLoader loader(home.storage());
    loader.collationLocale = "C";
    return loader.load();
}

std::string joinedFile(const std::vector<std::string>& mocks) {
    std::string text = R"({"version":2,"mocks":[)";
    for (std::size_t i = 0; i < mocks.size(); ++i) {
        text += i == 0 ? "" : ",";
        text += mocks[i];
    }
    return text + "]}";
}

std::size_t customCount(const RegistryLoadResult& result) {
    return static_cast<std::size_t>(std::count_if(result.providers.begin(), result.providers.end(),
                                                  [](const auto& p) { return !p.isLocked; }));
}

// The distinct messages, with the name before ": " dropped.
std::set<std::string> reasons(const RegistryLoadResult& result) {
    std::set<std::string> texts;
    for (const auto& message : result.messages) {
        texts.insert(message.substr(message.find(": ") + 2));
    }
    return texts;
}

GenerationContext seeded(std::uint64_t seed) {
    GenerationContext context;
    context.seed = seed;
    return context;
}

constexpr int chainLength = 100000;
const std::string tooDeep = "Composite providers can be nested at most 100 levels deep.";
const std::string cycle = "Composite provider dependencies contain a cycle.";
const std::string tooComplex = "Composite provider dependencies are too complex to resolve.";

// Composite i references composite i + 1; the last one references `tail`.
std::vector<std::string> chain(const std::string& tail) {
    std::vector<std::string> mocks;
    mocks.reserve(chainLength);
    for (int i = 0; i < chainLength; ++i) {
        const std::string next = i + 1 < chainLength ? fixture::id(i + 1) : tail;
        mocks.push_back(definition(fixture::id(i), "C" + std::to_string(i), "composite",
                                   segments({fixture::literal("."), reference(next)})));
    }
    return mocks;
}

} // namespace

TEST(RegistryStress, FiftyMegabyteFile) {
    std::string values;
    values.reserve(52u << 20);
    int count = 0;
    for (; values.size() < (50u << 20); ++count) {
        values += (count == 0 ? "\"" : ",\"") + std::string(20, 'a' + count % 26) + "\"";
    }
    const auto result = loadFile(fixture::file(
        {definition(fixture::id(1), "Big", "staticList", ",\"values\":[" + values + "]")}));
    EXPECT_TRUE(result.messages.empty());
    ASSERT_EQ(result.providers.size(), builtInCount() + 1);
    const auto big = std::find_if(result.providers.begin(), result.providers.end(),
                                  [](const auto& p) { return p.displayName == "Big"; });
    ASSERT_NE(big, result.providers.end());
    EXPECT_EQ(big->generate(seeded(1)).size(), 20u);
}

TEST(RegistryStress, HundredThousandDefinitions) {
    std::vector<std::string> mocks;
    std::size_t dropped = 0;
    for (int i = 0; i < 100000; ++i) {
        if (i % 10 == 3) {
            mocks.push_back(definition(fixture::id(i), "Broken " + std::to_string(i), "template"));
            ++dropped;
        } else if (i % 10 == 7) {
            mocks.push_back(definition(fixture::id(i - 1), "Twin", "uuid")); // duplicate id
            ++dropped;
        } else if (i % 1000 == 999) {
            mocks.push_back("{}");
            ++dropped;
        } else {
            mocks.push_back(definition(fixture::id(i), "Provider " + std::to_string(i), "uuid"));
        }
    }
    const auto result = loadFile(joinedFile(mocks));
    EXPECT_EQ(result.messages.size(), dropped);
    EXPECT_EQ(result.providers.size(), builtInCount() + mocks.size() - dropped);
    std::set<Uuid> ids;
    for (const auto& provider : result.providers) {
        ids.insert(provider.id);
    }
    EXPECT_EQ(ids.size(), result.providers.size()) << "ids stay unique";
}

TEST(RegistryStress, ChainOfHundredThousandComposites) {
    // Valid to the end: only the last 100 levels can be built; every other link is
    // dropped with the nesting message. In file order the first definition needs the
    // whole chain, so resolution walks all 100,000 links at once.
    const auto result = loadFile(joinedFile(chain(fixture::firstNameID)));
    EXPECT_EQ(customCount(result), 100u);
    EXPECT_EQ(result.messages.size(), chainLength - 100u);
    EXPECT_EQ(reasons(result), std::set<std::string>{tooDeep});
    const auto deepest =
        std::find_if(result.providers.begin(), result.providers.end(), [](const auto& p) {
            return p.displayName == "C" + std::to_string(chainLength - 100);
        });
    ASSERT_NE(deepest, result.providers.end());
    EXPECT_EQ(deepest->generate(seeded(4)).substr(0, 100), std::string(100, '.'));

    // Failing at the far end: every link reports the tail's error.
    const auto failing = loadFile(joinedFile(chain(fixture::id(chainLength + 1))));
    EXPECT_EQ(customCount(failing), 0u);
    EXPECT_EQ(failing.messages.size(), std::size_t{chainLength});
    EXPECT_EQ(reasons(failing), std::set<std::string>{"Referenced provider is missing: " +
                                                      fixture::id(chainLength + 1) + "."});

    // Closed into a ring: every member is in the cycle; one message each.
    const auto ring = loadFile(joinedFile(chain(fixture::id(0))));
    EXPECT_EQ(customCount(ring), 0u);
    EXPECT_EQ(ring.messages.size(), std::size_t{chainLength});
    EXPECT_EQ(reasons(ring), std::set<std::string>{cycle});
    EXPECT_EQ(ring.providers.size(), builtInCount());
}

TEST(RegistryStress, TanglesOfCompositesCostOnlyThemselves) {
    // Each composite's outcome is remembered once known, so a tangle is explored once and a
    // definition after it is unaffected.
    const std::string uuidID = fixture::id(0x9000);
    const auto plainUuid = definition(uuidID, "Plain UUID", "uuid");
    const auto composite = [](int number, const std::vector<int>& targets) {
        std::vector<std::string> parts{fixture::literal("-")};
        for (int target : targets) {
            parts.push_back(reference(fixture::id(target)));
        }
        return definition(fixture::id(number), "K" + std::to_string(number), "composite",
                          segments(parts));
    };
    const auto othersOf = [](int number, int count) {
        std::vector<int> others;
        for (int other = 0; other < count; ++other) {
            if (other != number) {
                others.push_back(other);
            }
        }
        return others;
    };

    std::vector<std::string> clique;
    for (int i = 0; i < 9; ++i) {
        clique.push_back(composite(i, othersOf(i, 9)));
    }
    clique.push_back(plainUuid);

    std::vector<std::string> ring;
    for (int i = 0; i < 1000; ++i) {
        ring.push_back(composite(i, {(i + 1) % 1000}));
    }

    // Every composite references three others, so each reaches a cycle.
    std::vector<std::string> random;
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % 25);
    };
    for (int i = 0; i < 25; ++i) {
        std::vector<int> targets;
        while (targets.size() < 3) {
            const int target = next();
            if (target != i) {
                targets.push_back(target);
            }
        }
        random.push_back(composite(i, targets));
    }
    random.push_back(plainUuid);

    const struct {
        const char* name;
        std::vector<std::string> mocks;
        std::size_t cycles;
        bool keepsUuid;
    } cases[] = {
        {"a clique of nine and a plain uuid", clique, 9, true},
        {"a ring of 1,000", ring, 1000, false},
        {"25 composites with three random references and a plain uuid", random, 25, true},
    };
    for (const auto& row : cases) {
        const auto result = loadFile(joinedFile(row.mocks));
        EXPECT_EQ(result.messages.size(), row.cycles) << row.name;
        EXPECT_EQ(reasons(result), std::set<std::string>{cycle}) << row.name;
        EXPECT_EQ(customCount(result), row.keepsUuid ? 1u : 0u) << row.name;
        for (std::size_t i = 0; i < row.cycles; ++i) {
            EXPECT_EQ(result.messages[i], "K" + std::to_string(i) + ": " + cycle) << row.name;
        }
    }
}

TEST(RegistryStress, ExponentialReferenceGraphsStopWithAMessage) {
    // 60 layers of two composites, each using both composites of the next layer; the
    // last layer closes the ring. Resolving this literally would take 2^60 steps.
    std::vector<std::string> mocks;
    constexpr int layers = 60;
    const auto node = [](int layer, int side) { return fixture::id(0x1000 + layer * 2 + side); };
    for (int layer = 0; layer < layers; ++layer) {
        const int next = (layer + 1) % layers;
        for (int side = 0; side < 2; ++side) {
            mocks.push_back(
                definition(node(layer, side), "N", "composite",
                           segments({reference(node(next, 0)), reference(node(next, 1))})));
        }
    }
    const auto result = loadFile(joinedFile(mocks));
    EXPECT_EQ(result.messages.size(), mocks.size());
    // Each node is explored once: every one of them is in the cycle.
    EXPECT_EQ(reasons(result), std::set<std::string>{cycle});
    EXPECT_EQ(result.providers.size(), builtInCount());
}
