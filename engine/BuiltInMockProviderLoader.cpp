/*
 * Turns a JSON manifest of provider entries, plus the dataset files they name, into provider
 * records with fixed UUIDs, and keeps a small compiled-in catalogue for when that fails.
 * builtInProviders asks resourceDirectory for a folder, loadBuiltInProviders reads and checks the
 * manifest, and makeAppender builds the function that writes values for one entry. Problems travel
 * upwards as Expected errors, and the first one abandons the whole load; loadBuiltInCatalog then
 * logs it and returns fallbackProviders instead. Name lists and locale profiles are read at most
 * once in a successful load and shared by the providers that need them. Generators hold their data
 * through shared_ptr<const>, so copying a record doesn't copy its lists.
 */
#include "BuiltInMockProviderLoader.h"

#include "JSONFields.h"
#include "LocalStorage.h"
#include "LocaleProfile.h"
#include "LocalizedMockCatalog.h"
#include "Log.h"
#include "Random.h"
#include "Text.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>

namespace pelto {

namespace {

using Json = nlohmann::json;
using LoaderError = BuiltInMockProviderLoaderError;
using Kind = LoaderError::Kind;

// 10000000-0000-4000-8000-0000000000NN, built at compile time so that the table
// is ready even for callers that run during static initialisation.
constexpr Uuid builtInUuid(std::uint8_t last) {
    Uuid uuid;
    // Byte 6 holds the version nibble 4 and byte 8 the variant bits, so the result has the form of
    // a version 4 UUID. Only the last byte varies: builtInUuid(0x1E) ends in 00000000001E.
    uuid.bytes = {0x10, 0, 0, 0, 0, 0, 0x40, 0, 0x80, 0, 0, 0, 0, 0, 0, last};
    return uuid;
}

// 10000000-0000-4000-8000-0000000001NN: the providers added after the first 24.
constexpr Uuid catalogueUuid(std::uint8_t last) {
    Uuid uuid = builtInUuid(last);
    // Byte 14 is the last but one, so catalogueUuid(0x01) ends in 0101 where builtInUuid(0x01)
    // ends in 0001. The two blocks therefore can't collide, whatever the last byte is.
    uuid.bytes[14] = 0x01;
    return uuid;
}

// The size must equal the number of rows, 24 from the first block and 82 from the catalogue block.
// Too many rows don't compile, but too few compile and leave entries with an empty name at the
// end. A manifest entry whose id has no row here makes the load fail with missingStableID, so a
// new provider needs a row as well as its manifest entry.
constexpr std::array<std::pair<std::string_view, Uuid>, 106> stableIDs{{
    {"fullName", builtInUuid(0x01)},
    {"firstName", builtInUuid(0x02)},
    {"lastName", builtInUuid(0x03)},
    {"email", builtInUuid(0x04)},
    {"phoneNumber", builtInUuid(0x05)},
    {"streetAddress", builtInUuid(0x06)},
    {"city", builtInUuid(0x07)},
    {"companyName", builtInUuid(0x08)},
    {"url", builtInUuid(0x09)},
    {"uuid", builtInUuid(0x0A)},
    {"dateISO", builtInUuid(0x0B)},
    {"integer", builtInUuid(0x0C)},
    {"price", builtInUuid(0x0D)},
    {"shortSentence", builtInUuid(0x0E)},
    {"paragraph", builtInUuid(0x0F)},
    {"country", builtInUuid(0x16)},
    {"postalCode", builtInUuid(0x17)},
    {"imageURL", builtInUuid(0x18)},
    {"boolean", builtInUuid(0x19)},
    {"status", builtInUuid(0x1A)},
    {"role", builtInUuid(0x1B)},
    {"planTier", builtInUuid(0x1C)},
    {"domain", builtInUuid(0x1D)},
    {"iban", builtInUuid(0x1E)},
    // The catalogue block: 10000000-0000-4000-8000-0000000001NN, in the order they were added.
    {"username", catalogueUuid(0x01)},
    {"gender", catalogueUuid(0x02)},
    {"title", catalogueUuid(0x03)},
    {"birthDate", catalogueUuid(0x04)},
    {"age", catalogueUuid(0x05)},
    {"hireDate", catalogueUuid(0x06)},
    {"femaleFirstName", catalogueUuid(0x07)},
    {"maleFirstName", catalogueUuid(0x08)},
    {"ssn", catalogueUuid(0x09)},
    {"germanTaxID", catalogueUuid(0x0A)},
    {"turkishIdentityNumber", catalogueUuid(0x0B)},
    {"nationalID", catalogueUuid(0x0C)},
    {"streetName", catalogueUuid(0x0D)},
    {"buildingNumber", catalogueUuid(0x0E)},
    {"region", catalogueUuid(0x0F)},
    {"regionCode", catalogueUuid(0x10)},
    {"latitude", catalogueUuid(0x11)},
    {"longitude", catalogueUuid(0x12)},
    {"timeZone", catalogueUuid(0x13)},
    {"fullAddress", catalogueUuid(0x14)},
    {"mobileNumber", catalogueUuid(0x15)},
    {"phoneE164", catalogueUuid(0x16)},
    {"phoneNational", catalogueUuid(0x17)},
    {"ipv4", catalogueUuid(0x18)},
    {"ipv6", catalogueUuid(0x19)},
    {"macAddress", catalogueUuid(0x1A)},
    {"password", catalogueUuid(0x1B)},
    {"hexColor", catalogueUuid(0x1C)},
    {"port", catalogueUuid(0x1D)},
    {"httpMethod", catalogueUuid(0x1E)},
    {"httpStatus", catalogueUuid(0x1F)},
    {"mimeType", catalogueUuid(0x20)},
    {"userAgent", catalogueUuid(0x21)},
    {"semver", catalogueUuid(0x22)},
    {"commitHash", catalogueUuid(0x23)},
    {"bic", catalogueUuid(0x24)},
    {"creditCardNumber", catalogueUuid(0x25)},
    {"cardCVV", catalogueUuid(0x26)},
    {"cardExpiry", catalogueUuid(0x27)},
    {"ean13", catalogueUuid(0x28)},
    {"isbn13", catalogueUuid(0x29)},
    {"sku", catalogueUuid(0x2A)},
    {"quantity", catalogueUuid(0x2B)},
    {"rating", catalogueUuid(0x2C)},
    {"percentage", catalogueUuid(0x2D)},
    {"decimal", catalogueUuid(0x2E)},
    {"time", catalogueUuid(0x2F)},
    {"unixTimestamp", catalogueUuid(0x30)},
    {"pastDate", catalogueUuid(0x31)},
    {"futureDate", catalogueUuid(0x32)},
    {"duration", catalogueUuid(0x33)},
    {"startDate", catalogueUuid(0x34)},
    {"endDate", catalogueUuid(0x35)},
    {"issueDate", catalogueUuid(0x36)},
    {"dueDate", catalogueUuid(0x37)},
    {"validFrom", catalogueUuid(0x38)},
    {"validTo", catalogueUuid(0x39)},
    {"createdAt", catalogueUuid(0x3A)},
    {"updatedAt", catalogueUuid(0x3B)},
    {"deletedAt", catalogueUuid(0x3C)},
    {"jobTitle", catalogueUuid(0x3D)},
    {"department", catalogueUuid(0x3E)},
    {"productName", catalogueUuid(0x3F)},
    {"productCategory", catalogueUuid(0x40)},
    {"word", catalogueUuid(0x41)},
    {"words", catalogueUuid(0x42)},
    {"sentence", catalogueUuid(0x43)},
    {"text", catalogueUuid(0x44)},
    {"slug", catalogueUuid(0x45)},
    {"fileName", catalogueUuid(0x46)},
    {"hostname", catalogueUuid(0x47)},
    {"countryCode", catalogueUuid(0x48)},
    {"countryCodeAlpha3", catalogueUuid(0x49)},
    {"worldCountry", catalogueUuid(0x4A)},
    {"currencyCode", catalogueUuid(0x4B)},
    {"currencyName", catalogueUuid(0x4C)},
    {"currencySymbol", catalogueUuid(0x4D)},
    {"languageCode", catalogueUuid(0x4E)},
    {"language", catalogueUuid(0x4F)},
    {"month", catalogueUuid(0x50)},
    {"weekday", catalogueUuid(0x51)},
    {"dateTime", catalogueUuid(0x52)},
}};

// Builds an error in one expression. The detail may be left out because description() prints it
// only for invalidJSON and invalidResource.
LoaderError error(Kind kind, std::string value, std::string detail = {}) {
    return LoaderError{kind, std::move(value), std::move(detail)};
}

// One resource file from the folder, found by resolveResource.
Expected<std::string, LoaderError> readResourceFile(const std::filesystem::path& folder,
                                                    std::string_view name) {
    auto location = resolveResource(folder, name);
    if (!location) {
        return unexpected(location.error());
    }
    auto bytes = readFileContents(*location);
    if (!bytes) {
        // The file was found but its contents could not be read, which is reported apart from
        // resourceNotFound. The error carries the short name asked for, not the full path.
        return unexpected(error(Kind::unreadableResource, std::string(name)));
    }
    // Moves the text into the result; returning *bytes without the move would copy the whole file.
    return std::move(*bytes);
}

// One JSON resource's text, parsed. Any failure names the file.
Expected<Json, LoaderError> parseJSON(const std::string& bytes, std::string_view name) {
    // The JSON library reports malformed text by throwing. These two exceptions become ordinary
    // errors here, so callers test a result and need no try block of their own.
    try {
        return Json::parse(bytes);
    } catch (const Json::parse_error& failure) {
        return unexpected(
            error(Kind::invalidJSON, std::string(name), "at byte " + std::to_string(failure.byte)));
    } catch (const Json::out_of_range&) {
        // A number beyond the range of a double (1e400) is well-formed JSON that the reader
        // refuses with an exception of its own.
        return unexpected(error(Kind::invalidJSON, std::string(name), "a number is out of range"));
    }
}

// Reads through the given reader instead of a folder, so the source of the bytes is the caller's
// choice. A reader error is passed on unchanged, which keeps "not found" distinct from "not valid
// JSON".
Expected<Json, LoaderError> readJSON(const ResourceReader& readResource, std::string_view name) {
    auto bytes = readResource(name);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    return parseJSON(*bytes, name);
}

// The datasets' own shape, {"<key>": ["text", ...]} without escapes, read without building a
// JSON document, which costs more than the rest of a one-value run. Anything else, every
// malformed file included, is left to the full reader, which also words the problem.
std::optional<std::vector<std::string>> plainTextList(std::string_view json, std::string_view key) {
    // The one cursor of this scanner: the three lambdas below share it by reference, and a
    // successful step leaves it just behind what was consumed.
    std::size_t i = 0;
    auto skipSpaces = [&] {
        while (i < json.size() &&
               (json[i] == ' ' || json[i] == '\n' || json[i] == '\r' || json[i] == '\t')) {
            ++i;
        }
    };
    // Skips white space and then consumes the expected character if it is there. On a mismatch the
    // cursor stays in front of the other character, so a caller can try a different one next, as
    // the list loop does with ',' and then ']'.
    auto take = [&](char expected) {
        skipSpaces();
        if (i < json.size() && json[i] == expected) {
            ++i;
            return true;
        }
        return false;
    };
    // Returns the bytes between two quotes as a view into the input, without a copy. A backslash
    // gives up because an escape would need decoding, and a raw control byte because JSON forbids
    // it inside a string.
    auto plainString = [&]() -> std::optional<std::string_view> {
        if (!take('"')) {
            return std::nullopt;
        }
        // White space is skipped only before the opening quote, so spaces at the start of a value
        // are kept as part of it.
        const std::size_t start = i;
        for (; i < json.size() && json[i] != '"'; ++i) {
            if (json[i] == '\\' || static_cast<unsigned char>(json[i]) < 0x20) {
                return std::nullopt;
            }
        }
        // The input ended before a closing quote.
        if (i == json.size()) {
            return std::nullopt;
        }
        // The length uses i at the closing quote, and the increment then steps over that quote.
        // For the text "ab" with its quotes, start is 1 and i is 3: the length is 2 and the cursor
        // moves to 4.
        return json.substr(start, i++ - start);
    };
    if (!take('{')) {
        return std::nullopt;
    }
    // The wanted key has to be the first one. If another member follows the list, the closing
    // brace below is not found and the full reader takes over, so extra keys cost time but not the
    // data.
    const auto name = plainString();
    if (!name || *name != key || !take(':') || !take('[')) {
        return std::nullopt;
    }
    std::vector<std::string> values;
    // An empty list succeeds with no values, which differs from nullopt, "not the plain shape". In
    // a non-empty list each comma must be followed by a string, so a trailing comma as in ["a",]
    // is turned down here.
    if (!take(']')) {
        do {
            const auto value = plainString();
            if (!value) {
                return std::nullopt;
            }
            values.emplace_back(*value);
        } while (take(','));
        if (!take(']')) {
            return std::nullopt;
        }
    }
    if (!take('}')) {
        return std::nullopt;
    }
    skipSpaces();
    // Nothing but white space may follow the object. The encoding is checked once for the whole
    // text, because plainString lets bytes of 0x80 and above through unchecked.
    if (i != json.size() || !isValidUTF8(json)) {
        return std::nullopt;
    }
    return values;
}

// Decoding helpers over the shared field readers: each returns the problem as text (without
// the final period: it goes inside the loader's parentheses), or nothing when the value fits.
std::optional<std::string> withoutPeriod(JSONFieldProblem problem) {
    // Drops a single final period, since description() writes the detail as "(detail)." and would
    // otherwise show two.
    if (problem && problem->ends_with('.')) {
        problem->pop_back();
    }
    return problem;
}

// Reads a list of texts into out. With required false, a missing key is no problem and leaves out
// as it was, but a key that is present with the wrong shape is still reported.
std::optional<std::string> requireTextArray(const Json& object, const char* key,
                                            std::vector<std::string>& out, bool required) {
    if (!required && !jsonMember(object, key)) {
        return std::nullopt;
    }
    return withoutPeriod(readRequiredJSONField(object, key, out, readJSONTextList));
}

// Assigns out only when the text was read, so after a call without a problem an empty optional
// means that an optional key was absent. decodeManifest relies on this to apply the default
// strategy.
std::optional<std::string> requireText(const Json& object, const char* key,
                                       std::optional<std::string>& out, bool required) {
    if (!required && !jsonMember(object, key)) {
        return std::nullopt;
    }
    std::string text;
    auto problem = withoutPeriod(readRequiredJSONField(object, key, text, readJSONText));
    if (!problem) {
        out = std::move(text);
    }
    return problem;
}

// One manifest entry after its fields were checked. strategy is one of "dataset", "fullName",
// "template" and "generated"; templateText is empty when the key was absent, and makeAppender
// decides whether that matters for the strategy.
struct ProviderEntry {
    std::string id;
    std::string displayName;
    MockCategory category = MockCategory::custom;
    std::vector<std::string> searchTokens;
    std::string strategy = "dataset";
    std::vector<std::string> datasetFiles;
    std::optional<std::string> templateText;
};

// Besides being the first file of a load, this name is what resourceDirectory looks for to
// recognise a resource folder.
constexpr std::string_view manifestName = "providers.manifest.json";

// Checks the manifest's shape and returns its entries in file order. It stops at the first problem
// and returns no partial list. Whether ids are known or repeated is left to loadBuiltInProviders,
// and whether datasets exist to makeAppender.
Expected<std::vector<ProviderEntry>, LoaderError> decodeManifest(const Json& manifest) {
    const auto invalid = [](std::string detail) {
        return unexpected(
            error(Kind::invalidResource, std::string(manifestName), std::move(detail)));
    };
    if (!manifest.is_object()) {
        return invalid("the manifest must be an object");
    }
    const auto version = manifest.find("schemaVersion");
    if (version == manifest.end() || !version->is_number_integer()) {
        return invalid("\"schemaVersion\" must be an integer");
    }
    std::optional<std::string> bundle;
    if (auto problem = requireText(manifest, "bundle", bundle, true)) {
        return invalid(*problem);
    }
    const auto providers = manifest.find("providers");
    if (providers == manifest.end() || !providers->is_array()) {
        return invalid("\"providers\" must be an array");
    }
    std::vector<ProviderEntry> entries;
    entries.reserve(providers->size());
    std::size_t position = 0;
    for (const auto& element : *providers) {
        // Positions count from zero, so a problem in the third entry begins with "providers[2]: ".
        const std::string where = "providers[" + std::to_string(position++) + "]: ";
        if (!element.is_object()) {
            return invalid(where + "an entry must be an object");
        }
        ProviderEntry entry;
        std::optional<std::string> id, displayName, category, kind, strategy;
        // Once a step sets a problem the later ones are skipped, so the message names the first
        // bad field in this order. The last argument says whether the key is required: strategy,
        // datasetFiles and template may be absent.
        std::optional<std::string> problem;
        if (!problem)
            problem = requireText(element, "id", id, true);
        if (!problem)
            problem = requireText(element, "displayName", displayName, true);
        if (!problem)
            problem = requireText(element, "category", category, true);
        if (!problem)
            problem = requireText(element, "kind", kind, true);
        if (!problem)
            problem = requireTextArray(element, "searchTokens", entry.searchTokens, true);
        if (!problem)
            problem = requireText(element, "strategy", strategy, false);
        if (!problem)
            problem = requireTextArray(element, "datasetFiles", entry.datasetFiles, false);
        if (!problem)
            problem = requireText(element, "template", entry.templateText, false);
        if (problem) {
            return invalid(where + *problem);
        }
        const auto parsedCategory = mockCategoryFromRawValue(*category);
        if (!parsedCategory) {
            return invalid(where + "unknown category \"" + *category + "\"");
        }
        // makeAppender tests for three strategies and treats what is left as "generated", so a
        // misspelt name has to be refused here. A new strategy must be added both here and there.
        if (strategy && *strategy != "dataset" && *strategy != "fullName" &&
            *strategy != "template" && *strategy != "generated") {
            return invalid(where + "unknown strategy \"" + *strategy + "\"");
        }
        // The required texts hold values at this point, because a missing one would have set
        // problem and returned above; that is why they are dereferenced without a test.
        entry.id = std::move(*id);
        entry.displayName = std::move(*displayName);
        entry.category = *parsedCategory;
        entry.strategy = strategy.value_or("dataset");
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Reads one list of texts under the given key. Empty texts and an empty list are returned as they
// are, and the caller decides whether they are acceptable.
Expected<std::vector<std::string>, LoaderError>
readTextList(const ResourceReader& readResource, const std::string& file, const char* key) {
    auto bytes = readResource(file);
    if (!bytes) {
        return unexpected(bytes.error());
    }
    // A failed quick read is not an error. The same bytes go to the full parser below, which
    // either accepts them, for instance when a value contains an escape, or words the problem.
    if (auto values = plainTextList(*bytes, key)) {
        return std::move(*values);
    }
    auto json = parseJSON(*bytes, file);
    if (!json) {
        return unexpected(json.error());
    }
    std::vector<std::string> values;
    std::optional<std::string> problem;
    if (!json->is_object()) {
        problem = "a dataset must be an object";
    } else {
        problem = requireTextArray(*json, key, values, true);
    }
    if (problem) {
        return unexpected(error(Kind::invalidResource, file, *problem));
    }
    return values;
}

// A draw key shared by the copies of a provider's appender.
std::shared_ptr<const StableKey> stableKey(std::string text) {
    return std::make_shared<const StableKey>(std::move(text));
}

struct NameLists {
    std::vector<std::string> firstNames;
    std::vector<std::string> lastNames;
};

// Writes "first last", drawing each half with a key of its own: for the id "fullName" these are
// "fullName.first" and "fullName.last". Both lists must have at least one name, which makeAppender
// checks before calling. The copies that std::function makes of the lambda share one immutable
// NameLists.
MockAppender fullNameAppender(std::string id, NameLists names) {
    auto shared = std::make_shared<const NameLists>(std::move(names));
    return [shared, firstKey = stableKey(id + ".first"),
            lastKey = stableKey(id + ".last")](const GenerationContext& c, std::string& text) {
        text += randomElement(c, *firstKey, shared->firstNames);
        text += ' ';
        text += randomElement(c, *lastKey, shared->lastNames);
    };
}

// The e-mail local parts of the template providers' names, made on first use: the ICU
// transliteration behind them costs more than a whole run of any other provider.
class NameLocalParts {
public:
    // Only stores the lists; nothing is converted until localParts is called.
    explicit NameLocalParts(NameLists names)
        : names_(std::move(names)) {}

    // The names as read. Checking them for emptiness through this accessor doesn't set off the
    // conversion.
    const NameLists& names() const { return names_; }

    // emailLocalPart of each first and last name, index for index.
    const NameLists& localParts() const {
        // Generators may run on several threads at once. The first caller converts both lists
        // while the others wait, and afterwards the result is only read. If the conversion throws,
        // the flag stays unset and the next call tries again. The locale is fixed, so the local
        // parts don't depend on the context's locale.
        std::call_once(made_, [this] {
            localParts_.firstNames = emailLocalParts(names_.firstNames, SupportedLocale::englishUS);
            localParts_.lastNames = emailLocalParts(names_.lastNames, SupportedLocale::englishUS);
        });
        return localParts_;
    }

private:
    NameLists names_;
    // A once_flag can be neither copied nor moved, and so neither can this class; the template
    // providers share one object through a shared_ptr. It is mutable, like the result, because
    // localParts is const.
    mutable std::once_flag made_;
    mutable NameLists localParts_;
};

// A template split at its placeholders; literal parts are lower-cased up front
// when that cannot differ from lower-casing the whole value (ASCII-only template).
struct CompiledTemplate {
    // Only a literal part uses the string paired with it; for the two name parts that string is
    // empty and the text comes from the draw.
    enum class Part { literal, firstName, lastName };
    std::vector<std::pair<Part, std::string>> parts;
    // Set when the template contains non-ASCII text. The literals then keep their case, and the
    // finished value is lower-cased in one go.
    bool lowerWholeValue = false;
    std::shared_ptr<const NameLocalParts> names;
};

// Cuts the text at each placeholder. The result begins and ends with a literal, possibly an empty
// one, so n placeholders give 2n + 1 pieces and a text without any gives itself as one literal.
// The placeholder must not be empty, or the search would never advance.
std::vector<std::pair<CompiledTemplate::Part, std::string>>
splitAt(std::string_view text, std::string_view placeholder, CompiledTemplate::Part part) {
    std::vector<std::pair<CompiledTemplate::Part, std::string>> pieces;
    std::size_t start = 0;
    for (auto found = text.find(placeholder); found != std::string_view::npos;
         found = text.find(placeholder, start)) {
        pieces.emplace_back(CompiledTemplate::Part::literal, text.substr(start, found - start));
        pieces.emplace_back(part, std::string());
        start = found + placeholder.size();
    }
    pieces.emplace_back(CompiledTemplate::Part::literal, text.substr(start));
    return pieces;
}

// Compiles the template once, so a draw only joins parts. "{firstName}.{lastName}@example.com" is
// first cut into "", first name and ".{lastName}@example.com"; the second cut makes the last piece
// ".", last name and "@example.com", five parts in all. Both name lists must be non-empty.
MockAppender templateAppender(const std::string& id, const std::string& templateText,
                              std::shared_ptr<const NameLocalParts> names) {
    auto compiled = std::make_shared<CompiledTemplate>();
    // "{firstName}" is replaced before "{lastName}"; the replacements are lower-case
    // ASCII letters and digits, so they can never form a placeholder themselves.
    for (auto& [part, text] :
         splitAt(templateText, "{firstName}", CompiledTemplate::Part::firstName)) {
        if (part != CompiledTemplate::Part::literal) {
            compiled->parts.emplace_back(part, std::move(text));
            continue;
        }
        for (auto& piece : splitAt(text, "{lastName}", CompiledTemplate::Part::lastName)) {
            compiled->parts.push_back(std::move(piece));
        }
    }
    bool ascii = true;
    // Read as unsigned char because a plain char may be signed, and bytes of 0x80 and above would
    // then be negative and pass for ASCII.
    for (unsigned char c : templateText) {
        ascii = ascii && c < 0x80;
    }
    compiled->lowerWholeValue = !ascii;
    if (ascii) {
        // Lower-casing has to come after the split: done earlier, it would turn "{firstName}" into
        // "{firstname}", which the search would no longer find.
        for (auto& [part, text] : compiled->parts) {
            text = lowercased(text);
        }
    }
    compiled->names = std::move(names);
    return [compiled = std::shared_ptr<const CompiledTemplate>(std::move(compiled)),
            firstKey = stableKey(id + ".first"),
            lastKey = stableKey(id + ".last")](const GenerationContext& c, std::string& out) {
        // The first value drawn from any template provider of this load pays for the conversion of
        // both lists; later draws find it done.
        const auto& localParts = compiled->names->localParts();
        const auto& first =
            localParts.firstNames[randomIndex(c, *firstKey, localParts.firstNames.size())];
        const auto& last =
            localParts.lastNames[randomIndex(c, *lastKey, localParts.lastNames.size())];
        // A template with non-ASCII text is lower-cased as a whole, in a text of its own.
        std::string whole;
        // out may already hold earlier text from the caller. Collecting the value separately keeps
        // lowercased from touching that text; with an ASCII template the parts are lower-case
        // already and go straight to out.
        std::string& text = compiled->lowerWholeValue ? whole : out;
        for (const auto& [part, literal] : compiled->parts) {
            switch (part) {
            case CompiledTemplate::Part::literal:
                text += literal;
                break;
            case CompiledTemplate::Part::firstName:
                text += first;
                break;
            case CompiledTemplate::Part::lastName:
                text += last;
                break;
            }
        }
        if (compiled->lowerWholeValue) {
            out += lowercased(whole);
        }
    };
}

// `templateNames` holds the name lists of the template providers once the first one has read
// them, `profiles` the locale data once the first locale-driven provider has: every provider
// of a load shares them.
Expected<AppendingGenerator, LoaderError>
makeAppender(const ResourceReader& readResource, const ProviderEntry& entry,
             std::shared_ptr<const NameLocalParts>& templateNames,
             std::shared_ptr<const LocaleProfiles>& profiles) {
    // This test comes before the strategies, so for a localized id the manifest's strategy,
    // datasets and template have no influence on the values.
    if (LocalizedMockCatalog::isLocalizedID(entry.id)) {
        if (!profiles) {
            auto read = readLocaleProfiles(readResource);
            if (!read) {
                return unexpected(read.error());
            }
            profiles = std::make_shared<const LocaleProfiles>(std::move(*read));
        }
        // The dereference relies on localizedAppender having an appender for each id that
        // isLocalizedID accepts; the two must stay in step.
        return std::move(*LocalizedMockCatalog::localizedAppender(entry.id, profiles));
    }
    if (entry.strategy == "dataset") {
        if (entry.datasetFiles.empty()) {
            return unexpected(error(Kind::missingDataset, entry.id));
        }
        // Only the first listed file is used.
        const auto& file = entry.datasetFiles.front();
        auto values = readTextList(readResource, file, "values");
        if (!values) {
            return unexpected(values.error());
        }
        // Empty texts are removed before the check, so a file containing only "" counts as an
        // empty dataset. It also guarantees that the draw below has something to choose from and
        // never picks an empty value.
        std::erase_if(*values, [](const std::string& value) { return value.empty(); });
        if (values->empty()) {
            return unexpected(error(Kind::emptyDataset, file));
        }
        // The alphabet must be taken before the next statement moves the values away. The same
        // list serves whatever locale is asked for, hence inEveryLocale.
        auto alphabet = inEveryLocale(ValueAlphabet::of(*values));
        auto shared = std::make_shared<const std::vector<std::string>>(std::move(*values));
        return AppendingGenerator{
            [shared, key = stableKey(entry.id)](const GenerationContext& c, std::string& out) {
                out += randomElement(c, *key, *shared);
            },
            std::move(alphabet)};
    }
    if (entry.strategy == "fullName") {
        if (entry.datasetFiles.empty()) {
            return unexpected(error(Kind::missingDataset, entry.id));
        }
        const auto& file = entry.datasetFiles.front();
        // This file holds two lists under two keys, a shape plainTextList doesn't accept, so it
        // goes to the full JSON reader directly.
        auto json = readJSON(readResource, file);
        if (!json) {
            return unexpected(json.error());
        }
        NameLists names;
        std::optional<std::string> problem;
        if (!json->is_object()) {
            problem = "a dataset must be an object";
        }
        if (!problem)
            problem = requireTextArray(*json, "firstNames", names.firstNames, true);
        if (!problem)
            problem = requireTextArray(*json, "lastNames", names.lastNames, true);
        if (problem) {
            return unexpected(error(Kind::invalidResource, file, *problem));
        }
        if (names.firstNames.empty() || names.lastNames.empty()) {
            return unexpected(error(Kind::emptyDataset, file));
        }
        // The parts follow the order in which fullNameAppender writes them: first name, space,
        // last name. A change to that format has to be repeated here, and this must run before
        // names is moved into the appender.
        auto alphabet = inEveryLocale(ValueAlphabet::of(names.firstNames)
                                          .followedBy(ValueAlphabet::of({" "}))
                                          .followedBy(ValueAlphabet::of(names.lastNames)));
        return AppendingGenerator{fullNameAppender(entry.id, std::move(names)),
                                  std::move(alphabet)};
    }
    if (entry.strategy == "template") {
        if (!entry.templateText || entry.templateText->empty()) {
            return unexpected(error(Kind::missingTemplate, entry.id));
        }
        // Template providers take their names from these two fixed files, not from the entry's
        // datasetFiles. templateNames is set only after both were read, so it never holds half a
        // pair.
        if (!templateNames) {
            auto first = readTextList(readResource, "first_names.json", "values");
            if (!first) {
                return unexpected(first.error());
            }
            auto last = readTextList(readResource, "last_names.json", "values");
            if (!last) {
                return unexpected(last.error());
            }
            templateNames = std::make_shared<const NameLocalParts>(
                NameLists{std::move(*first), std::move(*last)});
        }
        // Checked for each template provider, also when the lists came from an earlier one. The
        // error names the provider because either of the two files may be the empty one.
        if (templateNames->names().firstNames.empty() || templateNames->names().lastNames.empty()) {
            return unexpected(error(Kind::emptyDataset, entry.id));
        }
        // The alphabet is left empty, that is unknown: the characters of the values depend on the
        // local parts, which have not been made yet.
        return AppendingGenerator{templateAppender(entry.id, *entry.templateText, templateNames),
                                  {}};
    }
    // "generated"
    if (auto generated = LocalizedMockCatalog::generatedAppender(entry.id)) {
        return std::move(*generated);
    }
    return unexpected(error(Kind::unsupportedGeneratedProvider, entry.id));
}

// A provider that needs no resource file. Its id must have a row in stableIDs, and an id without a
// fixed value must also be known to generatedGenerator, because fallbackProviders dereferences
// both lookups without a test.
struct FallbackEntry {
    std::string_view id;
    std::string_view displayName;
    MockCategory category;
    std::array<std::string_view, 3> tokens; // unused slots stay empty
    std::string_view fixedValue;            // empty: drawn fresh from the system source
};

// The size must match the number of rows: a spare slot would have an empty id, for which
// stableProviderID finds no UUID. The ids are those of the manifest's providers, so a record keeps
// its UUID when the fallback stands in.
constexpr std::array<FallbackEntry, 22> fallbackTable{{
    {"fullName", "Full Name", MockCategory::identity, {"name", "person"}, "Ava Stone"},
    {"firstName", "First Name", MockCategory::identity, {"first", "given", "name"}, "Ava"},
    {"lastName", "Last Name", MockCategory::identity, {"last", "family", "name"}, "Stone"},
    {"email", "Email", MockCategory::internet, {"mail", "email"}, "ava.stone@example.com"},
    {"phoneNumber", "Phone Number", MockCategory::identity, {"phone", "mobile"}, "+1 555 123 4567"},
    {"streetAddress",
     "Street Address",
     MockCategory::location,
     {"address", "street"},
     "100 Market Street"},
    {"city", "City", MockCategory::location, {"city", "town"}, "San Francisco"},
    {"country", "Country", MockCategory::location, {"country", "nation"}, "United States"},
    {"postalCode", "Postal Code", MockCategory::location, {"postal", "zip"}, "94105"},
    {"companyName",
     "Company Name",
     MockCategory::company,
     {"company", "organization"},
     "Northstar Labs"},
    {"url", "URL", MockCategory::internet, {"url", "link"}, "pelto://example/demo"},
    {"imageURL",
     "Image URL",
     MockCategory::internet,
     {"image", "avatar"},
     "pelto-image://demo/512"},
    {"uuid", "UUID", MockCategory::text, {"uuid", "id"}, ""},
    {"dateISO", "Date ISO", MockCategory::dateTime, {"date", "time"}, ""},
    {"integer", "Integer", MockCategory::numeric, {"integer", "int"}, ""},
    {"price", "Price", MockCategory::finance, {"price", "amount"}, ""},
    {"boolean", "Boolean", MockCategory::numeric, {"bool", "boolean"}, ""},
    {"status", "Status", MockCategory::custom, {"status", "state"}, "active"},
    {"role", "Role", MockCategory::custom, {"role", "permission"}, "member"},
    {"planTier", "Plan Tier", MockCategory::custom, {"plan", "tier"}, "free"},
    {"shortSentence",
     "Short Sentence",
     MockCategory::text,
     {"sentence", "title"},
     "A polished demo value."},
    {"paragraph",
     "Paragraph",
     MockCategory::text,
     {"paragraph", "description"},
     "A polished demo value. The workflow stays local and fast."},
}};

// Copies the used slots only: an entry that lists two tokens leaves the third slot empty, and an
// empty search token must not reach the record.
std::vector<std::string> tokens(const FallbackEntry& entry) {
    std::vector<std::string> result;
    for (auto token : entry.tokens) {
        if (!token.empty()) {
            result.emplace_back(token);
        }
    }
    return result;
}

} // namespace

// Builds the sentence shown in the log. With kind invalidJSON, value "cities.json" and detail "at
// byte 12" it ends in "is not valid JSON: cities.json (at byte 12)." The switch has no default, so
// a compiler can warn when a new kind lacks a case.
std::string BuiltInMockProviderLoaderError::description() const {
    switch (kind) {
    case Kind::resourceNotFound:
        return "Built-in mock data resource was not found: " + value + ".";
    case Kind::missingStableID:
        return "Built-in provider has no stable UUID mapping: " + value + ".";
    case Kind::missingDataset:
        return "Built-in provider has no dataset file: " + value + ".";
    case Kind::emptyDataset:
        return "Built-in mock data dataset is empty: " + value + ".";
    case Kind::missingTemplate:
        return "Built-in template provider has no template: " + value + ".";
    case Kind::unsupportedGeneratedProvider:
        return "Built-in generated provider is unsupported: " + value + ".";
    case Kind::unreadableResource:
        return "Built-in mock data resource could not be read: " + value + ".";
    case Kind::invalidJSON:
        return "Built-in mock data resource is not valid JSON: " + value + " (" + detail + ").";
    case Kind::invalidResource:
        return "Built-in mock data resource has an unexpected shape: " + value + " (" + detail +
               ").";
    case Kind::duplicateID:
        return "Built-in provider id is repeated: " + value + ".";
    }
    // Reached only if kind holds a number that is none of the named kinds.
    return {};
}

// The span points at a compile-time table with static storage, so it stays valid for the whole run
// and can be used during static initialisation.
std::span<const std::pair<std::string_view, Uuid>> stableProviderIDs() {
    return stableIDs;
}

// Compares the exact text, upper and lower case included, row by row. An unknown id gives nullopt,
// which the loader reports as missingStableID.
std::optional<Uuid> stableProviderID(std::string_view textID) {
    for (const auto& [id, uuid] : stableIDs) {
        if (id == textID) {
            return uuid;
        }
    }
    return std::nullopt;
}

// Tries MockData, then Resources/MockData, then the folder itself, and returns the first regular
// file. A file in MockData therefore hides one of the same name directly in the folder.
Expected<std::filesystem::path, BuiltInMockProviderLoaderError>
resolveResource(const std::filesystem::path& resourceFolder, std::string_view fileName) {
    const std::filesystem::path name{std::string(fileName)};
    for (const auto& candidate :
         {resourceFolder / "MockData" / name, resourceFolder / "Resources" / "MockData" / name,
          resourceFolder / name}) {
        std::error_code ignored;
        // The error_code overload doesn't throw, so a place that can't be examined counts as not
        // having the file and the search goes on. An empty name is refused, since it would only
        // name the folders themselves.
        if (!fileName.empty() && std::filesystem::is_regular_file(candidate, ignored)) {
            return candidate;
        }
    }
    return unexpected(error(Kind::resourceNotFound, std::string(fileName)));
}

Expected<std::vector<BuiltInMockProvider>, BuiltInMockProviderLoaderError>
loadBuiltInProviders(const std::filesystem::path& resourceFolder) {
    return loadBuiltInProviders([&resourceFolder](std::string_view name) {
        return readResourceFile(resourceFolder, name);
    });
}

// All or nothing: one bad entry fails the load, and no partial list is returned. On success the
// providers stand in manifest order.
Expected<std::vector<BuiltInMockProvider>, BuiltInMockProviderLoaderError>
loadBuiltInProviders(const ResourceReader& readResource) {
    auto manifest = readJSON(readResource, manifestName);
    if (!manifest) {
        return unexpected(manifest.error());
    }
    auto entries = decodeManifest(*manifest);
    if (!entries) {
        return unexpected(entries.error());
    }
    std::vector<BuiltInMockProvider> providers;
    providers.reserve(entries->size());
    std::set<std::string, std::less<>> seen;
    // Both start empty and are filled by makeAppender when an entry first needs them. They live
    // here, outside the loop, so that later entries reuse them; the providers keep them alive
    // after the load through their own shared_ptr.
    std::shared_ptr<const NameLocalParts> templateNames;
    std::shared_ptr<const LocaleProfiles> profiles;
    for (const auto& entry : *entries) {
        // The id is checked before makeAppender, so an unknown or repeated one fails without
        // reading the entry's files.
        const auto uuid = stableProviderID(entry.id);
        if (!uuid) {
            return unexpected(error(Kind::missingStableID, entry.id));
        }
        if (!seen.insert(entry.id).second) {
            return unexpected(error(Kind::duplicateID, entry.id));
        }
        auto appender = makeAppender(readResource, entry, templateNames, profiles);
        if (!appender) {
            return unexpected(appender.error());
        }
        // The AppendingGenerator itself becomes the target of the std::function. Wrapped in a
        // lambda it would still work, but std::function::target could no longer reach the appender
        // and its alphabet.
        providers.push_back(BuiltInMockProvider{*uuid, entry.displayName, entry.category,
                                                entry.searchTokens, true,
                                                MockGenerator(std::move(*appender))});
    }
    return providers;
}

std::vector<AnyMockProvider> fallbackProviders() {
    std::vector<AnyMockProvider> providers;
    providers.reserve(fallbackTable.size());
    for (const auto& entry : fallbackTable) {
        MockGenerator generator;
        if (!entry.fixedValue.empty()) {
            // Returns the same text for each context, whatever its seed or locale.
            generator = [value = std::string(entry.fixedValue)](const GenerationContext&) {
                return value;
            };
        } else {
            generator = [random = *LocalizedMockCatalog::generatedGenerator(entry.id)](
                            const GenerationContext& context) {
                // The context is const, so a copy is changed. Without its seed the draw doesn't
                // repeat: two calls with the same seeded context may give different values.
                GenerationContext unseeded = context;
                unseeded.seed.reset();
                return random(unseeded);
            };
        }
        providers.push_back(AnyMockProvider{*stableProviderID(entry.id),
                                            std::string(entry.displayName), entry.category,
                                            tokens(entry), true, std::move(generator)});
    }
    return providers;
}

// Has no error result: a failed load is logged and answered with the compiled-in list. One bad
// manifest entry thus replaces the whole catalogue with the 22 fallback providers, and the log
// tells why.
std::vector<AnyMockProvider> loadBuiltInCatalog(const std::filesystem::path& resourceFolder) {
    auto loaded = loadBuiltInProviders(resourceFolder);
    if (!loaded) {
        log(LogLevel::error, "catalog",
            "Pelto built-in provider JSON load failed: " + loaded.error().description());
        return fallbackProviders();
    }
    std::vector<AnyMockProvider> providers;
    providers.reserve(loaded->size());
    // The built-in record's own generator, without a forwarding call in front of it (which
    // would also hide its appender from RecordGenerator).
    for (auto& provider : *loaded) {
        providers.push_back(AnyMockProvider{std::move(provider.id), std::move(provider.displayName),
                                            provider.category, std::move(provider.searchTokens),
                                            provider.isLocked, std::move(provider.generator)});
    }
    return providers;
}

std::filesystem::path resourceDirectory() {
    // A non-empty override is returned as it is, without looking for the manifest in it. If the
    // manifest is missing there, the load fails and the fallback list is used; the other folders
    // are not tried.
    if (const char* overridden = std::getenv("PELTO_RESOURCE_DIR"); overridden && *overridden) {
        return overridden;
    }
    std::vector<std::filesystem::path> candidates;
    std::error_code ignored;
    // Gives the path of the running binary, independent of the working directory. On failure the
    // path is empty, and the candidates relative to the binary are left out.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ignored);
    if (!executable.empty()) {
        // bin/pelto and libexec/pelto/pelto-desktop of an installed tree share share/pelto.
        const auto folder = executable.parent_path();
        // For /usr/bin/pelto this gives /usr/share/pelto. For /usr/libexec/pelto/pelto-desktop it
        // is the next line that does, by going up one folder more. The third candidate is a
        // resources folder beside the binary.
        candidates.push_back(folder.parent_path() / "share" / "pelto");
        candidates.push_back(folder.parent_path().parent_path() / "share" / "pelto");
        candidates.push_back(folder / "resources");
    }
#ifdef PELTO_SOURCE_RESOURCE_DIR
    // Comes last, so a folder found relative to the binary wins over the one fixed at build time.
    candidates.emplace_back(PELTO_SOURCE_RESOURCE_DIR);
#endif
    for (const auto& candidate : candidates) {
        // A folder counts only if the manifest is found in it, in one of the places
        // resolveResource looks; its mere existence is not enough.
        if (resolveResource(candidate, manifestName)) {
            return candidate;
        }
    }
    // No candidate has the manifest. A path is returned all the same, and the load that follows
    // reports the manifest as not found and falls back.
    return candidates.empty() ? std::filesystem::path("resources") : candidates.front();
}

const std::vector<AnyMockProvider>& builtInProviders() {
    // Loaded on the first call and kept until the program ends; callers arriving during that call
    // wait for it. Later changes to the environment variable or the files have no effect on the
    // list, and the returned reference stays valid.
    static const std::vector<AnyMockProvider> providers = loadBuiltInCatalog(resourceDirectory());
    return providers;
}

} // namespace pelto
