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

struct ParsedField;

// The SQL a source is written in, and the SQL an output is written for: how identifiers are
// quoted, how literals are spelled and which statements a server takes.
enum class SQLDialect { ansi, postgresql, mysql, sqlite };

std::string_view rawValue(SQLDialect dialect);
std::optional<SQLDialect> sqlDialectFromRawValue(std::string_view raw);

// What a source's own type says a value is, finer than FieldValueKind: the generator of a
// field without a fitting provider makes values of this kind.
enum class DeclaredKind {
    none, // the source names no type (or one no reader knows)
    text,
    integer,
    decimal, // exact: NUMERIC(p,s), DECIMAL
    real,    // floating point: REAL, DOUBLE PRECISION, JSON "number"
    boolean,
    date,
    time,
    dateTime,
    uuid,
    json,   // a JSON document column (json, jsonb) or a JSON Schema field of any type
    binary, // bytea, BLOB, VARBINARY
    ipAddress,
    macAddress,
    interval,
    object, // nested fields in `FieldDeclaration::fields`
    array   // elements described by `FieldDeclaration::items`
};

std::string_view rawValue(DeclaredKind kind);

// The parent key a column refers to: `REFERENCES schema.table (columns)`.
struct FieldReference {
    std::optional<std::string> schema;
    std::string table;
    // Empty: the parent's primary key.
    std::vector<std::string> columns;

    friend bool operator==(const FieldReference&, const FieldReference&) = default;
};

// Everything a source states about a field beyond its name and kind. Readers fill what their
// source says and nothing more; an absent or empty member means the source is silent.
struct FieldDeclaration {
    DeclaredKind kind = DeclaredKind::none;
    // The type's base name, lower-cased and without its arguments ("character varying",
    // "numeric", "int", "string"), when the source names one.
    std::optional<std::string> typeName;

    // Text: at most / at least this many characters; fixed-length types (CHAR(n)) set both.
    std::optional<std::int64_t> maxLength;
    std::optional<std::int64_t> minLength;
    // Arrays: at most / at least this many elements (JSON Schema "maxItems", "minItems").
    std::optional<std::int64_t> maxItems;
    std::optional<std::int64_t> minItems;
    // Arrays: no two elements equal (JSON Schema "uniqueItems").
    bool uniqueItems = false;
    // Exact numbers: total and fractional digits.
    std::optional<int> precision;
    std::optional<int> scale;
    // Integers: the storage size in bytes (1 TINYINT, 2 SMALLINT, 3 MEDIUMINT, 4 INT, 8 BIGINT)
    // and whether negative values are refused (UNSIGNED).
    std::optional<int> integerBytes;
    bool isUnsigned = false;
    // Numeric bounds from CHECK constraints or JSON Schema.
    std::optional<double> minimum;
    std::optional<double> maximum;
    bool exclusiveMinimum = false;
    bool exclusiveMaximum = false;
    // Numbers: a value is a whole multiple of this (JSON Schema "multipleOf", > 0).
    std::optional<double> multipleOf;
    // Times and date-times stored with an offset (timestamptz, "format": "date-time").
    bool hasTimeZone = false;

    // false: NOT NULL or JSON Schema "required"; true: nullable stated (NULL, "null" in a type
    // array, a TypeScript union with null); absent: the source is silent.
    std::optional<bool> isNullable;
    // Optional member (TypeScript `name?:`, a JSON Schema property not in "required"): the
    // key may be left out of a record.
    bool isOptional = false;
    bool isPrimaryKey = false;
    bool isUnique = false;
    // The default as written (`DEFAULT now()`, "default": 3).
    std::optional<std::string> defaultValue;
    // The database numbers the column itself: SERIAL, AUTO_INCREMENT, AUTOINCREMENT,
    // GENERATED … AS IDENTITY. `identityAlways` for GENERATED ALWAYS AS IDENTITY.
    bool isIdentity = false;
    bool identityAlways = false;
    // Computed by the database (GENERATED ALWAYS AS (…), computed columns): never written.
    bool isGenerated = false;

    // The only values allowed (SQL ENUM, CHECK … IN, CREATE TYPE … AS ENUM, JSON Schema "enum"
    // or "const", TypeScript literal unions), as their texts.
    std::vector<std::string> enumValues;
    // JSON Schema "format" ("email", "date-time", "uuid", "ipv4", …).
    std::optional<std::string> format;
    // A JSON Schema "pattern", as written (kept for the record; values do not follow it).
    std::optional<std::string> pattern;

    // Arrays: the element, as one field named after the array (empty for a plain field).
    std::vector<ParsedField> items;
    // Objects: the members, in source order.
    std::vector<ParsedField> fields;
    // Named type the field refers to (a TypeScript interface, a `$ref` target, a SQL enum type).
    std::optional<std::string> typeReference;

    std::optional<FieldReference> references;

    // SQL: the name was written without quotes, so a statement for the same database writes it
    // so too (PostgreSQL folds such a name to lower case, a quoted one keeps its case).
    bool isUnquotedName = false;

    // Whether a value must be present: NOT NULL, a primary key or "required".
    bool isRequired() const { return isPrimaryKey || isNullable == false; }
    // Whether the source declares anything at all.
    bool isEmpty() const;

    friend bool operator==(const FieldDeclaration&, const FieldDeclaration&);
};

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
    // What the source states about the field beyond its kind.
    FieldDeclaration declaration;

    // A field with a fresh random id.
    static ParsedField create(std::string name, FieldValueKind valueKind,
                              std::optional<std::string> sourceType, double confidence);

    // Defined (defaulted) with FieldDeclaration's: clang 14 crashes instantiating the
    // comparison of the nested field lists when it is defaulted here.
    friend bool operator==(const ParsedField&, const ParsedField&);
};

// A key over one or more columns of a table.
struct TableKey {
    std::vector<std::string> columns;

    friend bool operator==(const TableKey&, const TableKey&) = default;
};

// FOREIGN KEY (columns) REFERENCES parent (columns), at table level or added later.
struct TableForeignKey {
    std::vector<std::string> columns;
    FieldReference target;

    friend bool operator==(const TableForeignKey&, const TableForeignKey&) = default;
};

// The result of reading one source text.
struct ParsedSchema {
    ParsedInputKind inputKind = ParsedInputKind::plainText;
    // Only a CREATE TABLE statement has one.
    std::optional<std::string> tableName;
    std::vector<ParsedField> fields;
    // The schema a qualified table name names (`public` of `public.film`).
    std::optional<std::string> schemaName;
    // Table-level keys: the primary key (composite or not) and UNIQUE constraints; a column's
    // own PRIMARY KEY or UNIQUE is in its declaration and here too.
    std::optional<TableKey> primaryKey;
    std::vector<TableKey> uniqueKeys;
    std::vector<TableForeignKey> foreignKeys;
    // SQL: the table and schema names were written without quotes (see
    // FieldDeclaration::isUnquotedName), and the dialect the text reads as.
    bool isUnquotedTableName = false;
    bool isUnquotedSchemaName = false;
    std::optional<SQLDialect> sqlDialect;

    // Plain text, no table name, no fields: what unreadable text becomes.
    static ParsedSchema empty() { return {}; }

    friend bool operator==(const ParsedSchema&, const ParsedSchema&) = default;
};

} // namespace pelto
