/*
 * Answers questions about built-in providers from fixed tables, without making a value: the shape
 * of the values, how they can be made unique, how short a column they can be cut to and which
 * schema format they follow. The tables are keyed by text id, so the functions that take a Uuid
 * first walk stableProviderIDs() to turn it into that id. An identity not in that list gets a
 * default, which differs from function to function. Nothing is changed after the tables are built,
 * so the calls can come in any order.
 */
#include "ValueShape.h"

#include "BuiltInMockProviderLoader.h"

#include <array>
#include <utility>

namespace pelto {

namespace {

// Lengths are in characters and hold in every locale; distinct counts are those of the
// smallest locale's lists (resources/MockData/locale.*.tsv).
ValueShape text(std::int64_t minLength, std::int64_t maxLength,
                std::optional<std::int64_t> distinct = std::nullopt) {
    // The fields are filled by position: the two nullopts are minimum and maximum, which texts
    // don't have. Leaving out the third argument leaves distinctValues absent, which callers read
    // as a large set of values, not as zero.
    return ValueShape{ValueKind::text, minLength, maxLength, std::nullopt, std::nullopt, distinct};
}

// For numeric rows that need no exact minimum length or count of distinct values: minLength is
// always 1 and distinctValues stays absent. So integer, from 1 to 999, becomes lengths 1 to 3.
// Rows that know more spell out the whole ValueShape, as quantity does with lengths 1 to 2, range
// 1 to 20 and 20 distinct values.
ValueShape number(ValueKind kind, std::int64_t maxLength, double minimum, double maximum) {
    return ValueShape{kind, 1, maxLength, minimum, maximum, std::nullopt};
}

// The array size must match the number of rows. One row too many doesn't compile, but one too few
// does: the rest of the array is then filled with entries that have an empty id and a default
// shape, and a lookup of an empty text id would find them. When adding a provider, raise 106 in
// both places. Counts can depend on each other as well: firstName's 569 is the sum of
// femaleFirstName's 284 and maleFirstName's 285, so a change to one of those lists touches two
// rows.
const std::array<std::pair<std::string_view, ValueShape>, 106>& shapes() {
    // Built once, on the first call, which the language makes safe across threads. The ids are
    // views of string literals, so they stay valid for the whole run. Where numeric limits are
    // given, lengths and range have to agree: port runs from 1024 to 65535 and so has 4 to 5
    // characters.
    static const std::array<std::pair<std::string_view, ValueShape>, 106> table{{
        {"fullName", text(5, 40)},
        {"firstName", text(2, 20, 569)},
        {"lastName", text(2, 20, 454)},
        {"email", text(10, 80)},
        {"phoneNumber", text(10, 20)},
        {"streetAddress", text(8, 60)},
        {"city", text(3, 40, 190)},
        {"country", text(4, 40, 1)},
        {"postalCode", text(4, 10)},
        {"companyName", text(3, 60)},
        {"url", text(12, 100)},
        {"imageURL", text(12, 100)},
        {"domain", text(5, 40, 6)},
        {"uuid", ValueShape{ValueKind::uuid, 36, 36, std::nullopt, std::nullopt, std::nullopt}},
        {"dateISO", ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"integer", number(ValueKind::integer, 3, 1, 999)},
        {"price", number(ValueKind::decimal, 6, 5, 500)},
        {"iban", text(15, 34)},
        {"boolean", ValueShape{ValueKind::boolean, 4, 5, std::nullopt, std::nullopt, 2}},
        {"status", text(3, 20, 16)},
        {"role", text(3, 20, 16)},
        {"planTier", text(3, 20, 8)},
        {"shortSentence", text(10, 120)},
        {"paragraph", text(40, 600)},
        {"username", ValueShape{ValueKind::text, 3, 40, std::nullopt, std::nullopt, std::nullopt}},
        {"gender", ValueShape{ValueKind::text, 4, 8, std::nullopt, std::nullopt, 2}},
        {"title", ValueShape{ValueKind::text, 2, 5, std::nullopt, std::nullopt, 4}},
        {"birthDate",
         ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"age", ValueShape{ValueKind::integer, 2, 2, 18, 90, std::nullopt}},
        {"hireDate", ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"femaleFirstName", ValueShape{ValueKind::text, 2, 20, std::nullopt, std::nullopt, 284}},
        {"maleFirstName", ValueShape{ValueKind::text, 2, 20, std::nullopt, std::nullopt, 285}},
        {"ssn", ValueShape{ValueKind::text, 11, 11, std::nullopt, std::nullopt, std::nullopt}},
        {"germanTaxID",
         ValueShape{ValueKind::text, 11, 11, std::nullopt, std::nullopt, std::nullopt}},
        {"turkishIdentityNumber",
         ValueShape{ValueKind::text, 11, 11, std::nullopt, std::nullopt, std::nullopt}},
        {"nationalID",
         ValueShape{ValueKind::text, 11, 11, std::nullopt, std::nullopt, std::nullopt}},
        {"streetName",
         ValueShape{ValueKind::text, 4, 60, std::nullopt, std::nullopt, std::nullopt}},
        {"buildingNumber",
         ValueShape{ValueKind::text, 1, 4, std::nullopt, std::nullopt, std::nullopt}},
        {"region", ValueShape{ValueKind::text, 3, 40, std::nullopt, std::nullopt, 16}},
        {"regionCode", ValueShape{ValueKind::text, 2, 2, std::nullopt, std::nullopt, 16}},
        {"latitude", ValueShape{ValueKind::decimal, 6, 9, -90, 90, std::nullopt}},
        {"longitude", ValueShape{ValueKind::decimal, 6, 10, -180, 180, std::nullopt}},
        {"timeZone", ValueShape{ValueKind::text, 13, 30, std::nullopt, std::nullopt, 1}},
        {"fullAddress",
         ValueShape{ValueKind::text, 15, 120, std::nullopt, std::nullopt, std::nullopt}},
        {"mobileNumber",
         ValueShape{ValueKind::text, 12, 20, std::nullopt, std::nullopt, std::nullopt}},
        {"phoneE164",
         ValueShape{ValueKind::text, 12, 16, std::nullopt, std::nullopt, std::nullopt}},
        {"phoneNational",
         ValueShape{ValueKind::text, 10, 16, std::nullopt, std::nullopt, std::nullopt}},
        {"ipv4", ValueShape{ValueKind::ipAddress, 7, 15, std::nullopt, std::nullopt, std::nullopt}},
        {"ipv6",
         ValueShape{ValueKind::ipAddress, 15, 39, std::nullopt, std::nullopt, std::nullopt}},
        {"macAddress",
         ValueShape{ValueKind::macAddress, 17, 17, std::nullopt, std::nullopt, std::nullopt}},
        {"password", ValueShape{ValueKind::text, 16, 16, std::nullopt, std::nullopt, std::nullopt}},
        {"hexColor", ValueShape{ValueKind::text, 7, 7, std::nullopt, std::nullopt, std::nullopt}},
        {"port", ValueShape{ValueKind::integer, 4, 5, 1024, 65535, std::nullopt}},
        {"httpMethod", ValueShape{ValueKind::text, 3, 7, std::nullopt, std::nullopt, 7}},
        {"httpStatus", ValueShape{ValueKind::integer, 3, 3, 200, 504, 17}},
        {"mimeType", ValueShape{ValueKind::text, 8, 80, std::nullopt, std::nullopt, 20}},
        {"userAgent",
         ValueShape{ValueKind::text, 60, 200, std::nullopt, std::nullopt, std::nullopt}},
        {"semver", ValueShape{ValueKind::text, 5, 16, std::nullopt, std::nullopt, std::nullopt}},
        {"commitHash",
         ValueShape{ValueKind::text, 40, 40, std::nullopt, std::nullopt, std::nullopt}},
        {"bic", ValueShape{ValueKind::text, 8, 11, std::nullopt, std::nullopt, std::nullopt}},
        {"creditCardNumber",
         ValueShape{ValueKind::text, 15, 16, std::nullopt, std::nullopt, std::nullopt}},
        {"cardCVV", ValueShape{ValueKind::text, 3, 3, std::nullopt, std::nullopt, 1000}},
        {"cardExpiry", ValueShape{ValueKind::text, 5, 5, std::nullopt, std::nullopt, 61}},
        {"ean13", ValueShape{ValueKind::text, 13, 13, std::nullopt, std::nullopt, std::nullopt}},
        {"isbn13", ValueShape{ValueKind::text, 13, 13, std::nullopt, std::nullopt, std::nullopt}},
        {"sku", ValueShape{ValueKind::text, 9, 9, std::nullopt, std::nullopt, std::nullopt}},
        {"quantity", ValueShape{ValueKind::integer, 1, 2, 1, 20, 20}},
        {"rating", ValueShape{ValueKind::integer, 1, 1, 1, 5, 5}},
        {"percentage", ValueShape{ValueKind::decimal, 4, 6, 0, 100, std::nullopt}},
        {"decimal", ValueShape{ValueKind::decimal, 4, 7, 0, 9999.99, std::nullopt}},
        {"time", ValueShape{ValueKind::time, 8, 8, std::nullopt, std::nullopt, std::nullopt}},
        {"unixTimestamp",
         ValueShape{ValueKind::integer, 10, 10, 1000000000.0, 2000000000.0, std::nullopt}},
        {"pastDate", ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"futureDate",
         ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"duration", ValueShape{ValueKind::text, 4, 8, std::nullopt, std::nullopt, 600}},
        {"startDate",
         ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"endDate", ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"issueDate",
         ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"dueDate", ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"validFrom",
         ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"validTo", ValueShape{ValueKind::date, 10, 10, std::nullopt, std::nullopt, std::nullopt}},
        {"createdAt",
         ValueShape{ValueKind::dateTime, 25, 25, std::nullopt, std::nullopt, std::nullopt}},
        {"updatedAt",
         ValueShape{ValueKind::dateTime, 25, 25, std::nullopt, std::nullopt, std::nullopt}},
        {"deletedAt",
         ValueShape{ValueKind::dateTime, 25, 25, std::nullopt, std::nullopt, std::nullopt}},
        {"jobTitle", ValueShape{ValueKind::text, 2, 60, std::nullopt, std::nullopt, std::nullopt}},
        {"department", ValueShape{ValueKind::text, 2, 40, std::nullopt, std::nullopt, 15}},
        {"productName",
         ValueShape{ValueKind::text, 6, 60, std::nullopt, std::nullopt, std::nullopt}},
        {"productCategory", ValueShape{ValueKind::text, 3, 40, std::nullopt, std::nullopt, 15}},
        {"word", ValueShape{ValueKind::text, 1, 20, std::nullopt, std::nullopt, std::nullopt}},
        {"words", ValueShape{ValueKind::text, 5, 120, std::nullopt, std::nullopt, std::nullopt}},
        {"sentence",
         ValueShape{ValueKind::text, 10, 200, std::nullopt, std::nullopt, std::nullopt}},
        {"text", ValueShape{ValueKind::text, 20, 300, std::nullopt, std::nullopt, std::nullopt}},
        {"slug", ValueShape{ValueKind::text, 3, 80, std::nullopt, std::nullopt, std::nullopt}},
        {"fileName", ValueShape{ValueKind::text, 5, 70, std::nullopt, std::nullopt, std::nullopt}},
        {"hostname", ValueShape{ValueKind::text, 8, 60, std::nullopt, std::nullopt, std::nullopt}},
        {"countryCode", ValueShape{ValueKind::text, 2, 2, std::nullopt, std::nullopt, 249}},
        {"countryCodeAlpha3", ValueShape{ValueKind::text, 3, 3, std::nullopt, std::nullopt, 249}},
        {"worldCountry", ValueShape{ValueKind::text, 2, 60, std::nullopt, std::nullopt, 249}},
        {"currencyCode", ValueShape{ValueKind::text, 3, 3, std::nullopt, std::nullopt, 153}},
        {"currencyName", ValueShape{ValueKind::text, 3, 60, std::nullopt, std::nullopt, 153}},
        {"currencySymbol", ValueShape{ValueKind::text, 1, 6, std::nullopt, std::nullopt, 153}},
        {"languageCode", ValueShape{ValueKind::text, 2, 2, std::nullopt, std::nullopt, 184}},
        {"language", ValueShape{ValueKind::text, 2, 40, std::nullopt, std::nullopt, 184}},
        {"month", ValueShape{ValueKind::text, 3, 10, std::nullopt, std::nullopt, 12}},
        {"weekday", ValueShape{ValueKind::text, 4, 12, std::nullopt, std::nullopt, 7}},
        {"dateTime",
         ValueShape{ValueKind::dateTime, 25, 25, std::nullopt, std::nullopt, std::nullopt}},
    }};
    return table;
}

} // namespace

// A linear search with an exact, case-sensitive match: "email" is found, "Email" gives nullopt.
// The first matching row wins, so a second row with the same id would never be reached. The shape
// is returned as a copy, and the caller can change it without touching the table.
std::optional<ValueShape> builtInValueShape(std::string_view textID) {
    for (const auto& [id, shape] : shapes()) {
        if (id == textID) {
            return shape;
        }
    }
    return std::nullopt;
}

// Finds the text id of the provider and then looks it up in two lists. An id in neither list is
// fixed, so a new built-in gets no number added until it is entered in takesANumber. For example,
// email gives perRecord, city gives takesANumber and iban gives fixed. The ids are plain strings
// that the compiler can't check against the shape table: a misspelled entry compiles and leaves
// its provider fixed.
UniqueForm builtInUniqueForm(const Uuid& providerID) {
    static constexpr std::string_view perRecord[] = {"email", "username"};
    // Free texts that still read well with a number after them.
    static constexpr std::string_view takesANumber[] = {"fullName",      "firstName",
                                                        "lastName",      "femaleFirstName",
                                                        "maleFirstName", "companyName",
                                                        "city",          "streetAddress",
                                                        "streetName",    "fullAddress",
                                                        "jobTitle",      "department",
                                                        "productName",   "productCategory",
                                                        "shortSentence", "sentence",
                                                        "paragraph",     "text",
                                                        "word",          "words",
                                                        "slug",          "status",
                                                        "role",          "planTier",
                                                        "url",           "imageURL",
                                                        "fileName",      "hostname",
                                                        "domain"};
    for (const auto& [textID, uuid] : stableProviderIDs()) {
        if (uuid != providerID) {
            continue;
        }
        // No id stands in both lists, so the order of the two searches doesn't affect the result.
        for (const auto id : perRecord) {
            if (id == textID) {
                return UniqueForm::perRecord;
            }
        }
        for (const auto id : takesANumber) {
            if (id == textID) {
                return UniqueForm::takesANumber;
            }
        }
        // Returning here, inside the outer loop, keeps a known built-in from reaching the default
        // below, which is meant for identities not in the list and would let a number be added to
        // a value such as an IBAN.
        return UniqueForm::fixed;
    }
    // A user's own provider: a list of texts, which a number keeps readable.
    return UniqueForm::takesANumber;
}

// The result is a length in characters, with 0 as a special value meaning that values can't be
// shortened. It is not a limit of zero characters, so callers have to test for 0 before comparing
// it with a column's length.
std::int64_t builtInShortestLimit(const Uuid& providerID) {
    for (const auto& [textID, uuid] : stableProviderIDs()) {
        if (uuid == providerID) {
            // email and username have to be handled before the general rule: their form is
            // perRecord, not takesANumber, so the last return would give them 0 and they would
            // count as values that can't be shortened.
            if (textID == "email") {
                return 32;
            }
            if (textID == "username") {
                return 16;
            }
            // The same list that allows a number also decides what may be cut: city gives 8, while
            // uuid, being fixed, gives 0. Moving an id into or out of takesANumber therefore
            // changes this limit too. The nested call searches the identities again and stops at
            // the same entry, so both calls speak of the same provider.
            return builtInUniqueForm(providerID) == UniqueForm::takesANumber ? 8 : 0;
        }
    }
    // This case needs its own result, because builtInUniqueForm answers takesANumber for an
    // unknown identity and reusing the rule above would give 8.
    return 0; // a user's own values are kept whole where they fit, else cut by the batch
}

// The pairs run from text id to format name, and several ids may share a format: url and imageURL
// both give "uri", domain and hostname both give "hostname". The returned view points to a string
// literal, so it outlives the call.
std::optional<std::string_view> builtInValueFormat(const Uuid& providerID) {
    static constexpr std::pair<std::string_view, std::string_view> formats[] = {
        {"email", "email"},     {"url", "uri"},           {"imageURL", "uri"},
        {"domain", "hostname"}, {"hostname", "hostname"}, {"ipv4", "ipv4"},
        {"ipv6", "ipv6"},       {"uuid", "uuid"},         {"dateISO", "date"},
    };
    for (const auto& [textID, uuid] : stableProviderIDs()) {
        if (uuid == providerID) {
            for (const auto& [id, format] : formats) {
                if (id == textID) {
                    return format;
                }
            }
            // The identity is known but has no format, as with iban. Going on through the other
            // identities couldn't find one, so the search ends here.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Translates the identity into its text id and leaves the rest to the overload above. The result
// can be absent for two reasons: the identity isn't in the list, or its id has no row in the shape
// table. A caller can't tell the two apart.
std::optional<ValueShape> builtInValueShape(const Uuid& providerID) {
    for (const auto& [textID, uuid] : stableProviderIDs()) {
        if (uuid == providerID) {
            return builtInValueShape(textID);
        }
    }
    return std::nullopt;
}

} // namespace pelto
