#pragma once

#include "engine/Uuid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// The longest source text the readers accept (about 700 MB): the Unicode library indexes text
// with 32-bit signed integers, and replacing ill-formed UTF-8 can triple a text's length.
// Longer text reads as unreadable (the empty schema, or the reader's error).
inline constexpr std::size_t maxTextLength =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / 3;

// What kind of value a field holds. The order is the order of a kind picker; the raw
// values are what stored forms use.
enum class FieldValueKind { string, integer, decimal, boolean, date, dateTime, unknown };

inline constexpr std::array<FieldValueKind, 7> allFieldValueKinds = {
    FieldValueKind::string,  FieldValueKind::integer, FieldValueKind::decimal,
    FieldValueKind::boolean, FieldValueKind::date,    FieldValueKind::dateTime,
    FieldValueKind::unknown};

std::string_view rawValue(FieldValueKind kind);
std::optional<FieldValueKind> fieldValueKindFromRawValue(std::string_view raw);

// What a source text was recognised as.
enum class ParsedInputKind {
    jsonSample,
    jsonSchemaLike,
    sqlCreateTable,
    typeScriptShape,
    plainText
};

// The kind's name in the batch workspace's status line, e.g. "JSON template".
std::string_view statusLabel(ParsedInputKind kind);

// One field found in a source text.
struct ParsedField {
    // A fresh random identity per reading: reading the same text twice gives new ids.
    Uuid id;
    std::string name;
    FieldValueKind valueKind = FieldValueKind::unknown;
    // The type text the source gave, as written.
    std::optional<std::string> sourceType;
    // How sure the reader is of valueKind, 0 to 1.
    double confidence = 0;

    // A field with a fresh random id.
    static ParsedField create(std::string name, FieldValueKind valueKind,
                              std::optional<std::string> sourceType, double confidence);

    friend bool operator==(const ParsedField&, const ParsedField&) = default;
};

// The result of reading one source text.
struct ParsedSchema {
    ParsedInputKind inputKind = ParsedInputKind::plainText;
    // Only a CREATE TABLE statement has one.
    std::optional<std::string> tableName;
    std::vector<ParsedField> fields;

    // Plain text, no table name, no fields: what unreadable text becomes.
    static ParsedSchema empty() { return {}; }

    friend bool operator==(const ParsedSchema&, const ParsedSchema&) = default;
};

} // namespace pelto
