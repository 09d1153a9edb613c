#pragma once

#include "ParsedSchema.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// One table or type of a source that declares several: a CREATE TABLE statement of an SQL
// dump or migration, or an interface, object type or class of a TypeScript file.
struct SourceDeclaration {
    // The table's name with its schema in front when it has one ("public.film"), or the type's
    // name.
    std::string name;
    // sqlCreateTable or typeScriptShape.
    ParsedInputKind kind = ParsedInputKind::plainText;
    // The declaration alone, as text ClipboardParser::parse reads: a statement from CREATE
    // TABLE to the parenthesis that closes its column list (comments and table options such
    // as ENGINE=InnoDB left out), or a TypeScript declaration from its first line to its
    // closing brace.
    std::string text;
    // A table as read with the rest of its source: the dialect of the whole text, the enum
    // types created before it, and the keys and identities ALTER TABLE statements add to it.
    // What an SQL source's table is; TypeScript declarations have none.
    std::optional<ParsedSchema> schema;
};

// The declarations of a source that ClipboardParser::parse reads a field from, in their
// order: the CREATE TABLE statements when there are any, else the TypeScript declarations.
// Statements are split at ";" outside quotes, dollar quotes, comments and parentheses; the
// data of a COPY … FROM stdin block is passed over. Never fails: an empty list when nothing
// is declared.
std::vector<SourceDeclaration> sourceDeclarations(std::string_view text);

// What an SQL source holds that is not generated: tables it only alters, extensions it
// creates (whose tables are the extension's), one sentence each.
std::vector<std::string> sqlSourceNotes(std::string_view text);

} // namespace pelto
