#pragma once

#include "ParsedSchema.h"
#include "engine/ValueShape.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace pelto {

// The kind a field's values must be: its declared kind, with a JSON Schema format read as the
// kind it names ("date-time" -> dateTime), else the kind the reader inferred.
DeclaredKind effectiveDeclaredKind(const ParsedField& field);

// Whether the field is a key: primary key, unique or numbered by the database.
bool isKeyField(const FieldDeclaration& declaration);

struct IntegerRange {
    std::int64_t lower;
    std::int64_t upper;
};

// The integers the declared type holds (8 signed bytes when it does not say).
IntegerRange integerTypeRange(const FieldDeclaration& declaration);

// The kind of value a field's declaration asks for, as providers state theirs: what mapping
// compares a provider's shape with. Absent when neither declaration nor kind say.
std::optional<ValueKind> declaredValueKind(const ParsedField& field);

// Whether every value of a provider with `shape` fits what `field` declares: its kind, its
// length, its numeric range and bounds, and its enumeration (a declared enumeration or a
// computed column is fitted by no provider). Key fields are fitted by UUIDs and texts (which a
// batch makes distinct); other keys get sequences made from the declaration.
// A field with a JSON Schema format is fitted only by a provider whose values are of that
// format (`format`: "email" for Email).
// Values longer than a text limit fit when they can be shortened to it (`shortestLimit` <= the
// limit; 0: they cannot be).
bool shapeFits(const ValueShape& shape, const ParsedField& field,
               std::optional<std::string_view> format = std::nullopt,
               std::int64_t shortestLimit = 0);

} // namespace pelto
