/*
 * Matches each parsed field to a mock-data provider by its name, then by its value kind, and
 * records how sure the match is. suggestMappings drives the work: a row the user set earlier is
 * carried over; otherwise suggestProvider turns the normalised name into a suggestion,
 * ProviderLookup finds that provider in the caller's list and providerFits checks its values
 * against the field. A suggestion that fails falls back to the kind's provider, and after that to
 * the field's own declaration. Suggestions name providers by display name, so the constants here
 * and the names in the caller's list have to agree.
 */
#include "FieldMapping.h"

#include "ValueFit.h"
#include "engine/GenerationContext.h"
#include "engine/Random.h"
#include "engine/Text.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace pelto {

namespace {

constexpr double exactNameConfidence = 0.95;
constexpr double tokenRuleConfidence = 0.9;
constexpr double textKindConfidence = 0.62;
constexpr double declaredTypeConfidence = 0.9;

// ProviderLookup compares these names ignoring case. One that no provider in the list carries
// raises no error: the suggestion is dropped and the field goes on to the kind fallback, so a
// misspelling here shows only as weaker matches.
constexpr std::string_view uuid = "UUID";
constexpr std::string_view email = "Email";
constexpr std::string_view firstName = "First Name";
constexpr std::string_view lastName = "Last Name";
constexpr std::string_view fullName = "Full Name";
constexpr std::string_view phoneNumber = "Phone Number";
constexpr std::string_view companyName = "Company Name";
constexpr std::string_view url = "URL";
constexpr std::string_view imageURL = "Image URL";
constexpr std::string_view city = "City";
constexpr std::string_view country = "Country";
constexpr std::string_view postalCode = "Postal Code";
constexpr std::string_view streetAddress = "Street Address";
constexpr std::string_view dateISO = "Date ISO";
constexpr std::string_view price = "Price";
constexpr std::string_view integer = "Integer";
constexpr std::string_view boolean = "Boolean";
constexpr std::string_view status = "Status";
constexpr std::string_view role = "Role";
constexpr std::string_view planTier = "Plan Tier";
constexpr std::string_view paragraph = "Paragraph";
constexpr std::string_view shortSentence = "Short Sentence";
constexpr std::string_view domain = "Domain Name";
constexpr std::string_view iban = "IBAN";
constexpr std::string_view username = "Username";
constexpr std::string_view password = "Password";
constexpr std::string_view gender = "Gender";
constexpr std::string_view salutation = "Salutation";
constexpr std::string_view birthDate = "Birth Date";
constexpr std::string_view age = "Age";
constexpr std::string_view hireDate = "Hire Date";
constexpr std::string_view ssn = "US Social Security Number";
constexpr std::string_view germanTaxID = "German Tax ID";
constexpr std::string_view turkishIdentity = "Turkish Identity Number";
constexpr std::string_view nationalID = "National ID";
constexpr std::string_view streetName = "Street Name";
constexpr std::string_view buildingNumber = "Building Number";
constexpr std::string_view region = "State / Region";
constexpr std::string_view regionCode = "Region Code";
constexpr std::string_view latitude = "Latitude";
constexpr std::string_view longitude = "Longitude";
constexpr std::string_view timeZone = "Time Zone";
constexpr std::string_view fullAddress = "Full Address";
constexpr std::string_view mobileNumber = "Mobile Number";
constexpr std::string_view ipv4 = "IPv4 Address";
constexpr std::string_view ipv6 = "IPv6 Address";
constexpr std::string_view macAddress = "MAC Address";
constexpr std::string_view hexColor = "Hex Color";
constexpr std::string_view port = "Port";
constexpr std::string_view httpMethod = "HTTP Method";
constexpr std::string_view httpStatus = "HTTP Status Code";
constexpr std::string_view mimeType = "MIME Type";
constexpr std::string_view userAgent = "User Agent";
constexpr std::string_view semver = "Semantic Version";
constexpr std::string_view commitHash = "Commit Hash";
constexpr std::string_view bic = "BIC / SWIFT";
constexpr std::string_view cardNumber = "Credit Card Number";
constexpr std::string_view cardCVV = "Card CVV";
constexpr std::string_view cardExpiry = "Card Expiry";
constexpr std::string_view quantity = "Quantity";
constexpr std::string_view rating = "Rating";
constexpr std::string_view percentage = "Percentage";
constexpr std::string_view timeOfDay = "Time";
constexpr std::string_view unixTimestamp = "Unix Timestamp";
constexpr std::string_view duration = "Duration";
constexpr std::string_view startDate = "Start Date";
constexpr std::string_view endDate = "End Date";
constexpr std::string_view issueDate = "Issue Date";
constexpr std::string_view dueDate = "Due Date";
constexpr std::string_view validFrom = "Valid From";
constexpr std::string_view validTo = "Valid To";
constexpr std::string_view createdAt = "Created At";
constexpr std::string_view updatedAt = "Updated At";
constexpr std::string_view deletedAt = "Deleted At";
constexpr std::string_view jobTitle = "Job Title";
constexpr std::string_view department = "Department";
constexpr std::string_view productName = "Product Name";
constexpr std::string_view productCategory = "Product Category";
constexpr std::string_view words = "Words";
constexpr std::string_view text = "Text";
constexpr std::string_view slug = "Slug";
constexpr std::string_view fileName = "File Name";
constexpr std::string_view hostname = "Hostname";
constexpr std::string_view countryCode = "Country Code";
constexpr std::string_view currencyCode = "Currency Code";
constexpr std::string_view languageCode = "Language Code";
constexpr std::string_view month = "Month";
constexpr std::string_view weekday = "Weekday";
constexpr std::string_view dateTime = "Date Time";

// Keys are compared with the result of normalizedFieldKey, so they must be lowercase with "_"
// between words; another spelling would never match. The table is read before the word rules and
// so can hold exceptions to them: "state_name" gives State / Region and "country_code" gives
// Country Code, where the words "state" and "country" would lead to Status and Country.
constexpr std::pair<std::string_view, std::string_view> exactNames[] = {
    {"id", uuid},
    {"_id", uuid},
    {"uuid", uuid},
    {"guid", uuid},
    {"user_id", uuid},
    {"product_id", uuid},
    {"order_id", uuid},
    {"customer_id", uuid},
    {"email", email},
    {"email_address", email},
    {"user_email", email},
    {"first_name", firstName},
    {"given_name", firstName},
    {"last_name", lastName},
    {"surname", lastName},
    {"family_name", lastName},
    {"full_name", fullName},
    {"name", fullName},
    {"display_name", fullName},
    {"phone", phoneNumber},
    {"phone_number", phoneNumber},
    {"telephone", phoneNumber},
    {"mobile", mobileNumber},
    {"mobile_number", mobileNumber},
    {"mobile_phone", mobileNumber},
    {"cell_phone", mobileNumber},
    {"company", companyName},
    {"company_name", companyName},
    {"organization", companyName},
    {"org", companyName},
    {"url", url},
    {"website", url},
    {"link", url},
    {"image", imageURL},
    {"avatar", imageURL},
    {"avatar_url", imageURL},
    {"image_url", imageURL},
    {"photo_url", imageURL},
    {"photo", imageURL},
    {"thumbnail", imageURL},
    {"city", city},
    {"country", country},
    {"zip", postalCode},
    {"zip_code", postalCode},
    {"postal_code", postalCode},
    {"address", streetAddress},
    {"street", streetAddress},
    {"street_address", streetAddress},
    {"address_line1", streetAddress},
    {"street_name", streetName},
    {"house_number", buildingNumber},
    {"building_number", buildingNumber},
    {"full_address", fullAddress},
    {"mailing_address", fullAddress},
    {"region", region},
    {"province", region},
    {"state_name", region},
    {"state_code", regionCode},
    {"region_code", regionCode},
    {"latitude", latitude},
    {"lat", latitude},
    {"longitude", longitude},
    {"lng", longitude},
    {"lon", longitude},
    {"timezone", timeZone},
    {"time_zone", timeZone},
    {"tz", timeZone},
    {"country_code", countryCode},
    {"created_at", createdAt},
    {"created", createdAt},
    {"creation_date", createdAt},
    {"updated_at", updatedAt},
    {"modified_at", updatedAt},
    {"last_modified", updatedAt},
    {"deleted_at", deletedAt},
    {"birth_date", birthDate},
    {"birthdate", birthDate},
    {"date_of_birth", birthDate},
    {"dob", birthDate},
    {"birthday", birthDate},
    {"hire_date", hireDate},
    {"hired_at", hireDate},
    {"start_date", startDate},
    {"starts_at", startDate},
    {"end_date", endDate},
    {"ends_at", endDate},
    {"issue_date", issueDate},
    {"issued_at", issueDate},
    {"invoice_date", issueDate},
    {"due_date", dueDate},
    {"due_at", dueDate},
    {"valid_from", validFrom},
    {"valid_to", validTo},
    {"valid_until", validTo},
    {"expires_at", validTo},
    {"date", dateISO},
    {"datetime", dateTime},
    {"timestamp", dateTime},
    {"time", timeOfDay},
    {"unix_time", unixTimestamp},
    {"epoch", unixTimestamp},
    {"duration", duration},
    {"month", month},
    {"weekday", weekday},
    {"day_of_week", weekday},
    {"username", username},
    {"user_name", username},
    {"login", username},
    {"handle", username},
    {"password", password},
    {"gender", gender},
    {"sex", gender},
    {"salutation", salutation},
    {"honorific", salutation},
    {"ssn", ssn},
    {"social_security_number", ssn},
    {"steuer_id", germanTaxID},
    {"tax_id", nationalID},
    {"national_id", nationalID},
    {"tckn", turkishIdentity},
    {"tc_kimlik_no", turkishIdentity},
    {"job_title", jobTitle},
    {"occupation", jobTitle},
    {"department", department},
    {"ip", ipv4},
    {"ip_address", ipv4},
    {"ipv4", ipv4},
    {"ipv6", ipv6},
    {"mac", macAddress},
    {"mac_address", macAddress},
    {"color", hexColor},
    {"colour", hexColor},
    {"hex_color", hexColor},
    {"port", port},
    {"http_method", httpMethod},
    {"method", httpMethod},
    {"status_code", httpStatus},
    {"http_status", httpStatus},
    {"mime_type", mimeType},
    {"content_type", mimeType},
    {"user_agent", userAgent},
    {"version", semver},
    {"commit", commitHash},
    {"commit_hash", commitHash},
    {"sha", commitHash},
    {"domain", domain},
    {"hostname", hostname},
    {"host", hostname},
    {"slug", slug},
    {"file_name", fileName},
    {"filename", fileName},
    {"iban", iban},
    {"bic", bic},
    {"swift", bic},
    {"card_number", cardNumber},
    {"credit_card", cardNumber},
    {"credit_card_number", cardNumber},
    {"cvv", cardCVV},
    {"cvc", cardCVV},
    {"card_expiry", cardExpiry},
    {"expiry", cardExpiry},
    {"currency", currencyCode},
    {"currency_code", currencyCode},
    {"language", languageCode},
    {"lang", languageCode},
    {"language_code", languageCode},
    {"product", productName},
    {"product_name", productName},
    {"category", productCategory},
    {"rating", rating},
    {"stars", rating},
    {"percent", percentage},
    {"percentage", percentage},
    {"tags", words},
    {"keywords", words},
    {"comment", text},
    {"notes", text},
    {"price", price},
    {"amount", price},
    {"total", price},
    {"subtotal", price},
    {"count", integer},
    {"quantity", quantity},
    {"qty", quantity},
    {"age", age},
    {"active", boolean},
    {"is_active", boolean},
    {"enabled", boolean},
    {"is_enabled", boolean},
    {"verified", boolean},
    {"is_verified", boolean},
    {"status", status},
    {"state", status},
    {"role", role},
    {"user_role", role},
    {"plan", planTier},
    {"tier", planTier},
    {"subscription", planTier},
    {"plan_tier", planTier},
    {"description", paragraph},
    {"bio", paragraph},
    {"summary", paragraph},
    {"title", shortSentence},
    {"label", shortSentence},
};

// The key's "_"-separated words, empty ones dropped.
class Tokens {
public:
    // Stores views into `key`, which must therefore outlive this object. For the last word `end`
    // is clamped to the length, and `start` then steps one past it, which ends the loop. "a__b"
    // gives "a", an empty piece at 2 that is dropped, and "b".
    explicit Tokens(std::string_view key) {
        std::size_t start = 0;
        while (start <= key.size()) {
            const std::size_t end = std::min(key.find('_', start), key.size());
            if (end > start) {
                tokens_.push_back(key.substr(start, end - start));
            }
            start = end + 1;
        }
    }

    // Compares whole words: "age" is found in "user_age" but not in "page_size".
    bool holdAny(std::initializer_list<std::string_view> words) const {
        return std::any_of(tokens_.begin(), tokens_.end(), [&](std::string_view token) {
            return std::find(words.begin(), words.end(), token) != words.end();
        });
    }

private:
    std::vector<std::string_view> tokens_;
};

std::optional<std::string_view> tokenRuleProvider(std::string_view key, const Tokens& tokens) {
    // Identifiers come before the other rules, so "email_id" is a UUID and not an Email. The "_"
    // in the suffix keeps out words that merely end in the same letters, such as "paid".
    if (key == "id" || key == "_id" || key.ends_with("_id") || tokens.holdAny({"uuid", "guid"})) {
        return uuid;
    }
    // The prefix outranks the words after it: "is_email_public" is a Boolean, not an Email.
    if (key.starts_with("is_") || key.starts_with("has_")) {
        return boolean;
    }
    // This has to stay an aggregate: brace-initialising the static array below extends the life of
    // each word list's backing storage to that of the array. With a constructor taking the list,
    // `words` would point at storage that is gone.
    struct Rule {
        std::initializer_list<std::string_view> words;
        std::string_view provider;
    };
    // The first rule with a matching word wins, wherever that word stands in the key, so the order
    // decides keys that hold words of several rules. "email_verified" stops at Boolean before
    // "email" is tried, "server_ip_address" at IPv4 Address before "address", and "created_date"
    // at Created At before "date".
    static const Rule rules[] = {
        {{"enabled", "active", "verified"}, boolean},
        {{"email", "mail"}, email},
        {{"username", "login"}, username},
        {{"password", "passwd"}, password},
        {{"mobile", "cell"}, mobileNumber},
        {{"phone", "telephone", "fax"}, phoneNumber},
        {{"iban"}, iban},
        {{"bic", "swift"}, bic},
        {{"ipv6"}, ipv6},
        {{"ip", "ipv4"}, ipv4},
        {{"mac"}, macAddress},
        {{"latitude", "lat"}, latitude},
        {{"longitude", "lng", "lon"}, longitude},
        {{"timezone", "tz"}, timeZone},
        {{"currency"}, currencyCode},
        {{"region", "province"}, region},
        {{"department", "dept"}, department},
        {{"job", "occupation"}, jobTitle},
        {{"company", "organization", "org", "employer"}, companyName},
        {{"url", "website", "link"}, url},
        {{"city"}, city},
        {{"country", "nation", "locale"}, country},
        {{"zip", "postal", "postcode"}, postalCode},
        {{"address", "street"}, streetAddress},
        {{"avatar", "image", "photo", "picture"}, imageURL},
        {{"gender", "sex"}, gender},
        {{"birth", "birthday", "dob"}, birthDate},
        {{"hire", "hired"}, hireDate},
        {{"created"}, createdAt},
        {{"updated", "modified"}, updatedAt},
        {{"deleted"}, deletedAt},
        {{"due"}, dueDate},
        {{"issued"}, issueDate},
        {{"start", "starts", "begin"}, startDate},
        {{"end", "ends", "finish"}, endDate},
        {{"date", "timestamp"}, dateISO},
        {{"price", "amount", "total", "subtotal"}, price},
        {{"quantity", "qty"}, quantity},
        {{"age"}, age},
        {{"count"}, integer},
        {{"description", "bio", "body"}, paragraph},
        {{"status", "state", "stage"}, status},
        {{"role", "permission", "access"}, role},
        {{"plan", "tier", "subscription"}, planTier},
        {{"title", "label", "summary"}, shortSentence},
    };
    for (const Rule& rule : rules) {
        if (tokens.holdAny(rule.words)) {
            return rule.provider;
        }
    }
    return std::nullopt;
}

// Goes by the value kind alone. Text and unknown kinds point to no provider and give an empty name
// with confidence 0, which suggestMappings treats as nothing to propose. Both date kinds share
// Date ISO; whether its values suit the field is left to providerFits.
ProviderSuggestion kindFallback(FieldValueKind kind) {
    switch (kind) {
    case FieldValueKind::integer:
        return {integer, 0.55};
    case FieldValueKind::decimal:
        return {price, 0.55};
    case FieldValueKind::boolean:
        return {boolean, 0.7};
    case FieldValueKind::date:
    case FieldValueKind::dateTime:
        return {dateISO, 0.7};
    case FieldValueKind::string:
    case FieldValueKind::unknown:
        break;
    }
    return {std::nullopt, 0};
}

// Finds providers by display name ignoring case, first in list order. Folds the providers'
// names once, on first use.
class ProviderLookup {
public:
    explicit ProviderLookup(std::span<const AnyMockProvider> providers)
        : providers_(providers) {}

    // Folding waits for the first call, so a run in which each field keeps a user's choice does
    // not pay for it. `folded_[i]` belongs to `providers_[i]`, and the result points into the
    // caller's list, so that list must stay alive and unchanged while this object or the pointer
    // is in use.
    const AnyMockProvider* find(std::string_view displayName) {
        if (folded_.empty() && !providers_.empty()) {
            folded_.reserve(providers_.size());
            for (const auto& provider : providers_) {
                folded_.push_back(caseFolded(provider.displayName));
            }
        }
        const std::string wanted = caseFolded(displayName);
        for (std::size_t i = 0; i < folded_.size(); ++i) {
            if (folded_[i] == wanted) {
                return &providers_[i];
            }
        }
        return nullptr;
    }

private:
    std::span<const AnyMockProvider> providers_;
    std::vector<std::string> folded_;
};

Uuid freshID() {
    // An unseeded context draws a fresh version-4 identifier from the secure source.
    return randomUUID(GenerationContext{}, {});
}

} // namespace

// There is no default case, so a compiler that checks enum switches can report a rule added
// without a name. The last return covers a value that is none of the enumerators.
std::string_view rawValue(MappingRule rule) {
    switch (rule) {
    case MappingRule::none:
        return "none";
    case MappingRule::name:
        return "name";
    case MappingRule::kind:
        return "kind";
    case MappingRule::declaration:
        return "declaration";
    case MappingRule::user:
        return "user";
    }
    return "none";
}

// A provider with a recorded shape is also judged by its value format and shortest limit; for one
// without, the answer rests only on whether the field can take free text.
bool providerFits(const AnyMockProvider& provider, const ParsedField& field) {
    if (const auto shape = builtInValueShape(provider.id)) {
        return shapeFits(*shape, field, builtInValueFormat(provider.id),
                         builtInShortestLimit(provider.id));
    }
    // Values of unknown shape: texts of any length.
    return shapeFits(ValueShape{ValueKind::text, 0, std::numeric_limits<std::int64_t>::max(),
                                std::nullopt, std::nullopt, std::nullopt},
                     field);
}

// The common form for looking up the exact table and for recognising a field the user mapped
// before. Trimming comes first, as an outer space would otherwise turn into "_": " User-Email "
// gives "user_email". Only "-" and " " become separators, so "address.city" stays a single word.
std::string normalizedFieldKey(std::string_view name) {
    std::string key = lowercased(trimmed(name));
    std::replace(key.begin(), key.end(), '-', '_');
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

std::span<const std::pair<std::string_view, std::string_view>> exactNameTable() {
    return exactNames;
}

// Goes through the sources of evidence in turn and stops at the first hit: "user_email" is an
// exact name (0.95), "billing_email" matches a word rule (0.9), and an integer "foo" ends at
// Integer (0.55). It does not know which providers exist or whether their values fit, so the
// caller has to check both, as suggestMappings does.
ProviderSuggestion suggestProvider(const ParsedField& field) {
    const std::string key = normalizedFieldKey(field.name);
    for (const auto& [name, provider] : exactNames) {
        if (name == key) {
            return {provider, exactNameConfidence};
        }
    }
    const Tokens tokens(key);
    if (auto provider = tokenRuleProvider(key, tokens)) {
        return {*provider, tokenRuleConfidence};
    }
    // These weaker words count only where the kind does not contradict them: a string
    // "page_content" gets Paragraph at 0.62, while an integer one goes on to the kind fallback.
    if (field.valueKind == FieldValueKind::string || field.valueKind == FieldValueKind::unknown) {
        if (tokens.holdAny({"description", "body", "content"})) {
            return {paragraph, textKindConfidence};
        }
        if (tokens.holdAny({"title", "label", "summary"})) {
            return {shortSentence, textKindConfidence};
        }
    }
    return kindFallback(field.valueKind);
}

std::vector<FieldMapping> suggestMappings(std::span<const ParsedField> fields,
                                          std::span<const FieldMapping> previous,
                                          std::span<const AnyMockProvider> providers) {
    // Only rows the user set are carried over; the others are worked out again. Both maps point
    // into `previous`, and try_emplace keeps the first row when two share a field id or a key.
    std::unordered_map<Uuid, const FieldMapping*> overridesByFieldID;
    std::unordered_map<std::string, const FieldMapping*> overridesByKey;
    for (const auto& mapping : previous) {
        if (mapping.isUserOverridden) {
            overridesByFieldID.try_emplace(mapping.field.id, &mapping);
            overridesByKey.try_emplace(normalizedFieldKey(mapping.field.name), &mapping);
        }
    }
    std::unordered_set<Uuid> usedRowIDs;
    ProviderLookup lookup(providers);
    std::vector<FieldMapping> mappings;
    mappings.reserve(fields.size());
    for (const auto& field : fields) {
        const FieldMapping* kept = nullptr;
        // Both maps are filled together, so this one check covers them and saves normalising names
        // when there is nothing to keep. The id is tried first; the name serves fields whose id is
        // not among the earlier rows.
        if (!overridesByFieldID.empty()) {
            if (auto found = overridesByFieldID.find(field.id); found != overridesByFieldID.end()) {
                kept = found->second;
            } else if (auto byKey = overridesByKey.find(normalizedFieldKey(field.name));
                       byKey != overridesByKey.end()) {
                kept = byKey->second;
            }
        }
        if (kept) {
            // Two fields can lead to the same earlier row, for example "Email" and "email" matched
            // by key. The first keeps the row's id and the second gets a fresh one, so that rows
            // of the result do not share an id.
            const bool rowTaken = !usedRowIDs.insert(kept->id).second;
            // The new field replaces the old one, but the user's provider is copied without asking
            // providerFits, so the choice stands even if the field's type has changed.
            mappings.push_back(FieldMapping{rowTaken ? freshID() : kept->id, field,
                                            kept->providerID, kept->providerDisplayName,
                                            kept->confidence, true, MappingRule::user});
            continue;
        }
        // Starts as an unmapped row that the steps below fill in only on success, so a field
        // nothing matches is still returned, with confidence 0.
        FieldMapping mapping{freshID(), field, std::nullopt,     std::nullopt,
                             0,         false, MappingRule::none};
        bool rejected = false; // a provider was found whose values do not fit
        // Writes to `mapping` only after each check has passed, so a failed first try leaves
        // nothing behind for the second. A provider missing from the list does not count as
        // rejected; only one that was found and does not fit sets the flag, which the declaration
        // step reads.
        const auto propose = [&](const ProviderSuggestion& suggestion, MappingRule rule) {
            if (!suggestion.displayName) {
                return false;
            }
            const AnyMockProvider* provider = lookup.find(*suggestion.displayName);
            if (provider == nullptr) {
                return false;
            }
            if (!providerFits(*provider, field)) {
                rejected = true;
                return false;
            }
            mapping.providerID = provider->id;
            mapping.providerDisplayName = provider->displayName;
            mapping.confidence = suggestion.confidence;
            mapping.rule = rule;
            return true;
        };
        const ProviderSuggestion suggestion = suggestProvider(field);
        const ProviderSuggestion byKind = kindFallback(field.valueKind);
        // suggestProvider ends in kindFallback, so an equal pair means the name gave nothing.
        // Comparing the doubles exactly works because both sides then come from the same literals.
        const bool byName = suggestion.displayName != byKind.displayName ||
                            suggestion.confidence != byKind.confidence;
        // A name match that fails gives the kind a try: if Status does not fit an integer field
        // "status", Integer is proposed at 0.55 with rule kind. When the suggestion was already
        // the kind's own, `byName` keeps it from being tried twice.
        const bool proposed = propose(suggestion, byName ? MappingRule::name : MappingRule::kind) ||
                              (byName && propose(byKind, MappingRule::kind));
        // No provider fits: what the source states makes the values, as sure as the source is
        // of the field's type. A field of which nothing is known beyond its name (added by hand,
        // read without a type) stays unmapped.
        const bool known = !field.declaration.isEmpty() || rejected;
        if (!proposed && known &&
            (declaredValueKind(field) || effectiveDeclaredKind(field) != DeclaredKind::none)) {
            // The row keeps no provider on this path. A declared kind or listed enum values give
            // 0.9; otherwise the value kind's confidence is used, such as 0.7 for a boolean, and
            // the 0 of text and unknown kinds is raised to 0.55 so that the row does not look
            // unmapped.
            mapping.rule = MappingRule::declaration;
            mapping.confidence = field.declaration.kind != DeclaredKind::none ||
                                         !field.declaration.enumValues.empty()
                                     ? declaredTypeConfidence
                                 : byKind.confidence > 0 ? byKind.confidence
                                                         : 0.55;
        }
        // Each field adds exactly one row, here or in the kept branch above, so the result has the
        // length and order of `fields`.
        mappings.push_back(std::move(mapping));
    }
    return mappings;
}

} // namespace pelto
