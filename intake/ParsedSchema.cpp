/*
 * Turns the schema enums into fixed texts and back, and supplies the comparison and construction
 * of parsed fields. The switches have no default case, so a compiler that checks enum coverage can
 * point out a missing enumerator, and the return after each switch still gives a value outside the
 * enumerators a text. Nothing here keeps state between calls.
 */
#include "ParsedSchema.h"

#include "engine/GenerationContext.h"
#include "engine/Random.h"

namespace pelto {

// Stored forms hold these exact spellings, so changing one breaks what was saved earlier.
std::string_view rawValue(FieldValueKind kind) {
    switch (kind) {
    case FieldValueKind::string:
        return "string";
    case FieldValueKind::integer:
        return "integer";
    case FieldValueKind::decimal:
        return "decimal";
    case FieldValueKind::boolean:
        return "boolean";
    case FieldValueKind::date:
        return "date";
    case FieldValueKind::dateTime:
        return "dateTime";
    case FieldValueKind::unknown:
        break;
    }
    return "unknown";
}

std::string_view rawValue(DeclaredKind kind) {
    switch (kind) {
    case DeclaredKind::none:
        return "none";
    case DeclaredKind::text:
        return "text";
    case DeclaredKind::integer:
        return "integer";
    case DeclaredKind::decimal:
        return "decimal";
    case DeclaredKind::real:
        return "real";
    case DeclaredKind::boolean:
        return "boolean";
    case DeclaredKind::date:
        return "date";
    case DeclaredKind::time:
        return "time";
    case DeclaredKind::dateTime:
        return "dateTime";
    case DeclaredKind::uuid:
        return "uuid";
    case DeclaredKind::json:
        return "json";
    case DeclaredKind::binary:
        return "binary";
    case DeclaredKind::ipAddress:
        return "ipAddress";
    case DeclaredKind::macAddress:
        return "macAddress";
    case DeclaredKind::interval:
        return "interval";
    case DeclaredKind::object:
        return "object";
    case DeclaredKind::array:
        return "array";
    }
    return "none";
}

std::string_view rawValue(SQLDialect dialect) {
    switch (dialect) {
    case SQLDialect::ansi:
        break;
    case SQLDialect::postgresql:
        return "postgresql";
    case SQLDialect::mysql:
        return "mysql";
    case SQLDialect::sqlite:
        return "sqlite";
    }
    return "ansi";
}

// Inverts rawValue by comparing its result for each listed dialect, so the spellings live in one
// place. A new dialect must join this list or its text will not read back. The match is exact:
// "mysql" is found at the third comparison, while "MySQL" and empty text give nullopt.
std::optional<SQLDialect> sqlDialectFromRawValue(std::string_view raw) {
    for (SQLDialect dialect :
         {SQLDialect::ansi, SQLDialect::postgresql, SQLDialect::mysql, SQLDialect::sqlite}) {
        if (rawValue(dialect) == raw) {
            return dialect;
        }
    }
    return std::nullopt;
}

// Each type holds vectors of the other, so comparing descends through nested items and fields. Ids
// count too: two readings of the same text compare unequal.
bool operator==(const FieldDeclaration&, const FieldDeclaration&) = default;
bool operator==(const ParsedField&, const ParsedField&) = default;

bool FieldDeclaration::isEmpty() const {
    // Comparing with a default value covers members added later; isNullable == false already
    // counts as stated.
    return *this == FieldDeclaration{};
}

std::string_view statusLabel(ParsedInputKind kind) {
    switch (kind) {
    case ParsedInputKind::jsonSample:
        return "JSON template";
    case ParsedInputKind::jsonSchemaLike:
        return "JSON schema";
    case ParsedInputKind::sqlCreateTable:
        return "SQL schema";
    case ParsedInputKind::typeScriptShape:
        return "TypeScript";
    case ParsedInputKind::plainText:
        break;
    }
    return "plain text";
}

ParsedField ParsedField::create(std::string name, FieldValueKind valueKind,
                                std::optional<std::string> sourceType, double confidence) {
    // An unseeded context draws a fresh version-4 identifier from the secure source.
    return ParsedField{randomUUID(GenerationContext{}, {}),
                       std::move(name),
                       valueKind,
                       std::move(sourceType),
                       confidence,
                       {}};
}

} // namespace pelto
