/*
 * Reads a CREATE TABLE statement by narrowing views of one text: the pattern yields table name and
 * column list, the list is cut into definitions, and the first two words of each become a name and
 * a type. The views point into the caller's text or its repaired copy, so parse copies what it
 * keeps into the schema. A definition that is no usable column is skipped, and the error comes
 * back when none is left.
 */
#include "SQLCreateTableParser.h"

#include "DeclarationPatterns.h"
#include "engine/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace pelto {

namespace {

// Given to each column alike, also when its type is not in the table and the kind is unknown.
constexpr double columnConfidence = 0.9;

constexpr std::string_view quoteCharacters = "`\"[]";

// Strips any run of quote characters from both ends without pairing them: "[id]" becomes "id". A
// name made of quote characters alone becomes empty, which parse skips for a column.
std::string_view withoutQuotes(std::string_view name) {
    const std::size_t start = name.find_first_not_of(quoteCharacters);
    if (start == std::string_view::npos) {
        return {};
    }
    const std::size_t end = name.find_last_not_of(quoteCharacters);
    return name.substr(start, end - start + 1);
}

// The first `count` words of a definition, split at runs of White_Space.
std::vector<std::string_view> leadingWords(std::string_view text, std::size_t count) {
    std::vector<std::string_view> words;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // The narrowing holds because parse turns away text longer than maxTextLength first.
    const auto length = static_cast<int32_t>(text.size());
    // -1 means that no word is open.
    int32_t wordStart = -1;
    for (int32_t i = 0; i < length && words.size() < count;) {
        const int32_t position = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence; that counts as part of a word
        // and is not passed on to the property lookup.
        const bool space = c >= 0 && u_isUWhiteSpace(c);
        if (space && wordStart >= 0) {
            words.push_back(text.substr(static_cast<std::size_t>(wordStart),
                                        static_cast<std::size_t>(position - wordStart)));
            wordStart = -1;
        } else if (!space && wordStart < 0) {
            wordStart = position;
        }
    }
    // A word that reaches the end of the text has no space after it to close it.
    if (wordStart >= 0 && words.size() < count) {
        words.push_back(text.substr(static_cast<std::size_t>(wordStart)));
    }
    return words;
}

// The whole word must match, in either case: "primary" is a constraint, "primary_id" a column.
// Callers pass the name with its quotes already removed.
bool isTableConstraint(std::string_view columnName) {
    static constexpr std::string_view keywords[] = {"PRIMARY", "FOREIGN",    "UNIQUE",
                                                    "CHECK",   "CONSTRAINT", "KEY"};
    const std::string upper = uppercased(columnName);
    for (std::string_view keyword : keywords) {
        if (upper == keyword) {
            return true;
        }
    }
    return false;
}

} // namespace

Expected<ParsedSchema, SQLCreateTableParserError>
SQLCreateTableParser::parse(std::string_view text) const {
    // Checked before the repair, since the limit leaves room for a repaired text three times as
    // long.
    if (text.size() > maxTextLength) {
        return unexpected(SQLCreateTableParserError::invalidCreateTable);
    }
    // Declared outside the branch because text, and the views cut from it below, may point into it
    // until the return.
    std::string repaired;
    if (!isValidUTF8(text)) {
        repaired = validUTF8(text);
        text = repaired;
    }
    const auto match = matchCreateTable(trimmed(text));
    if (!match) {
        return unexpected(SQLCreateTableParserError::invalidCreateTable);
    }
    ParsedSchema schema;
    schema.inputKind = ParsedInputKind::sqlCreateTable;
    schema.tableName = std::string(withoutQuotes(match->tableName));
    for (std::string_view definition : splitColumnDefinitions(match->columns)) {
        const auto words = leadingWords(definition, 2);
        // A single word is a name without a type, so it makes no field.
        if (words.size() < 2) {
            continue;
        }
        const std::string_view name = withoutQuotes(words[0]);
        if (name.empty() || isTableConstraint(name)) {
            continue;
        }
        // For "price DECIMAL(10, 2) NOT NULL" the words are "price" and "DECIMAL(10,": the source
        // type is that second word as written, and valueKind still finds decimal because it cuts
        // at the parenthesis.
        schema.fields.push_back(ParsedField::create(std::string(name), valueKind(words[1]),
                                                    std::string(words[1]), columnConfidence));
    }
    if (schema.fields.empty()) {
        return unexpected(SQLCreateTableParserError::invalidCreateTable);
    }
    return schema;
}

std::vector<std::string_view>
SQLCreateTableParser::splitColumnDefinitions(std::string_view columns) {
    std::vector<std::string_view> definitions;
    // Dropping empty pieces here lets a trailing or doubled comma pass without an empty
    // definition.
    auto close = [&](std::size_t start, std::size_t end) {
        const std::string_view definition = trimmed(columns.substr(start, end - start));
        if (!definition.empty()) {
            definitions.push_back(definition);
        }
    };
    std::size_t depth = 0;
    std::size_t start = 0;
    // In "id INT, price DECIMAL(10,2)" the first comma is met at depth 0 and splits; the second is
    // met at depth 1 and stays in its definition.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const char c = columns[i];
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // Depth is unsigned: without the floor a stray ")" would wrap it to a huge number and
            // no later comma would split.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (c == ',' && depth == 0) {
            close(start, i);
            start = i + 1;
        }
    }
    // The last definition has no comma after it to close it.
    close(start, columns.size());
    return definitions;
}

FieldValueKind SQLCreateTableParser::valueKind(std::string_view typeToken) {
    std::string_view base = trimmed(typeToken);
    // The first non-empty piece between "(" characters.
    while (!base.empty() && base.front() == '(') {
        base.remove_prefix(1);
    }
    // Without a "(" find gives npos and substr keeps the whole token. "VARCHAR(255)" is cut to
    // "VARCHAR".
    base = base.substr(0, base.find('('));
    // The standard names first, then the names other databases give the same kinds.
    static constexpr std::pair<std::string_view, FieldValueKind> table[] = {
        {"VARCHAR", FieldValueKind::string},
        {"CHAR", FieldValueKind::string},
        {"TEXT", FieldValueKind::string},
        {"INT", FieldValueKind::integer},
        {"INTEGER", FieldValueKind::integer},
        {"BIGINT", FieldValueKind::integer},
        {"SMALLINT", FieldValueKind::integer},
        {"DECIMAL", FieldValueKind::decimal},
        {"NUMERIC", FieldValueKind::decimal},
        {"FLOAT", FieldValueKind::decimal},
        {"DOUBLE", FieldValueKind::decimal},
        {"REAL", FieldValueKind::decimal},
        {"BOOL", FieldValueKind::boolean},
        {"BOOLEAN", FieldValueKind::boolean},
        {"DATE", FieldValueKind::date},
        {"TIMESTAMP", FieldValueKind::dateTime},
        {"DATETIME", FieldValueKind::dateTime},
        {"UUID", FieldValueKind::string},
        // "character varying" reads as CHARACTER: only the first word is the type token.
        {"NVARCHAR", FieldValueKind::string},
        {"NCHAR", FieldValueKind::string},
        {"CHARACTER", FieldValueKind::string},
        {"VARCHAR2", FieldValueKind::string},
        {"NVARCHAR2", FieldValueKind::string},
        {"CLOB", FieldValueKind::string},
        {"STRING", FieldValueKind::string},
        {"TINYINT", FieldValueKind::integer},
        {"MEDIUMINT", FieldValueKind::integer},
        {"INT2", FieldValueKind::integer},
        {"INT4", FieldValueKind::integer},
        {"INT8", FieldValueKind::integer},
        {"SERIAL", FieldValueKind::integer},
        {"BIGSERIAL", FieldValueKind::integer},
        {"SMALLSERIAL", FieldValueKind::integer},
        {"FLOAT4", FieldValueKind::decimal},
        {"FLOAT8", FieldValueKind::decimal},
        {"MONEY", FieldValueKind::decimal},
        {"NUMBER", FieldValueKind::decimal},
        {"TIMESTAMPTZ", FieldValueKind::dateTime},
        {"DATETIME2", FieldValueKind::dateTime},
        {"DATETIMEOFFSET", FieldValueKind::dateTime},
        {"SMALLDATETIME", FieldValueKind::dateTime},
    };
    // Only the token is upper-cased, so table entries must be written in upper case. The match is
    // on the whole name: "INTERVAL" does not match "INT" and ends as unknown.
    const std::string upper = uppercased(base);
    for (const auto& [name, kind] : table) {
        if (upper == name) {
            return kind;
        }
    }
    return FieldValueKind::unknown;
}

} // namespace pelto
