/*
 * Checks the provider search: how a query is normalized, how matches on names, categories and
 * tokens are ranked, and which providers an empty query shows. Providers come from named(), and
 * most ranking cases run against the small shared list in registry(). Results are compared by
 * display name in order, so a changed score or tie rule shows as a different sequence.
 */
#include "quickinject/FuzzySearch.h"

#include <gtest/gtest.h>

using namespace pelto;

namespace {

AnyMockProvider named(std::string name, MockCategory category = MockCategory::text,
                      std::vector<std::string> tokens = {}) {
    // The running count goes into the last byte of the id, so providers can be told apart even
    // when their names are equal.
    static int next = 0;
    Uuid id;
    id.bytes[15] = static_cast<std::uint8_t>(++next);
    return AnyMockProvider{id, std::move(name), category, std::move(tokens), true, {}};
}

std::vector<std::string> names(const std::vector<AnyMockProvider>& providers) {
    std::vector<std::string> result;
    for (const auto& provider : providers) {
        result.push_back(provider.displayName);
    }
    return result;
}

// The built-in shape: display names, categories and tokens as the catalogue ships them.
const std::vector<AnyMockProvider>& registry() {
    static const std::vector<AnyMockProvider> providers{
        named("City", MockCategory::location, {"city", "town"}),
        named("Company Name", MockCategory::company, {"company", "organization"}),
        named("Date ISO", MockCategory::dateTime, {"date", "time"}),
        named("Email", MockCategory::internet, {"mail", "email"}),
        named("First Name", MockCategory::identity, {"first", "given", "name"}),
        named("Full Name", MockCategory::identity, {"name", "person"}),
        named("Phone Number", MockCategory::identity, {"phone", "mobile"}),
        named("Price", MockCategory::finance, {"price", "amount"}),
        named("Status", MockCategory::custom, {"status", "state"}),
        named("UUID", MockCategory::text, {"uuid", "id"}),
    };
    return providers;
}

} // namespace

TEST(FuzzySearch, NormalizesQueries) {
    const struct {
        const char* text;
        const char* normalized;
    } table[] = {
        {"  Email \n", "email"},
        {"phone number", "phone_number"},
        {"Phone-Number", "phone_number"},
        {"PHONE_NUMBER", "phone_number"},
        {"a\tb", "a\tb"},
        {" \t\n", ""},
        {"İSTANBUL", "i̇stanbul"},
        {"Größe", "größe"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(normalizeSearchText(row.text), row.normalized) << row.text;
    }
}

TEST(FuzzySearch, RanksByScoreThenName) {
    const FuzzySearch search;
    // Equal scores fall back to the name. For "name", First Name and Full Name lead because they
    // carry that word as a token; Company Name has it only in its display name and comes last.
    const struct {
        const char* query;
        std::vector<std::string> expected;
    } table[] = {
        {"  Email  ", {"Email"}},
        {"phone number", {"Phone Number"}},
        {"phonenum", {"Phone Number"}},
        {"e-mail", {"Email"}},
        {"created at", {"Date ISO"}},
        // "id": exact on UUID's extra word, prefix of "identity" for the identity providers.
        {"id", {"UUID", "First Name", "Full Name", "Phone Number"}},
        {"name", {"First Name", "Full Name", "Company Name"}},
        {"zzz", {}},
        // Only underscores: 50 on words holding one, nothing else ("email_address", "created_at"…).
        {"-", {"Company Name", "Date ISO", "Email", "First Name", "Full Name", "Phone Number"}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(names(search.search(row.query, registry())), row.expected) << row.query;
    }
}

TEST(FuzzySearch, TiesIgnoreLetterCaseAndKeepGivenOrder) {
    // These names differ only in case, so they tie on score and on name, and the given order
    // decides. Comparing by character code would put both capitalized names before "alpha".
    const FuzzySearch search;
    // Every name scores 50 on "e" through the category word "text".
    auto first = named("beta one"), second = named("Beta one");
    const auto found = search.search("e", {first, second, named("Bravo"), named("alpha")});
    EXPECT_EQ(names(found), (std::vector<std::string>{"alpha", "beta one", "Beta one", "Bravo"}));
    EXPECT_EQ(found[1].id, first.id);
    EXPECT_EQ(found[2].id, second.id);
    EXPECT_EQ(names(search.search("text", {named("Bee"), named("apple")})),
              (std::vector<std::string>{"apple", "Bee"}));
}

TEST(FuzzySearch, EmptyQueryAndLimits) {
    const FuzzySearch search;
    // Five common names lead in their own order, then the rest follow in the order given. With a
    // limit of 8, City, Date ISO and First Name fill the last three places, and Price and Status
    // are cut.
    EXPECT_EQ(names(search.search(" \t", registry(), 8)),
              (std::vector<std::string>{"Email", "Full Name", "UUID", "Company Name",
                                        "Phone Number", "City", "Date ISO", "First Name"}));
    // A lower-case "email" is not the common "Email"; missing common names are skipped.
    EXPECT_EQ(names(search.search("", {named("Zeta"), named("email"), named("UUID")})),
              (std::vector<std::string>{"UUID", "Zeta", "email"}));
    // Two providers sharing a common name: the first leads, the second joins the rest.
    const auto twins = search.search("", {named("Zeta"), named("Email"), named("Email")});
    EXPECT_EQ(names(twins), (std::vector<std::string>{"Email", "Zeta", "Email"}));
    // A limit of zero gives nothing even when a provider matches, and a limit above the number of
    // matches adds nothing.
    EXPECT_TRUE(search.search("email", registry(), 0).empty());
    EXPECT_EQ(search.search("name", registry(), 100).size(), 3u);
    EXPECT_TRUE(search.search("email", {}).empty());
    EXPECT_TRUE(search.search("", {}).empty());
}
