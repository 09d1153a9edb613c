#pragma once

#include "ParsedSchema.h"
#include "engine/Expected.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Why a text could not be read as one CREATE TABLE statement. Internal to schema intake:
// the clipboard parser turns it into the empty plain-text schema, so there is no message.
enum class SQLCreateTableParserError {
    // The statement does not match, or it yields no column.
    invalidCreateTable,
};

// Reads one SQL CREATE TABLE statement, shallowly: one regular expression finds the table
// name and the column list, the list is split at top-level commas, and only the first two
// words of each column definition are read (name and type). Table constraints are skipped.
// Stateless; each call makes fresh field ids.
class SQLCreateTableParser {
public:
    // Kind sqlCreateTable, the table name, and at least one field, in column order.
    Expected<ParsedSchema, SQLCreateTableParserError> parse(std::string_view text) const;

    // The column list split at commas outside parentheses, each definition trimmed, empty
    // ones dropped. Quotes are not tracked.
    static std::vector<std::string_view> splitColumnDefinitions(std::string_view columns);

    // The kind of a column's type token: the upper-cased text before its first "(" looked up
    // in a fixed table ("VARCHAR" -> string, "TIMESTAMP" -> dateTime, ...) that also knows
    // other databases' names for those types (NVARCHAR, SERIAL, TIMESTAMPTZ, NUMBER, ...),
    // else unknown.
    static FieldValueKind valueKind(std::string_view typeToken);
};

} // namespace pelto
