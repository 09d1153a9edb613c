#pragma once

#include "engine/AnyMockProvider.h"
#include "intake/ParsedSchema.h"
#include "intake/ValueFit.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// Values made from the declaration alone, for a field that no provider fits: integers within
// the type and the bounds (a sequence from 1 for keys and unique fields), decimals within
// precision and scale, booleans, dates, times, date-times (with an offset where the type has
// a time zone), UUIDs, IP and MAC addresses, small JSON objects, hex bytes, arrays as JSON
// arrays, enumeration values, and short text that fits the length. Every value is a pure
// function of the context's seed, record and field, and holds the field's limits.
//
// The texts are the canonical forms the renderers read: decimal numbers, "true"/"false",
// YYYY-MM-DD, HH:MM:SS, YYYY-MM-DDTHH:MM:SS[+HH:MM], lower-case hex for bytes, compact
// JSON for objects and arrays.
//
// Members of objects and elements of arrays whose names propose a provider that fits them
// (`resolve` says which) take that provider's values.
using ProviderResolver = std::function<const AnyMockProvider*(const ParsedField&)>;
AppendingGenerator declaredValueGenerator(const ParsedField& field,
                                          const ProviderResolver& resolve = {});

// How many records, counted from record 0 on, declaredValueGenerator gives values of their
// own (sequences over the type's range, texts with the record's number), so that no check
// is needed for uniqueness; 0 when its values are drawn.
std::int64_t declaredDistinctRecords(const ParsedField& field);

// Whether a value is one the field's declaration accepts: of its declared kind (numbers,
// booleans, dates, times, date-times, UUIDs, JSON documents), within its length, its bounds,
// its type's range and its precision and scale, and one of its enumerated values. Nulls are
// judged elsewhere.
bool valueFitsDeclaration(std::string_view value, const ParsedField& field);

// Cuts `text` after at most `maxCharacters` code points, never inside a UTF-8 sequence.
void cutToLength(std::string& text, std::size_t from, std::int64_t maxCharacters);

// The number of code points of a UTF-8 text (ill-formed bytes count one each).
std::int64_t characterCount(std::string_view text);

} // namespace pelto
