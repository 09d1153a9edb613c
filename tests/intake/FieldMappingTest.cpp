/*
 * Checks how field names and kinds turn into provider suggestions, and how suggestions become
 * mapping rows. The tests build up in layers: key normalisation and the exact-name table first,
 * then suggestProvider, which answers with a display name and a confidence, then suggestMappings,
 * which looks that name up in a provider list and brings in the user's earlier overrides. Small
 * builders make fields, providers and earlier rows, so that a test can tell a carried-over row
 * from a fresh one. The tests share no state except a counter that numbers the overridden rows.
 */
#include "intake/FieldMapping.h"

#include "IntakeFixtures.h"
#include "engine/BuiltInMockProviderLoader.h"
#include "intake/ClipboardParser.h"

#include <gtest/gtest.h>

#include <set>

using namespace pelto;

namespace {

using K = FieldValueKind;

// The 0.8 is the field's own confidence, not that of a mapping. It must not leak into a
// suggestion: field("firstName") still has to give 0 and field("email") 0.95.
ParsedField field(std::string name, K kind = K::string) {
    return ParsedField::create(std::move(name), kind, std::nullopt, 0.8);
}

// The high half of the id is fixed, so two providers differ by idLow alone. Within one list the
// numbers must be distinct, or the providerID checks could not tell which provider was chosen.
AnyMockProvider provider(std::string displayName, std::uint64_t idLow) {
    AnyMockProvider record;
    record.id = Uuid::fromHalves(0xAAAA, idLow);
    record.displayName = std::move(displayName);
    return record;
}

// Builds a row as it stands after a user's choice. A null chosen means the user cleared the
// provider: the row has no id and no name, and its confidence is 0 whatever was passed, yet it
// still counts as overridden.
FieldMapping overridden(const ParsedField& field, const AnyMockProvider* chosen,
                        double confidence = 1.0) {
    // The counter lives as long as the process, so a row's id depends on which tests ran before.
    // Compare with previous[i].id, not with a literal. The 0xBBBB half keeps these ids apart from
    // those made by provider().
    static std::uint64_t rows = 0;
    FieldMapping mapping{Uuid::fromHalves(0xBBBB, ++rows), field, std::nullopt, std::nullopt,
                         chosen ? confidence : 0,          true};
    if (chosen) {
        mapping.providerID = chosen->id;
        mapping.providerDisplayName = chosen->displayName;
    }
    return mapping;
}

} // namespace

// Guards the table against slips when entries are edited. Adding or removing an entry means
// updating the 204, and the 89 too if a display name appears for the first time or disappears.
TEST(MappingTables, ExactNamesAreNormalisedDistinctAndBuiltIn) {
    const auto table = exactNameTable();
    EXPECT_EQ(table.size(), 204u);
    std::set<std::string_view> keys;
    std::set<std::string> builtInNames;
    for (const auto& provider : builtInProviders()) {
        builtInNames.insert(provider.displayName);
    }
    std::set<std::string_view> named;
    for (const auto& [key, displayName] : table) {
        // insert reports false in its second member when the key was already there, so a duplicate
        // is named even if both entries agree on the provider.
        EXPECT_TRUE(keys.insert(key).second) << "repeated key " << key;
        // A key must already be in normalised form. Written as "Email-Address" it would normalise
        // to "email_address", differ from itself and fail here.
        EXPECT_EQ(normalizedFieldKey(key), key);
        // The table holds bare names, so a renamed built-in provider would leave entries pointing
        // at nothing. The set of strings makes that visible.
        EXPECT_TRUE(builtInNames.count(std::string(displayName))) << displayName;
        named.insert(displayName);
    }
    EXPECT_EQ(named.size(), 89u);
}

// Pins down the key under which names are compared. Outer white space goes, including the no-break
// space and the line separator given here as UTF-8 bytes. Letters are lowered beyond ASCII as
// well. A space or hyphen inside becomes one underscore and runs are not merged, so the three
// characters in the middle of "a - b" give three underscores. Camel case is not split: "createdAt"
// becomes "createdat", not "created_at".
TEST(MappingKeys, NormalisedFieldKey) {
    const std::pair<const char*, const char*> table[] = {
        {"email", "email"},
        {" Email-Address \n", "email_address"},
        {"createdAt", "createdat"},
        {"First Name", "first_name"},
        {"\xC2\xA0ID\xE2\x80\xA8", "id"},
        {"\xC3\x84pfel-Gr\xC3\x96SSE", "\xC3\xA4pfel_gr\xC3\xB6sse"},
        {"a - b", "a___b"},
        {"", ""},
    };
    for (const auto& [name, key] : table) {
        EXPECT_EQ(normalizedFieldKey(name), key) << name;
    }
}

// The stages run from the surest evidence to the weakest, and the first that answers decides. A
// whole-name match gives 0.95, a token rule 0.9, a text word 0.62, and the kind alone 0.55 or 0.7.
// If none applies there is no name and the confidence is 0. "content" shows the lower steps: as a
// string it is a Paragraph at 0.62, but as an integer it skips the text words and falls to Integer
// at 0.55.
TEST(MappingSuggestions, NameThenTokensThenTextThenKind) {
    struct Row {
        const char* name;
        K kind;
        // Nothing means that no suggestion is made, which must come together with a confidence of
        // 0.
        std::optional<std::string_view> provider;
        double confidence;
    };
    // Order matters among the token rules. "is_email" holds both a Boolean and an Email word and
    // must give Boolean, and "org_url" must give Company Name before URL. Names in camel case stay
    // a single token, so "userId" gets nothing although "user-id" is an exact match, and
    // "createdAt" is saved only by its dateTime kind.
    const Row table[] = {
        // exact names, 0.95
        {"email", K::string, "Email", 0.95},
        {"Email-Address", K::string, "Email", 0.95},
        {"ID", K::integer, "UUID", 0.95},
        {"_id", K::string, "UUID", 0.95},
        {"user-id", K::string, "UUID", 0.95},
        {" Display Name ", K::string, "Full Name", 0.95},
        {"amount", K::decimal, "Price", 0.95},
        {"summary", K::string, "Paragraph", 0.95},
        {"plan", K::string, "Plan Tier", 0.95},
        // token rules, 0.9, first rule wins
        {"work_email", K::string, "Email", 0.9},
        {"account_id", K::string, "UUID", 0.9},
        {"guid_value", K::string, "UUID", 0.9},
        {"company_id", K::string, "UUID", 0.9},
        {"is_admin", K::string, "Boolean", 0.9},
        {"has_children", K::integer, "Boolean", 0.9},
        {"is_email", K::string, "Boolean", 0.9},
        {"email_enabled", K::string, "Boolean", 0.9},
        {"mail_to", K::string, "Email", 0.9},
        {"email_status", K::string, "Email", 0.9},
        {"home_telephone", K::string, "Phone Number", 0.9},
        {"org_url", K::string, "Company Name", 0.9},
        {"employer", K::string, "Company Name", 0.9},
        {"profile_link", K::string, "URL", 0.9},
        {"birth_city", K::string, "City", 0.9},
        {"locale", K::string, "Country", 0.9},
        {"postcode", K::string, "Postal Code", 0.9},
        {"billing_address", K::string, "Street Address", 0.9},
        {"profile_picture", K::string, "Image URL", 0.9},
        {"created_on", K::string, "Created At", 0.9},
        {"updated_by", K::string, "Updated At", 0.9},
        {"unit_price", K::integer, "Price", 0.9},
        {"retry_count", K::decimal, "Integer", 0.9},
        {"page_body", K::string, "Paragraph", 0.9},
        {"order_stage", K::string, "Status", 0.9},
        {"access_level", K::string, "Role", 0.9},
        {"subscription_tier", K::string, "Plan Tier", 0.9},
        {"post_title", K::integer, "Short Sentence", 0.9},
        {"short_summary", K::string, "Short Sentence", 0.9},
        // text words for string and unknown fields, 0.62
        {"content", K::string, "Paragraph", 0.62},
        {"post_content", K::unknown, "Paragraph", 0.62},
        // kind fallback
        {"content", K::integer, "Integer", 0.55},
        {"content", K::boolean, "Boolean", 0.7},
        {"score", K::decimal, "Price", 0.55},
        {"flag", K::boolean, "Boolean", 0.7},
        {"birthday", K::date, "Birth Date", 0.95},
        {"day", K::date, "Date ISO", 0.7},
        {"createdAt", K::dateTime, "Date ISO", 0.7},
        {"firstName", K::string, std::nullopt, 0},
        {"userId", K::string, std::nullopt, 0},
        {"valid", K::string, std::nullopt, 0},
        {"paid", K::string, std::nullopt, 0},
        {"blob", K::unknown, std::nullopt, 0},
        {"__", K::string, std::nullopt, 0},
        {"", K::string, std::nullopt, 0},
    };
    for (const auto& row : table) {
        // The kind belongs in the trace because the same name stands in several rows: "content"
        // occurs with string, integer and boolean.
        SCOPED_TRACE(std::string(row.name) + " " + std::string(rawValue(row.kind)));
        const auto suggestion = suggestProvider(field(row.name, row.kind));
        EXPECT_EQ(suggestion.displayName, row.provider);
        EXPECT_DOUBLE_EQ(suggestion.confidence, row.confidence);
    }
}

// Runs the whole path from pasted text through the parser to the mapping rows. The expected lists
// are positional, so they also pin the order of the parsed fields: UUID comes last for the JSON
// example but first for SQL and TypeScript.
TEST(Mappings, ExamplesMapToTheBuiltInCatalogue) {
    struct Row {
        const char* name;
        std::string source;
        // Display name (none: made from the declaration), confidence.
        std::vector<std::pair<std::optional<std::string>, double>> expected;
    };
    // created_at is the record's creation time, a date-time with its zone's offset.
    const Row table[] = {
        {"JSON",
         examples::json,
         {{"Company Name", 0.95},
          {"Created At", 0.95},
          {"Email", 0.95},
          {"Full Name", 0.95},
          {"UUID", 0.95}}},
        {"SQL",
         examples::sql,
         {{"UUID", 0.95},
          {"Full Name", 0.95},
          {"Email", 0.95},
          {"Company Name", 0.95},
          {"Boolean", 0.95},
          {"Created At", 0.95}}},
        {"TypeScript",
         examples::typeScript,
         {{"UUID", 0.95},
          {"Full Name", 0.95},
          {"Email", 0.95},
          {"Company Name", 0.95},
          {"Boolean", 0.95},
          {"Created At", 0.95}}},
    };
    const auto& providers = builtInProviders();
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // The parse result is kept in a variable because each mapping is compared below with the
        // schema field at the same index.
        const auto schema = ClipboardParser().parse(row.source);
        const auto mappings = suggestMappings(schema.fields, {}, providers);
        // This has to stop the test on failure, since the loop indexes schema.fields and
        // row.expected with the same i.
        ASSERT_EQ(mappings.size(), row.expected.size());
        for (std::size_t i = 0; i < mappings.size(); ++i) {
            EXPECT_EQ(mappings[i].field, schema.fields[i]);
            EXPECT_EQ(mappings[i].providerDisplayName, row.expected[i].first);
            EXPECT_DOUBLE_EQ(mappings[i].confidence, row.expected[i].second);
            EXPECT_FALSE(mappings[i].isUserOverridden);
            if (!row.expected[i].first) {
                EXPECT_FALSE(mappings[i].providerID);
                EXPECT_EQ(mappings[i].rule, MappingRule::declaration);
                continue;
            }
            // Finds the provider by name so that the id can be checked against it. Without this, a
            // mapping with the right name but another provider's id would pass.
            const auto chosen = std::find_if(providers.begin(), providers.end(), [&](auto& p) {
                return p.displayName == row.expected[i].first;
            });
            // Stops before the end iterator could be dereferenced on the next line.
            ASSERT_NE(chosen, providers.end());
            EXPECT_EQ(mappings[i].providerID, chosen->id);
        }
    }
}

// The suggestion for "plan" is "Plan Tier", which matches the first two providers once case is
// ignored, so the list order decides. Entry three differs from "Email" by an accented first
// letter, and the lookup must pass over it to entry four.
TEST(Mappings, ProviderLookupIgnoresCaseAndTakesTheFirst) {
    const std::vector<AnyMockProvider> providers = {
        provider("plan tier", 1), provider("PLAN TIER", 2), provider("\xC3\x89MAIL", 3),
        provider("Email", 4)};
    const std::vector<ParsedField> fields = {field("plan"), field("email"), field("city"),
                                             field("notes")};
    const auto mappings = suggestMappings(fields, {}, providers);
    ASSERT_EQ(mappings.size(), 4u);
    EXPECT_EQ(mappings[0].providerID, providers[0].id);
    // The row shows the spelling of the provider list, not the "Plan Tier" of the suggestion.
    EXPECT_EQ(mappings[0].providerDisplayName, "plan tier");
    EXPECT_DOUBLE_EQ(mappings[0].confidence, 0.95);
    EXPECT_EQ(mappings[1].providerID, providers[3].id); // accents are not ignored
    // No "City" in this registry, and no guess at all for notes: unmapped, confidence 0.
    for (const auto* unmapped : {&mappings[2], &mappings[3]}) {
        EXPECT_FALSE(unmapped->providerID);
        EXPECT_FALSE(unmapped->providerDisplayName);
        EXPECT_EQ(unmapped->confidence, 0);
    }
    // Rows need ids of their own even when they are unmapped. A repeated id would make the set
    // smaller than the list.
    std::set<Uuid> rowIDs;
    for (const auto& mapping : mappings) {
        rowIDs.insert(mapping.id);
    }
    EXPECT_EQ(rowIDs.size(), mappings.size());
}

// A mapping made by the user must outlive an edit of the pasted text, while an automatic one is
// worked out again. An earlier override is matched to a new field by the field's id or by its
// normalised name. For example, " EMAIL " and "Email" share the key "email", so the user's City
// stays although the name rule would suggest Email.
TEST(Mappings, UserOverridesSurviveReparsing) {
    const std::vector<AnyMockProvider> providers = {provider("Email", 1), provider("City", 2),
                                                    provider("Paragraph", 3)};
    const auto oldEmail = field("Email");
    const auto oldNotes = field("notes");
    const auto manual = ParsedField::create("memo", K::string, "manual", 1.0);
    const auto oldCity = field("city");
    // The first two rows share the key "email" but name different providers, which shows which of
    // them wins. The last row is not overridden. Its provider is the same one the suggestion will
    // find, so only its row id can reveal whether it was wrongly carried over.
    const std::vector<FieldMapping> previous = {
        overridden(oldEmail, &providers[1], 1.0),       // user chose City for Email
        overridden(field("email"), &providers[2], 1.0), // a later override with the same key
        overridden(oldNotes, nullptr),                  // user cleared the provider
        overridden(manual, &providers[2], 0.8),
        FieldMapping{Uuid::fromHalves(9, 9), oldCity, providers[1].id, "City", 0.95, false},
    };

    // The text is edited: new ids, email is now an integer, memo keeps its id (same field).
    auto renamedMemo = manual;
    // The copy keeps the field id while its key changes from "memo" to "memo_text", so a search by
    // name alone would lose this override.
    renamedMemo.name = "memo_text";
    const std::vector<ParsedField> fields = {field(" EMAIL ", K::integer), field("notes"),
                                             renamedMemo, field("city"), field("title")};
    const auto mappings = suggestMappings(fields, previous, providers);
    ASSERT_EQ(mappings.size(), fields.size());

    struct Expected {
        Uuid rowID;
        std::optional<Uuid> providerID;
        double confidence;
        bool overridden;
    };
    // The last two entries quote the mapping's own id, because a fresh id cannot be known
    // beforehand. The id check proves nothing for them; for city, the freshness is checked after
    // the loop.
    const Expected expected[] = {
        {previous[0].id, providers[1].id, 1.0, true}, // earlier override wins, new field kept
        {previous[2].id, std::nullopt, 0, true},
        {previous[3].id, providers[2].id, 0.8, true}, // found by field id despite the new name
        {mappings[3].id, providers[1].id, 0.95, false},
        {mappings[4].id, std::nullopt, 0, false}, // Short Sentence is not in this registry
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(fields[i].name);
        // The row must hold the newly parsed field, not the old one stored in the override.
        EXPECT_EQ(mappings[i].field, fields[i]);
        EXPECT_EQ(mappings[i].id, expected[i].rowID);
        EXPECT_EQ(mappings[i].providerID, expected[i].providerID);
        // An override's confidence is carried over as it was. The memo row keeps 0.8 and is not
        // raised to 1.0.
        EXPECT_DOUBLE_EQ(mappings[i].confidence, expected[i].confidence);
        EXPECT_EQ(mappings[i].isUserOverridden, expected[i].overridden);
    }
    // The kind changed from string to integer, and the override holds all the same.
    EXPECT_EQ(mappings[0].field.valueKind, K::integer);
    EXPECT_EQ(mappings[0].providerDisplayName, "City");
    // The non-overridden city mapping was not carried over: it got a fresh row.
    EXPECT_NE(mappings[3].id, previous[4].id);
}

// Two new fields may match one earlier override, here "email" and "Email". Both get the user's
// choice, but only the first may take over the row id, since the second would otherwise duplicate
// it.
TEST(Mappings, OneOverrideNeverGivesTwoRowsTheSameID) {
    const std::vector<AnyMockProvider> providers = {provider("Email", 1)};
    const auto old = field("email");
    const std::vector<FieldMapping> previous = {overridden(old, &providers[0])};
    const std::vector<ParsedField> fields = {field("email"), field("Email"), field("e-mail")};
    const auto mappings = suggestMappings(fields, previous, providers);
    ASSERT_EQ(mappings.size(), 3u);
    EXPECT_EQ(mappings[0].id, previous[0].id);
    EXPECT_NE(mappings[1].id, previous[0].id);
    EXPECT_TRUE(mappings[1].isUserOverridden);
    EXPECT_EQ(mappings[1].providerID, providers[0].id);
    EXPECT_FALSE(mappings[2].isUserOverridden); // "e_mail" is another key
}

// With no fields there are no rows. With a field but no providers there is still one row per
// field: "email" would score 0.95, but as its provider cannot be found the confidence drops to 0.
TEST(Mappings, EmptyInputs) {
    EXPECT_TRUE(suggestMappings({}, {}, builtInProviders()).empty());
    const std::vector<ParsedField> fields = {field("email")};
    const auto mappings = suggestMappings(fields, {}, {});
    ASSERT_EQ(mappings.size(), 1u);
    EXPECT_FALSE(mappings[0].providerID);
    EXPECT_EQ(mappings[0].confidence, 0);
}
