#pragma once

#include "intake/ParsedSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelto {

// How SQL output is written for one table: the database's dialect, the table's schema and how
// the source wrote its names, and how many records one INSERT statement carries.
struct SQLWriteOptions {
    SQLDialect dialect = SQLDialect::ansi;
    std::optional<std::string> schemaName;
    // Names the source wrote without quotes are written so again (see
    // FieldDeclaration::isUnquotedName); every other name is quoted.
    bool isUnquotedTableName = false;
    bool isUnquotedSchemaName = false;
    // Records per INSERT … VALUES (…), (…); statement (at least 1).
    std::int64_t rowsPerInsert = 500;

    friend bool operator==(const SQLWriteOptions&, const SQLWriteOptions&) = default;
};

inline constexpr std::int64_t defaultRowsPerInsert = 500;

// The options a table's source gives: its schema, how its names were written, the dialect
// it reads as (ansi for a source that is no SQL).
SQLWriteOptions sqlWriteOptions(const ParsedSchema& schema);

// An identifier as `dialect` reads it: bare when the source wrote it bare and it is a plain
// name ([A-Za-z_][A-Za-z0-9_$]*), else in the dialect's quotes (backquotes for MySQL, double
// quotes elsewhere) with inner quotes doubled.
void appendSQLIdentifier(std::string& out, std::string_view name, bool unquoted,
                         SQLDialect dialect);

// A text literal of `dialect`: apostrophes doubled, and for MySQL backslashes too (it reads
// a backslash as an escape). NUL and ill-formed UTF-8 are written as U+FFFD.
void appendSQLText(std::string& out, std::string_view text, SQLDialect dialect);

// A JSON array text ("[1,\"a\",[2]]") as a PostgreSQL array literal's text ({1,"a",{2}}), or
// nothing when the text is not a JSON array.
std::optional<std::string> postgresqlArrayText(std::string_view json);

} // namespace pelto
