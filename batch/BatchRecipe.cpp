/*
 * Turns batch recipes into JSON and back, and holds the small rules around them: how a recipe is
 * named, how its time is written and how its stored providers are put back on field mappings.
 * Reading goes from bytes to a parsed document to one recipe per array element, and the first
 * problem ends the whole read with a message, so a caller gets either the full list or an error.
 * Writing mirrors this: a key that encodeRecipes may leave out has to be optional in decodeRecipe,
 * and the time it writes has to pass parseISO8601. No state is kept between calls.
 */
#include "BatchRecipe.h"

#include "engine/JSONFields.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdio>

namespace pelto {

namespace {

using Json = nlohmann::json;

// Foundation-style capitalisation: words are delimited by white space; the first
// character of each word is title-cased, the rest lower-cased.
std::string capitalized(const std::string& text) {
    // Works on code points rather than bytes, so letters outside ASCII change case too. Only white
    // space starts a new word: "user accounts" becomes "User Accounts", but "user_accounts"
    // becomes "User_accounts".
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
    icu::UnicodeString result;
    bool atWordStart = true;
    for (int32_t i = 0; i < source.length();) {
        const UChar32 c = source.char32At(i);
        // One or two UTF-16 units; taking both halves of a surrogate pair together keeps the
        // character whole.
        const int32_t length = U16_LENGTH(c);
        icu::UnicodeString character(source, i, length);
        if (u_isUWhiteSpace(c)) {
            atWordStart = true;
        } else if (atWordStart) {
            // The root locale keeps the result independent of the machine's language settings (a
            // Turkish locale would map "i" differently).
            character.toTitle(nullptr, icu::Locale::getRoot());
            atWordStart = false;
        } else {
            character.toLower(icu::Locale::getRoot());
        }
        result.append(character);
        // Steps by the length in the source, because the case mapping may have changed the length
        // of the copy ("ß" is title-cased to "Ss").
        i += length;
    }
    std::string out;
    result.toUTF8String(out);
    return out;
}

// Stops reading at the first problem; every reader names the field it could not read.
#define PELTO_READ(expression)                                                                     \
    if (auto problem = (expression)) {                                                             \
        return unexpected(std::move(*problem));                                                    \
    }

// Reads the members in a fixed order, which decides the error reported when several are bad.
// PELTO_READ returns from this function, so a half-filled recipe is dropped. Members not named
// here are ignored.
Expected<BatchRecipe, std::string> decodeRecipe(const Json& json) {
    if (!json.is_object()) {
        return unexpected(std::string("a recipe must be an object."));
    }
    BatchRecipe recipe;
    PELTO_READ(readRequiredJSONField(json, "id", recipe.id, readJSONUuid));
    PELTO_READ(readRequiredJSONField(json, "name", recipe.name, readJSONText));
    // Read as text first and parsed after, so that a missing member and a malformed date give
    // different messages.
    std::string updatedAt;
    PELTO_READ(readRequiredJSONField(json, "updatedAt", updatedAt, readJSONText));
    const auto date = parseISO8601(updatedAt);
    if (!date) {
        return unexpected(std::string("\"updatedAt\" must be an ISO 8601 date."));
    }
    recipe.updatedAt = *date;
    PELTO_READ(readRequiredJSONField(json, "sourceText", recipe.sourceText, readJSONText));
    PELTO_READ(readOptionalJSONField(json, "tableName", recipe.tableName, readJSONText));
    // Absent means false, which matches encodeRecipes: it writes the key only when the flag is
    // set.
    std::optional<bool> allTables;
    PELTO_READ(readOptionalJSONField(json, "allTables", allTables, readJSONBoolean));
    recipe.allTables = allTables.value_or(false);
    PELTO_READ(readOptionalJSONField(json, "sqlDialect", recipe.sqlDialect, readJSONText));
    PELTO_READ(readRequiredJSONField(json, "rowCount", recipe.rowCount, readJSONInt64));
    // Any text is accepted here, as for sqlDialect; an unknown format does not make the recipe
    // unreadable.
    PELTO_READ(readRequiredJSONField(json, "outputFormat", recipe.outputFormat, readJSONText));
    const Json* contract = jsonMember(json, "contract");
    if (!contract) {
        return unexpected(std::string("\"contract\" is missing."));
    }
    if (!contract->is_object()) {
        return unexpected(std::string("\"contract\" must be an object."));
    }
    PELTO_READ(readRequiredJSONField(*contract, "seed", recipe.contract.seed, readJSONUInt64));
    const Json* rules = jsonMember(*contract, "fieldRules");
    if (!rules) {
        return unexpected(std::string("\"fieldRules\" is missing."));
    }
    if (!rules->is_array()) {
        return unexpected(std::string("\"fieldRules\" must be an array."));
    }
    for (const Json& rule : *rules) {
        if (!rule.is_object()) {
            return unexpected(std::string("a field rule must be an object."));
        }
        BatchFieldRule decoded;
        PELTO_READ(readRequiredJSONField(rule, "fieldName", decoded.fieldName, readJSONText));
        PELTO_READ(readRequiredJSONField(rule, "isUnique", decoded.isUnique, readJSONBoolean));
        PELTO_READ(readRequiredJSONField(rule, "isNullable", decoded.isNullable, readJSONBoolean));
        // Recipes written before shares of nulls existed have none: 0 %.
        std::optional<std::int64_t> nullPercent;
        PELTO_READ(readOptionalJSONField(rule, "nullPercent", nullPercent, readJSONInt64));
        // Checked while still 64 bits wide: after the cast to int, a value such as 4294967296
        // could pass as 0.
        if (nullPercent && (*nullPercent < 0 || *nullPercent > 100)) {
            return unexpected(std::string("\"nullPercent\" must be 0 to 100."));
        }
        decoded.nullPercent = static_cast<int>(nullPercent.value_or(0));
        recipe.contract.fieldRules.push_back(std::move(decoded));
    }
    const Json* providers = jsonMember(json, "providerIDsByField");
    if (!providers) {
        return unexpected(std::string("\"providerIDsByField\" is missing."));
    }
    if (!providers->is_object()) {
        return unexpected(std::string("\"providerIDsByField\" must be an object."));
    }
    // The field names are data, so each error names its full path, such as
    // providerIDsByField.email.
    for (const auto& [field, value] : providers->items()) {
        Uuid id;
        PELTO_READ(readJSONUuid(value, quotedFieldName("providerIDsByField." + field), id));
        recipe.providerIDsByField.emplace(field, id);
    }
    return recipe;
}

#undef PELTO_READ

} // namespace

// Looks each mapping up by its exact field name, then searches the registry for the stored id.
// Both have to be found before anything is written, so a mapping is never left half changed.
void applyRecipeProviders(const BatchRecipe& recipe, std::vector<FieldMapping>& mappings,
                          const std::vector<AnyMockProvider>& providers) {
    for (auto& mapping : mappings) {
        const auto stored = recipe.providerIDsByField.find(mapping.field.name);
        if (stored == recipe.providerIDsByField.end()) {
            continue;
        }
        for (const auto& provider : providers) {
            if (provider.id == stored->second) {
                // These five members change together: the id and display name have to agree, and
                // the rule and the override flag both mark the choice as the user's.
                mapping.providerID = provider.id;
                mapping.providerDisplayName = provider.displayName;
                mapping.confidence = 1.0;
                mapping.isUserOverridden = true;
                mapping.rule = MappingRule::user;
                break;
            }
        }
    }
}

std::string recipeName(const std::optional<std::string>& tableName,
                       const std::vector<FieldMapping>& mappings) {
    // An empty table name counts as none, and so does an empty field name below. Only the first
    // mapping is considered.
    if (tableName && !tableName->empty()) {
        return capitalized(*tableName) + " Dataset Contract";
    }
    if (!mappings.empty() && !mappings.front().field.name.empty()) {
        return capitalized(mappings.front().field.name) + " Dataset Contract";
    }
    return "Dataset Contract";
}

std::string iso8601(std::chrono::sys_seconds time) {
    using namespace std::chrono;
    // Rounds down rather than towards zero, so the time of day is never negative before 1970: one
    // second before the epoch gives 1969-12-31T23:59:59Z.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{time - day};
    char buffer[40];
    const int written = std::snprintf(
        buffer, sizeof(buffer), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()));
    // The count from snprintf sets the length. Years 0 to 9999 take four digits and can be read
    // back by parseISO8601; a longer year makes a text it refuses.
    return std::string(buffer, static_cast<std::size_t>(written));
}

// The length is tested before any index is used, so the fixed positions here and in the digit
// reader stay inside the text.
std::optional<std::chrono::sys_seconds> parseISO8601(std::string_view text) {
    using namespace std::chrono;
    // yyyy-MM-ddTHH:mm:ssZ exactly.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    // Reads a fixed run of digits; a sign, a space or a letter gives nothing, so "+1" is not taken
    // for a month.
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') {
                return std::nullopt;
            }
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2),
               mi = number(14, 2), s = number(17, 2);
    // Second 60 is refused, so a leap second cannot be read.
    if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59) {
        return std::nullopt;
    }
    const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)},
                              day{static_cast<unsigned>(*d)}};
    // Tests the day against its month and year: 2024-02-29 passes, 2026-02-29 and month 00 do not.
    if (!date.ok()) {
        return std::nullopt;
    }
    return sys_days{date} + hours{*h} + minutes{*mi} + seconds{*s};
}

// The JSON type sorts the keys of an object, so the order of the entries below does not affect the
// text.
nlohmann::json encodeRecipes(const std::vector<BatchRecipe>& recipes) {
    Json list = Json::array();
    for (const auto& recipe : recipes) {
        // Starts as an explicit array, so that a recipe without rules writes [] and not null,
        // which decodeRecipe would refuse.
        Json rules = Json::array();
        for (const auto& rule : recipe.contract.fieldRules) {
            Json encoded = {{"fieldName", rule.fieldName},
                            {"isNullable", rule.isNullable},
                            {"isUnique", rule.isUnique}};
            // Only when set, so that files stay as they were for everyone who never sets it.
            if (rule.nullPercent > 0) {
                encoded["nullPercent"] = rule.nullPercent;
            }
            rules.push_back(std::move(encoded));
        }
        // An explicit object for the same reason: without providers it is {}, which reads back as
        // an empty map.
        Json providers = Json::object();
        for (const auto& [field, id] : recipe.providerIDsByField) {
            providers[field] = id.uppercaseString();
        }
        list.push_back({{"contract", {{"fieldRules", rules}, {"seed", recipe.contract.seed}}},
                        {"id", recipe.id.uppercaseString()},
                        {"name", recipe.name},
                        {"outputFormat", recipe.outputFormat},
                        {"providerIDsByField", providers},
                        {"rowCount", recipe.rowCount},
                        {"sourceText", recipe.sourceText},
                        {"updatedAt", iso8601(recipe.updatedAt)}});
        // Only for a table picked from several, so other recipes read as they always did.
        if (recipe.tableName) {
            // Changes the object just pushed, so these optional keys have to be added before the
            // loop goes on to the next recipe.
            list.back()["tableName"] = *recipe.tableName;
        }
        if (recipe.allTables) {
            list.back()["allTables"] = true;
        }
        if (recipe.sqlDialect) {
            list.back()["sqlDialect"] = *recipe.sqlDialect;
        }
    }
    return list;
}

// All or nothing: one bad element fails the list, so a caller cannot write back a shortened list
// by mistake.
Expected<std::vector<BatchRecipe>, RecipeStoreError> decodeRecipes(const nlohmann::json& json) {
    const auto unreadable = [](const std::string& why) {
        return unexpected(RecipeStoreError{"The recipe file could not be read: " + why});
    };
    if (!json.is_array()) {
        return unreadable("the file must hold an array of recipes.");
    }
    std::vector<BatchRecipe> recipes;
    for (const Json& element : json) {
        auto recipe = decodeRecipe(element);
        if (!recipe) {
            return unreadable(recipe.error());
        }
        recipes.push_back(std::move(*recipe));
    }
    return recipes;
}

Expected<std::vector<BatchRecipe>, RecipeStoreError> decodeRecipeFile(std::string_view bytes) {
    // With exceptions turned off, a syntax error comes back as a discarded value. It has to be
    // tested before decodeRecipes, which would report it as something other than an array.
    const auto json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded()) {
        return unexpected(
            RecipeStoreError{"The recipe file could not be read: it is not valid JSON."});
    }
    return decodeRecipes(json);
}

} // namespace pelto
