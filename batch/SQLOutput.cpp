/*
 * Writes generated records as SQL INSERT statements for the dialect of the source.
 * output::sqlLayout does the work that is the same for all records once: the INSERT head, one Form
 * per written column and the text after the last record. The function it returns then writes one
 * record at a time, through a ready-made template when every value can stand as it is, otherwise
 * cell by cell through appendValue. Values that do not fit their column's form end up as text
 * literals, and the quoting functions settle the escapes of each dialect.
 */
#include "BatchOutput.h"
#include "OutputText.h"
#include "SQLWriting.h"
#include "engine/Text.h"

#include <algorithm>

namespace pelto {

// A NUL cannot be written in an SQL text literal (SQLite's parser ends the statement at it,
// PostgreSQL refuses it in text), so it is written as U+FFFD, like an ill-formed byte.
void output::appendQuoted(std::string& out, std::string_view text, char quote) {
    out.push_back(quote);
    // The character to look for is a template argument, so each quote needs a call of its own; a
    // quote other than ' or ` is checked as the double quote.
    if (quote == '\''  ? isPlainText<1, '\''>(text)
        : quote == '`' ? isPlainText<1, '`'>(text)
                       : isPlainText<1, '"'>(text)) {
        out.append(text);
        out.push_back(quote);
        return;
    }
    appendUTF8(
        out, text, [quote](char c) { return c == quote || c == '\0'; },
        [](std::string& o, char c) {
            if (c == '\0') {
                o.append("\xEF\xBF\xBD");
                return;
            }
            o.push_back(c);
            o.push_back(c);
        });
    out.push_back(quote);
}

std::string quoteIdentifier(std::string_view text) {
    std::string out;
    output::appendQuoted(out, text, '"');
    return out;
}

std::string quoteLiteral(std::string_view text) {
    std::string out;
    output::appendQuoted(out, text, '\'');
    return out;
}

SQLWriteOptions sqlWriteOptions(const ParsedSchema& schema) {
    SQLWriteOptions options;
    options.dialect = schema.sqlDialect.value_or(SQLDialect::ansi);
    options.schemaName = schema.schemaName;
    options.isUnquotedTableName = schema.isUnquotedTableName;
    options.isUnquotedSchemaName = schema.isUnquotedSchemaName;
    return options;
}

namespace {

// Letters are compared by range, so neither the locale nor bytes beyond ASCII can make a name
// pass. Reserved words are not looked for: appendSQLIdentifier asks only about names the caller
// marks as unquoted.
bool isPlainName(std::string_view name) {
    if (name.empty() || !((name[0] >= 'A' && name[0] <= 'Z') ||
                          (name[0] >= 'a' && name[0] <= 'z') || name[0] == '_')) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    });
}

// A number as SQL reads it without quotes: -?digits[.digits][e[+-]digits] (or .digits).
bool isNumber(std::string_view text) {
    // The whole text has to be used up, since what passes goes into the statement without quotes.
    // -12, .5, 5. and 1e-3 pass; an empty text, +1, 1e and a 1 followed by a space do not.
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && text[i] == '-') {
        ++i;
    }
    std::size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++digits;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            ++i;
        }
        if (i == start) {
            return false;
        }
    }
    return i == n;
}

bool isBoolean(std::string_view text) {
    return text == "true" || text == "false";
}

// Two digits make a byte, so an odd count is refused. The empty text passes and becomes an empty
// binary literal.
bool isHex(std::string_view text) {
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// How a column's values are written.
enum class Form {
    text,     // a text literal
    bare,     // numbers and booleans as they stand, when they read as one
    binary,   // hex digits as a binary literal
    array,    // a JSON array as PostgreSQL's array literal
    dateTime, // MySQL: a space between date and time
};

Form formOf(const RecordGenerator& generator, std::size_t column, SQLDialect dialect) {
    const auto& declaration = generator.columnDeclaration(column);
    switch (declaration.kind) {
    case DeclaredKind::integer:
    case DeclaredKind::decimal:
    case DeclaredKind::real:
    case DeclaredKind::boolean:
        return Form::bare;
    case DeclaredKind::binary:
        return Form::binary;
    case DeclaredKind::array:
        return dialect == SQLDialect::postgresql ? Form::array : Form::text;
    case DeclaredKind::dateTime:
        return dialect == SQLDialect::mysql ? Form::dateTime : Form::text;
    case DeclaredKind::none:
        break;
    default:
        return Form::text;
    }
    // A source that declares no type: its values are written as text, as they always were.
    return Form::text;
}

// Each case returns when the value fits its form and breaks out to the text literal at the end
// when it does not: in a bare column 42 is written as 42, but n/a as 'n/a'.
void appendValue(std::string& out, std::string_view value, Form form, SQLDialect dialect) {
    switch (form) {
    case Form::bare:
        if (isNumber(value) || isBoolean(value)) {
            out.append(value);
            return;
        }
        break;
    case Form::binary:
        if (isHex(value)) {
            // PostgreSQL reads X'...' as a bit string, so its bytes are written in the hex form of
            // bytea: AB12 gives '\xAB12' there and X'AB12' elsewhere.
            if (dialect == SQLDialect::postgresql) {
                out.append("'\\x").append(value).push_back('\'');
            } else {
                out.append("X'").append(value).push_back('\'');
            }
            return;
        }
        break;
    case Form::array:
        if (auto array = postgresqlArrayText(value)) {
            appendSQLText(out, *array, dialect);
            return;
        }
        break;
    case Form::dateTime:
        // A date of the form YYYY-MM-DD takes positions 0 to 9, so the T before the time stands at
        // 10. A date without a time fails the size test and is written unchanged.
        if (value.size() > 10 && value[10] == 'T') {
            std::string spaced(value);
            spaced[10] = ' ';
            appendSQLText(out, spaced, dialect);
            return;
        }
        break;
    case Form::text:
        break;
    }
    appendSQLText(out, value, dialect);
}

// PostgreSQL folds a bare name to lower case (ASCII letters only).
std::string storedName(std::string_view name, bool unquoted) {
    std::string stored(name);
    if (unquoted) {
        for (char& c : stored) {
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    return stored;
}

} // namespace

void appendSQLIdentifier(std::string& out, std::string_view name, bool unquoted,
                         SQLDialect dialect) {
    // A name written bare in the source stays bare, because the database may fold its case: in
    // PostgreSQL a bare Users creates users, and "Users" would then name another table. A name
    // marked as unquoted that has other characters is quoted all the same.
    if (unquoted && isPlainName(name)) {
        out.append(name);
        return;
    }
    output::appendQuoted(out, name, dialect == SQLDialect::mysql ? '`' : '"');
}

void appendSQLText(std::string& out, std::string_view text, SQLDialect dialect) {
    if (dialect != SQLDialect::mysql) {
        output::appendQuoted(out, text, '\'');
        return;
    }
    out.push_back('\'');
    // MySQL by default takes a backslash in a text literal as an escape, so it is doubled like the
    // quote: a\b becomes 'a\\b'.
    if (output::isPlainText<1, '\'', '\\'>(text)) {
        out.append(text);
    } else {
        output::appendUTF8(
            out, text, [](char c) { return c == '\'' || c == '\\' || c == '\0'; },
            [](std::string& o, char c) {
                if (c == '\0') {
                    o.append("\xEF\xBF\xBD");
                    return;
                }
                o.push_back(c);
                o.push_back(c);
            });
    }
    out.push_back('\'');
}

namespace {

// Reads one JSON value at `i` into PostgreSQL array-element form; false when malformed.
bool arrayElement(std::string_view json, std::size_t& i, std::string& out, bool top);

void skipSpace(std::string_view json, std::size_t& i) {
    while (i < json.size() &&
           (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r')) {
        ++i;
    }
}

// The JSON string at `i` (its opening quote), unescaped; false when malformed. \u escapes
// outside ASCII are kept as written, which an element reads as text all the same.
bool jsonString(std::string_view json, std::size_t& i, std::string& text) {
    // Expects i at the opening quote and leaves it just past the closing one.
    ++i;
    while (i < json.size() && json[i] != '"') {
        if (json[i] == '\\' && i + 1 < json.size()) {
            const char e = json[i + 1];
            const char plain = e == 'n'   ? '\n'
                               : e == 't' ? '\t'
                               : e == 'r' ? '\r'
                               : e == 'b' ? '\b'
                               : e == 'f' ? '\f'
                                          : e;
            if (e == 'u') {
                text.append(json.substr(i, 2));
            } else {
                text.push_back(plain);
            }
            i += 2;
        } else {
            text.push_back(json[i++]);
        }
    }
    if (i >= json.size()) {
        return false;
    }
    ++i;
    return true;
}

// The quotes keep an empty text, a comma, a brace or the word NULL from being read as array
// syntax. Backslash escapes belong to the array literal; the SQL quoting comes on top when
// appendValue passes the array to appendSQLText. The text a"b becomes "a\"b".
void quotedElement(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

// Moves i past the value it reads and appends to out as it goes, so after a failure out holds a
// part that the caller must drop, as postgresqlArrayText does. Nested arrays call this again:
// [[1,2],[3,null]] becomes {{1,2},{3,NULL}}.
bool arrayElement(std::string_view json, std::size_t& i, std::string& out, bool top) {
    skipSpace(json, i);
    if (i >= json.size()) {
        return false;
    }
    const char c = json[i];
    if (c == '[') {
        out.push_back('{');
        ++i;
        // The empty array is settled first, as the loop below needs an element after the opening
        // bracket and after each comma; that is also why [1,] is refused.
        skipSpace(json, i);
        if (i < json.size() && json[i] == ']') {
            ++i;
            out.push_back('}');
            return true;
        }
        for (bool first = true;; first = false) {
            if (!first) {
                out.push_back(',');
            }
            if (!arrayElement(json, i, out, false)) {
                return false;
            }
            skipSpace(json, i);
            if (i < json.size() && json[i] == ',') {
                ++i;
                continue;
            }
            if (i < json.size() && json[i] == ']') {
                ++i;
                out.push_back('}');
                return true;
            }
            return false;
        }
    }
    // A column's value as a whole has to be an array; a lone number, string or object is refused
    // here and ends up as text.
    if (top) {
        return false;
    }
    if (c == '"') {
        std::string text;
        if (!jsonString(json, i, text)) {
            return false;
        }
        quotedElement(out, text);
        return true;
    }
    if (c == '{') {
        // An object element: its JSON text, as a quoted element.
        const std::size_t start = i;
        // Counts braces and brackets together until the first one is closed: for {"a":[1]} depth
        // goes 1, 2, 1, 0.
        std::size_t depth = 0;
        for (; i < json.size(); ++i) {
            // A string is skipped whole, so that a brace inside it is not counted. jsonString
            // stops after the closing quote and the loop adds one more, hence the step back.
            if (json[i] == '"') {
                std::string ignored;
                if (!jsonString(json, i, ignored)) {
                    return false;
                }
                --i;
            } else if (json[i] == '{' || json[i] == '[') {
                ++depth;
            } else if ((json[i] == '}' || json[i] == ']') && --depth == 0) {
                ++i;
                quotedElement(out, json.substr(start, i - start));
                return true;
            }
        }
        return false;
    }
    const std::size_t start = i;
    while (i < json.size() && json[i] != ',' && json[i] != ']' && json[i] != ' ') {
        ++i;
    }
    const std::string_view word = json.substr(start, i - start);
    if (word == "null") {
        out.append("NULL");
    } else if (isNumber(word) || isBoolean(word)) {
        out.append(word);
    } else {
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> postgresqlArrayText(std::string_view json) {
    std::string out;
    std::size_t i = 0;
    if (!arrayElement(json, i, out, true)) {
        return std::nullopt;
    }
    skipSpace(json, i);
    return i == json.size() ? std::optional(std::move(out)) : std::nullopt;
}

output::RecordLayout output::sqlLayout(const std::optional<std::string>& tableName,
                                       const RecordGenerator& generator, std::int64_t count,
                                       const SQLWriteOptions& options) {
    const SQLDialect dialect = options.dialect;
    // A missing or blank table name gives mock_table, which is then quoted and gets no schema.
    const bool named = tableName && !trimmed(*tableName).empty();
    std::string table;
    if (named && options.schemaName) {
        appendSQLIdentifier(table, *options.schemaName, options.isUnquotedSchemaName, dialect);
        table.push_back('.');
    }
    appendSQLIdentifier(table, named ? *tableName : "mock_table",
                        named && options.isUnquotedTableName, dialect);

    // The columns written: all but those the database computes.
    std::vector<std::size_t> columns;
    std::vector<Form> forms;
    bool overriding = false;
    std::vector<std::size_t> identities;
    for (std::size_t c = 0; c < generator.columnCount(); ++c) {
        const auto& declaration = generator.columnDeclaration(c);
        // Databases refuse explicit values for computed columns. From here on k counts written
        // columns and columns[k] is the position in the record; forms runs parallel to columns.
        if (declaration.isGenerated) {
            continue;
        }
        columns.push_back(c);
        forms.push_back(formOf(generator, c, dialect));
        if (declaration.isIdentity) {
            identities.push_back(c);
            overriding = overriding || declaration.identityAlways;
        }
    }
    std::string prefix = "INSERT INTO " + table + " (";
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (k > 0) {
            prefix.append(", ");
        }
        appendSQLIdentifier(prefix, generator.columnName(columns[k]),
                            generator.columnDeclaration(columns[k]).isUnquotedName, dialect);
    }
    prefix.append(")");
    // GENERATED ALWAYS AS IDENTITY refuses explicit values unless told so.
    if (overriding && (dialect == SQLDialect::postgresql || dialect == SQLDialect::ansi)) {
        prefix.append(" OVERRIDING SYSTEM VALUE");
    }
    prefix.append(" VALUES\n");

    // After the records: a line feed, and PostgreSQL's sequences moved past the values written
    // (MySQL and SQLite move theirs by themselves), so the next insert without an id works.
    std::string tail;
    if (count > 0) {
        tail = "\n";
        if (dialect == SQLDialect::postgresql) {
            std::string quotedTable;
            // pg_get_serial_sequence reads its first argument as an identifier, so the name goes
            // into the literal with its schema and quotes, but it takes the second as the plain
            // stored column name, which storedName gives.
            appendSQLText(quotedTable, table, dialect);
            for (const std::size_t c : identities) {
                const auto& declaration = generator.columnDeclaration(c);
                std::string column;
                appendSQLIdentifier(column, generator.columnName(c), declaration.isUnquotedName,
                                    dialect);
                std::string stored;
                appendSQLText(stored,
                              storedName(generator.columnName(c), declaration.isUnquotedName),
                              dialect);
                // With false as the last argument the next value handed out is the given one
                // itself: a highest id of 40 makes the next insert 41. COALESCE covers a column
                // without values, where MAX is NULL and the sequence starts at 1.
                tail += "SELECT setval(pg_get_serial_sequence(" + quotedTable + ", " + stored +
                        "), COALESCE(MAX(" + column + "), 0) + 1, false) FROM " + table + ";\n";
            }
        }
    }

    // Records whose cells are all written as they stand go out through one template.
    const bool cellsOnly = columns.size() != generator.columnCount() ||
                           std::any_of(forms.begin(), forms.end(), [](Form form) {
                               // The other forms rewrite or wrap the value, which a template with
                               // fixed pieces cannot do.
                               return form != Form::text && form != Form::bare;
                           });
    // There is one piece before, between and after the values, and the quotes of text columns are
    // part of the pieces. A text and a bare column give the pieces (' then ', then ) so the values
    // a and 5 come out as ('a', 5).
    std::vector<std::string> pieces(1, "(");
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const bool quoted = forms[k] == Form::text;
        pieces.back() += quoted ? "'" : "";
        pieces.emplace_back(std::string(quoted ? "'" : "") + (k + 1 < columns.size() ? ", " : ")"));
    }
    if (columns.empty()) {
        pieces.back() += ")";
    }
    // At least 1, since the record index is divided by it.
    const std::int64_t chunk = std::max<std::int64_t>(options.rowsPerInsert, 1);
    return {{},
            [prefix = std::move(prefix), fill = RecordTemplate(std::move(pieces)), chunk, count,
             cellsOnly, columns = std::move(columns), forms = std::move(forms),
             dialect](std::string& out, std::int64_t index, const RecordValues& values) {
                // The place in the statement comes from the index alone, so nothing is carried
                // from one record to the next. With 3 rows per INSERT and 5 records, 0 and 3 start
                // a statement, 1, 2 and 4 start with a comma, and 2 and 4 end with the semicolon.
                const std::int64_t position = index % chunk;
                std::string lead;
                if (position == 0) {
                    lead = (index > 0 ? "\n" : "") + prefix;
                } else {
                    lead = ",\n";
                }
                // What would need another spelling than the template gives has to be excluded
                // first: nulls, characters to escape, and bare columns whose value is neither
                // number nor boolean. One such value sends the whole record cell by cell.
                const bool plain =
                    !cellsOnly && !values.hasNull() &&
                    (dialect == SQLDialect::mysql ? PlainText<1, '\'', '\\'>::holdsForEach(values)
                                                  : PlainText<1, '\''>::holdsForEach(values)) &&
                    [&] {
                        for (std::size_t k = 0; k < forms.size(); ++k) {
                            if (forms[k] == Form::bare && !isNumber(values[columns[k]]) &&
                                !isBoolean(values[columns[k]])) {
                                return false;
                            }
                        }
                        return true;
                    }();
                if (plain) {
                    fill.append(out, lead, values);
                } else {
                    out.append(lead);
                    out.push_back('(');
                    for (std::size_t k = 0; k < columns.size(); ++k) {
                        if (k > 0) {
                            out.append(", ");
                        }
                        if (values.isNull(columns[k])) {
                            out.append("NULL");
                        } else {
                            appendValue(out, values[columns[k]], forms[k], dialect);
                        }
                    }
                    out.push_back(')');
                }
                if (position == chunk - 1 || index == count - 1) {
                    out.push_back(';');
                }
            },
            std::move(tail)};
}

} // namespace pelto
