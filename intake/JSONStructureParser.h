#pragma once

#include "ParsedSchema.h"
#include "engine/Expected.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Why pasted text could not be read as JSON fields. Internal to schema intake: the
// clipboard parser turns both into the empty plain-text schema, so there is no message.
enum class JSONStructureParserError {
    // No candidate text is well-formed JSON.
    invalidJSON,
    // A candidate parsed but is neither an object nor an array holding an object.
    unsupportedTopLevel,
};

// Reads a pasted JSON sample (an object, or an array of objects, holding example values)
// or a schema document into fields. A schema document is schema-like ("type": "object" with
// a "properties" object), has a top-level "$ref" beside "definitions" or "$defs", or is an
// OpenAPI document whose components.schemas hold an object schema (the first one that no
// other schema refers to is read). Prose, a Markdown code fence or trailing commas around
// the JSON are tolerated by trying a short list of candidate texts cut from the input.
// Only top-level members become fields; what lies below them (nested objects, array
// elements, referenced schemas, bounds, enumerations, formats, required members) is in
// each field's declaration. Stateless; each call makes fresh field ids.
class JSONStructureParser {
public:
    // Fields sorted by name, ignoring case, in the user's collation (nested fields keep the
    // document's order). Never throws; any depth of nesting and any size is read without
    // recursion, and declarations stop at maxDeclarationDepth levels.
    Expected<ParsedSchema, JSONStructureParserError> parse(std::string_view text) const;

    // The candidate texts in the order they are tried (at most twelve, no two equal): the
    // trimmed input, the content of a code fence, then the first balanced value of each of
    // those, every one followed by its form without trailing commas when that differs.
    static std::vector<std::string> candidateTexts(std::string_view text);

    // The text from the first "{" or "[" to its matching partner, counting only that
    // bracket kind and skipping string contents; nothing when the text ends first.
    static std::optional<std::string_view> firstBalancedValue(std::string_view text);

    // Every comma followed by optional whitespace and a "]" or "}" replaced by that bracket.
    // Strings are not recognised: a ", ]" inside a string value is changed too.
    static std::string withoutTrailingCommas(std::string_view text);
};

// Sorts fields by name, ascending, ignoring case but not accents, in the collation of the
// ICU locale id `locale` (empty: the user's locale; the POSIX locale collates as the root
// locale). Names equal in that collation keep a fixed order by their UTF-8 bytes.
void sortFieldsByName(std::vector<ParsedField>& fields, std::string_view locale = {});

} // namespace pelto
