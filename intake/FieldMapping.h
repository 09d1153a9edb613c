#pragma once

#include "ParsedSchema.h"
#include "engine/AnyMockProvider.h"
#include "engine/Uuid.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelto {

// Which rule gave a mapping its provider, as the workspace shows beside the confidence.
enum class MappingRule {
    none,        // nothing proposed: the field's values are empty
    name,        // the name tables
    kind,        // the field's kind alone
    declaration, // no provider fits: values are made from what the source declares
    user         // chosen by hand
};

std::string_view rawValue(MappingRule rule);

// The assignment of one field to a provider, as the batch workspace shows and edits it.
struct FieldMapping {
    // Identity of the mapping row.
    Uuid id;
    ParsedField field;
    // An AnyMockProvider id in the registry; absent when no provider is assigned.
    std::optional<Uuid> providerID;
    // That provider's display name when mapped; absent together with providerID.
    std::optional<std::string> providerDisplayName;
    // 0 to 1; 0 when no provider was found.
    double confidence = 0;
    // Set once the user chose the provider or kind by hand; survives re-parsing.
    bool isUserOverridden = false;
    // What proposed the provider. `declaration` with no provider: the values come from the
    // field's declaration.
    MappingRule rule = MappingRule::none;

    friend bool operator==(const FieldMapping&, const FieldMapping&) = default;
};

// A guess: the display name of a built-in provider (or none) and how sure it is.
struct ProviderSuggestion {
    std::optional<std::string_view> displayName;
    double confidence = 0;

    friend bool operator==(const ProviderSuggestion&, const ProviderSuggestion&) = default;
};

// Trimmed, lower-cased, then "-" and " " replaced by "_". Camel case is not split:
// "createdAt" -> "createdat", " Email-Address " -> "email_address".
std::string normalizedFieldKey(std::string_view name);

// The fixed name table behind the 0.95 guesses: normalised key -> provider display name.
std::span<const std::pair<std::string_view, std::string_view>> exactNameTable();

// The provider a field's name and kind suggest, first of: the exact name table (0.95), the
// token rules on the key's "_"-separated words (0.9), for string or unknown fields the
// text words description/body/content -> "Paragraph" and title/label/summary -> "Short
// Sentence" (0.62), then the kind alone (integer 0.55, decimal 0.55, boolean 0.7, date and
// dateTime 0.7, otherwise none and 0).
ProviderSuggestion suggestProvider(const ParsedField& field);

// Whether a provider's values fit what the field declares (kind, length, bounds,
// enumeration, keys); a provider that states no shape makes texts of unknown length, which
// fit only a text field without a length limit or format.
bool providerFits(const AnyMockProvider& provider, const ParsedField& field);

// One mapping per field, in field order. A field the user mapped by hand before (an
// overridden mapping in `previous` with the same field id, else the same normalised name)
// keeps that mapping's provider, confidence and row id with the new field; other fields get
// a fresh row and the suggestion, resolved to the first provider in `providers` whose
// display name matches ignoring case (none found: unmapped, confidence 0). A suggested
// provider whose values do not fit the field's declaration (providerFits) is passed over for
// the kind's own provider, and when that does not fit either the field's values come from its
// declaration (rule `declaration`, no provider). When several new
// fields take the same override, only the first keeps its row id; the others get fresh ones,
// so row ids stay unique. Pure; never fails.
std::vector<FieldMapping> suggestMappings(std::span<const ParsedField> fields,
                                          std::span<const FieldMapping> previous,
                                          std::span<const AnyMockProvider> providers);

} // namespace pelto
