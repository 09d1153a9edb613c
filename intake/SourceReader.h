#pragma once

#include "ParsedSchema.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace pelto {

// How deep readers describe nested fields (objects in objects, array elements, referenced
// types): a level below this one is declared by its kind alone, without members or items.
// Real sources stay far above it; it keeps hostile nesting from exhausting memory or stack.
inline constexpr int maxDeclarationDepth = 32;

// How many nested fields one reading describes in all: references expand each time they are
// used (a type used by many members is described under each), which this bounds. Past it a
// reference keeps its name (`typeReference`) without members.
inline constexpr std::size_t maxNestedFields = 100'000;

// How a reader answers a text at detection.
enum class SourceClaim {
    // Not this reader's kind of text: the next reader is asked.
    none,
    // Possibly this reader's: it reads the text, and when that gives nothing the next is asked.
    candidate,
    // This reader's alone: its reading, or the empty schema when that fails, is the answer.
    exclusive,
};

// One kind of source text (JSON, SQL CREATE TABLE, TypeScript) behind the clipboard parser's
// detection. Readers hold no state and never throw for anything in the text; each reading
// makes fresh field ids. Both calls receive the text as ClipboardParser::contentOf leaves it.
class SourceReader {
public:
    virtual ~SourceReader() = default;

    virtual SourceClaim detect(std::string_view text) const = 0;

    // The schema, or nothing when the text does not read as this reader's kind. `context` is
    // the whole source `text` was cut from (a table or type of a file), or empty: a reader
    // that resolves names (TypeScript types) looks there after the text itself.
    virtual std::optional<ParsedSchema> read(std::string_view text,
                                             std::string_view context) const = 0;
};

} // namespace pelto
