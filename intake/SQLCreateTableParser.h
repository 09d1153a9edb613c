#pragma once

#include "ParsedSchema.h"
#include "engine/Expected.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelto {

// Why a text could not be read as one CREATE TABLE statement. Internal to schema intake:
// the clipboard parser turns it into the empty plain-text schema, so there is no message.
enum class SQLCreateTableParserError {
    // The statement does not match, or it yields no column.
    invalidCreateTable,
};

// What other statements of the same text say about a table's columns.
struct SQLContext {
    // CREATE TYPE name AS ENUM (…): the type's name as written (schema-qualified or not) and
    // its values.
    std::vector<std::pair<std::string, std::vector<std::string>>> enumTypes;
    // CREATE DOMAIN name AS type …: the name as written and what a column of it declares
    // (the base type, NOT NULL, CHECK bounds and lists on VALUE).
    std::vector<std::pair<std::string, ParsedField>> domains;
    // The dialect of the whole text; absent: inferred from the statement alone.
    std::optional<SQLDialect> dialect;
};

// Reads one SQL CREATE TABLE statement: one pattern finds the table name and the column list,
// the list is split at top-level commas (quotes and comments kept together), and each
// definition is read whole: its name, its full type (multi-word names, arguments, arrays) and
// its constraints (NOT NULL, keys, DEFAULT, identity and generated columns, CHECK bounds and
// lists, REFERENCES) into the field's declaration. Table constraints and MySQL index lines
// give no field; their keys go on the schema and on the columns they name.
// Stateless; each call makes fresh field ids.
class SQLCreateTableParser {
public:
    // Kind sqlCreateTable, the table name, and at least one field, in column order.
    Expected<ParsedSchema, SQLCreateTableParserError> parse(std::string_view text) const;
    Expected<ParsedSchema, SQLCreateTableParserError> parse(std::string_view text,
                                                            const SQLContext& context) const;

    // The column list split at commas outside parentheses, quotes and comments, each
    // definition trimmed, empty ones dropped.
    static std::vector<std::string_view> splitColumnDefinitions(std::string_view columns);

    // The value kind of a column's type as written ("VARCHAR(255)", "double precision",
    // "int[]"): that of its declared kind (integers, exact and floating numbers, booleans,
    // dates, date-times; text, time, UUID, address, interval and binary types are strings),
    // unknown for JSON, arrays and types no database here names.
    static FieldValueKind valueKind(std::string_view typeText);

    // CREATE TYPE name AS ENUM ('a', …): the name as written and the values; nothing for any
    // other statement.
    static std::optional<std::pair<std::string, std::vector<std::string>>>
    readEnumType(std::string_view statement);

    // CREATE DOMAIN name [AS] type [constraints]: the name as written and a field of that
    // domain; nothing for any other statement.
    static std::optional<std::pair<std::string, ParsedField>>
    readDomain(std::string_view statement);

    // ALTER TABLE name ADD [CONSTRAINT c] PRIMARY KEY / UNIQUE / FOREIGN KEY …, ALTER COLUMN …
    // ADD GENERATED … AS IDENTITY or SET DEFAULT nextval(…), MODIFY column definition:
    // applied to the table it names among `tables` (by schema and name). Returns whether the
    // statement was an ALTER TABLE of one of them.
    static bool applyAlterTable(std::string_view statement, std::vector<ParsedSchema>& tables);
    // The table an ALTER TABLE statement names ("public.film", "film"), if it is one.
    static std::optional<std::string> alteredTable(std::string_view statement);

    // The dialect a text is written in, from the marks only one database's SQL has:
    // backquotes, ENGINE=, AUTO_INCREMENT, UNSIGNED (mysql); AUTOINCREMENT, WITHOUT ROWID
    // (sqlite); SERIAL, "::", CREATE TYPE, schema-qualified CREATE TABLE names, character
    // varying, bytea, jsonb, timestamptz (postgresql); else ansi.
    static SQLDialect inferDialect(std::string_view text);
};

} // namespace pelto
