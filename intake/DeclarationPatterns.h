#pragma once

#include <optional>
#include <string_view>

namespace pelto {

// The three text patterns that tell pasted SQL and TypeScript apart and find a CREATE TABLE's
// parts, matched by hand on valid UTF-8. They match exactly what these Unicode regular
// expressions match (case-insensitive with full case folding, "\s" as White_Space, "\b" between
// word and non-word characters with combining marks joined to the character before), without
// a regex engine: compiling one builds Unicode sets that cost more than a 1,000-record job.

// ^\s*CREATE\s+TABLE\b, case-insensitive.
bool startsWithCreateTable(std::string_view text);

// \b(interface|type|class)\s+[A-Za-z_][A-Za-z0-9_]*\b anywhere, case-insensitive.
bool mentionsTypeDeclaration(std::string_view text);

struct CreateTableMatch {
    std::string_view tableName; // with its quotes
    std::string_view columns;   // between the parentheses
};

// The whole text as
// ^\s*CREATE\s+TABLE\s+(?:IF\s+NOT\s+EXISTS\s+)?([`"\[]?[A-Za-z_][A-Za-z0-9_.$]*[`"\]]?)\s*\((.*)\)\s*;?\s*$
// case-insensitive, "." matching line ends too.
std::optional<CreateTableMatch> matchCreateTable(std::string_view text);

} // namespace pelto
