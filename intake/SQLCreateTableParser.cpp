/*
 * Turns the text of a CREATE TABLE statement into a ParsedSchema of fields and keys, and reads the
 * ENUM types, domains and ALTER TABLE statements that go with it. Text is cut into tokens that
 * remember their byte offsets, and the readers walk a token vector with an index they move past
 * what they took. A table body is split at top-level commas, and a definition is taken as a table
 * constraint or as a column: name, type, then constraints. Keys collect in the schema, and
 * markKeyColumns copies them onto single columns once the fields exist. Enum types and domains
 * reach a column through SQLContext.
 */
#include "SQLCreateTableParser.h"

#include "DeclarationPatterns.h"
#include "engine/Text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace pelto {

namespace {

// Passed with the columns readTable makes; the element of an array and the field of a domain are
// created with 0 instead.
constexpr double columnConfidence = 0.9;

// One piece of SQL text. Words and quoted names keep their text (a quoted name without its
// quotes, doubled quotes undone); a string keeps its value; a symbol is one or two characters.
struct Token {
    // The type decides how text is compared: keywords match words, operators match symbols, and a
    // name may be a word or a quoted name. A sign is a symbol of its own, so -5 is two tokens.
    enum class Type { word, quoted, string, number, symbol };
    Type type = Type::symbol;
    std::string text;
    std::size_t begin = 0; // where it stands in the text read, for copying text as written
    std::size_t end = 0;

    // Filled by tokenize just after the token is added. It stays empty for a quoted name, and
    // isWord also checks the type, so a column written "primary" in quotes is not mistaken for the
    // keyword.
    std::string upper; // words: the text upper-cased, as keywords are compared

    bool isWord(std::string_view keyword) const { return type == Type::word && upper == keyword; }
    bool isSymbol(std::string_view symbol) const { return type == Type::symbol && text == symbol; }
    bool isName() const { return type == Type::word || type == Type::quoted; }
};

// Bytes from 0x80 up count as letters, so a UTF-8 name is kept together without decoding it. The
// cast matters because char may be signed, and such bytes would then compare as negative.
bool isWordStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Control characters other than spaces stay inside a word, as they did in names read before
// ("a\0b" is one name, if a strange one).
bool isWordCharacter(char c) {
    return isWordStart(c) || (c >= '0' && c <= '9') || c == '$' ||
           (c >= '\0' && c < ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A word upper-cased: by hand for ASCII (nearly every word of SQL), else by the Unicode
// rules, under which a dotless ı is an I.
std::string upperWord(std::string_view word) {
    if (std::all_of(word.begin(), word.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string upper(word);
        for (char& c : upper) {
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return upper;
    }
    // A non-ASCII word has to go through the Unicode rules as a whole, since upper-casing can
    // change its byte length and cannot be done in place.
    return uppercased(word);
}

// The byte length of the White_Space character at `i`, or 0.
std::size_t spaceLength(std::string_view text, std::size_t i) {
    // The caller must pass an index inside the text: the byte there is read without a check. ASCII
    // is settled first, so the decoder below runs just for bytes from 0x80 up.
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        return 1;
    }
    if (static_cast<unsigned char>(c) < 0x80) {
        return 0;
    }
    // U8_NEXT works with 32-bit offsets and moves "at" past the character it decodes, so the text
    // has to be shorter than 2 GiB.
    auto at = static_cast<int32_t>(i);
    UChar32 character;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), at, static_cast<int32_t>(text.size()),
            character);
    // U8_NEXT gives a negative value for malformed bytes, which count as no space. For a no-break
    // space (two bytes in UTF-8) "at" ends at i + 2 and the result is 2.
    return character >= 0 && u_isUWhiteSpace(character) ? static_cast<std::size_t>(at) - i : 0;
}

// Splits SQL text into tokens; comments and whitespace (Unicode White_Space) are dropped.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Takes the end of the token from "i", so a branch must move "i" past its token before it
    // calls this. Called earlier, it would record an end that is too small and cut the text later
    // copied from the source.
    const auto add = [&](Token::Type type, std::string value, std::size_t begin) {
        tokens.push_back({type, std::move(value), begin, i, {}});
    };
    // The order of the tests matters: spaces and comments go first, so that "--" is not read as
    // two minus signs. Each branch moves "i" forward, which is what ends the loop.
    while (i < n) {
        const char c = text[i];
        const std::size_t begin = i;
        const std::string_view rest = text.substr(i);
        if (const std::size_t space = spaceLength(text, i); space > 0) {
            i += space;
        } else if (rest.starts_with("--")) {
            // Stops on the newline, which the next round drops as a space. Without a newline, find
            // returns npos and min turns that into the end of the text.
            i = std::min(text.find('\n', i), n);
        } else if (rest.starts_with("/*")) {
            const std::size_t close = text.find("*/", i + 2);
            i = close == std::string_view::npos ? n : close + 2;
        } else if (c == '"' || c == '`' || c == '\'' ||
                   (c == '[' && i + 1 < n && isWordStart(text[i + 1]))) {
            const char close = c == '[' ? ']' : c;
            std::string value;
            ++i;
            while (i < n) {
                if (text[i] == close) {
                    // A doubled closing quote stands for one quote inside the value: 'it''s'
                    // becomes it's. The bracket form is left out, so the first "]" ends such a
                    // name.
                    if (close != ']' && i + 1 < n && text[i + 1] == close) {
                        value.push_back(close);
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // In a single-quoted string the backslash is dropped and the byte after it is
                // taken as it stands, so \' adds a quote and does not end the string.
                if (c == '\'' && text[i] == '\\' && i + 1 < n) {
                    ++i;
                }
                value.push_back(text[i++]);
            }
            // An unclosed quote reaches this point too, with the rest of the text as its value.
            add(c == '\'' ? Token::Type::string : Token::Type::quoted, std::move(value), begin);
        } else if (isDigit(c) || (c == '.' && i + 1 < n && isDigit(text[i + 1]))) {
            while (i < n && (isDigit(text[i]) || text[i] == '.')) {
                ++i;
            }
            // The exponent is taken only when a digit or a sign follows the letter. So 1.5e-3 is
            // one number, while 10em gives the number 10 and the word em.
            if (i < n && (text[i] == 'e' || text[i] == 'E') && i + 1 < n &&
                (isDigit(text[i + 1]) || text[i + 1] == '-' || text[i + 1] == '+')) {
                i += 2;
                while (i < n && isDigit(text[i])) {
                    ++i;
                }
            }
            add(Token::Type::number, std::string(text.substr(begin, i - begin)), begin);
        } else if (isWordStart(c)) {
            // The space test is needed because the bytes of a Unicode space are from 0x80 up and
            // would pass as letters. The first byte was already found to be no space, so at least
            // one byte is taken here.
            while (i < n && isWordCharacter(text[i]) && spaceLength(text, i) == 0) {
                ++i;
            }
            // E'…' and N'…' strings: the prefix belongs to the string.
            if (i - begin == 1 && i < n && text[i] == '\'' &&
                (c == 'E' || c == 'e' || c == 'N' || c == 'n')) {
                // Nothing is added for the prefix. "i" now stands on the quote, so the next round
                // reads the string, whose token begins at the quote.
                continue;
            }
            add(Token::Type::word, std::string(text.substr(begin, i - begin)), begin);
            // The text keeps its case for names, and the upper-cased copy serves the keyword
            // tests.
            tokens.back().upper = upperWord(tokens.back().text);
        } else {
            // These pairs must come out as one token: applyCheck compares "::", "<=" and ">="
            // whole. Read singly, "<=" would look like "<" followed by a stray "=".
            static constexpr std::string_view pairs[] = {"::", "<=", ">=", "<>", "!="};
            std::size_t length = 1;
            for (std::string_view pair : pairs) {
                if (rest.starts_with(pair)) {
                    length = 2;
                }
            }
            i += length;
            add(Token::Type::symbol, std::string(rest.substr(0, length)), begin);
        }
    }
    return tokens;
}

// Index just past the group that opens at `open` (a "(" or "["), or the end.
std::size_t pastGroup(const std::vector<Token>& tokens, std::size_t open) {
    const std::string opening = tokens[open].text;
    const std::string closing = opening == "(" ? ")" : "]";
    std::size_t depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol(opening)) {
            ++depth;
        } else if (tokens[i].isSymbol(closing) && --depth == 0) {
            return i + 1;
        }
    }
    return tokens.size();
}

// The top-level items of the group opening at `open`, split at commas.
std::vector<std::vector<Token>> groupItems(const std::vector<Token>& tokens, std::size_t open) {
    // Starts with one empty item, so that items.back() is valid before the first comma.
    std::vector<std::vector<Token>> items(1);
    const std::size_t end = pastGroup(tokens, open);
    for (std::size_t i = open + 1; i + 1 < end || (i < end && end == tokens.size());) {
        // A nested group is copied whole, brackets included, so that its commas do not split the
        // item: in (a, f(b, c)) the second item is f(b, c).
        if (tokens[i].isSymbol("(") || tokens[i].isSymbol("[")) {
            const std::size_t past = pastGroup(tokens, i);
            items.back().insert(items.back().end(), tokens.begin() + static_cast<long>(i),
                                tokens.begin() + static_cast<long>(past));
            i = past;
        } else if (tokens[i].isSymbol(",")) {
            items.emplace_back();
            ++i;
        } else {
            items.back().push_back(tokens[i++]);
        }
    }
    if (items.size() == 1 && items.front().empty()) {
        items.clear();
    }
    return items;
}

// The column names of a key list "(a, b(10) DESC)": the first name of each item.
std::vector<std::string> keyColumns(const std::vector<Token>& tokens, std::size_t open) {
    std::vector<std::string> columns;
    for (const auto& item : groupItems(tokens, open)) {
        // Sort order and prefix lengths follow the name and are ignored: (a, b(10) DESC) gives a
        // and b. An item that starts with something other than a name, such as a parenthesised
        // expression, adds no column.
        if (!item.empty() && item.front().isName()) {
            columns.push_back(item.front().text);
        }
    }
    return columns;
}

// A possibly schema-qualified name at `i`: its parts (the last is the object's name) and
// whether each was written without quotes; `i` moves past it.
struct QualifiedName {
    std::optional<std::string> schema;
    std::string name;
    bool unquotedSchema = false;
    bool unquotedName = false;
};

std::optional<QualifiedName> readQualifiedName(const std::vector<Token>& tokens, std::size_t& i) {
    // On failure "i" is left where it was, so a caller can try another reading from the same
    // token.
    if (i >= tokens.size() || !tokens[i].isName()) {
        return std::nullopt;
    }
    // Holds pointers into "tokens", which stays unchanged while they are in use. A dot is taken
    // only when a name follows it, so a trailing dot is left for the caller, who can see that the
    // name was not read in full.
    std::vector<const Token*> parts{&tokens[i++]};
    while (i + 1 < tokens.size() && tokens[i].isSymbol(".") && tokens[i + 1].isName()) {
        parts.push_back(&tokens[i + 1]);
        i += 2;
    }
    QualifiedName name;
    name.name = parts.back()->text;
    name.unquotedName = parts.back()->type == Token::Type::word;
    // With more than two parts just the last two count: for shop.public.users the name is users,
    // the schema is public, and shop is dropped.
    if (parts.size() > 1) {
        const Token* schema = parts[parts.size() - 2];
        name.schema = schema->text;
        name.unquotedSchema = schema->type == Token::Type::word;
    }
    return name;
}

// Accepts a number token that is a whole integer to its last character. "10" gives 10; "1.5" stops
// at the dot and gives nothing, and so does a value too large for 64 bits.
std::optional<std::int64_t> integerOf(const Token& token) {
    std::int64_t value = 0;
    const char* end = token.text.data() + token.text.size();
    const auto [at, error] = std::from_chars(token.text.data(), end, value);
    if (token.type != Token::Type::number || error != std::errc() || at != end) {
        return std::nullopt;
    }
    return value;
}

// Words that end a column's type: the constraints and options that may follow it.
bool endsType(const Token& token) {
    static constexpr std::string_view words[] = {
        "CONSTRAINT",    "NOT",     "NULL",      "PRIMARY",    "UNIQUE",    "DEFAULT",
        "REFERENCES",    "CHECK",   "GENERATED", "AS",         "IDENTITY",  "AUTO_INCREMENT",
        "AUTOINCREMENT", "COLLATE", "COMMENT",   "ON",         "UNSIGNED",  "SIGNED",
        "ZEROFILL",      "KEY",     "STORED",    "VIRTUAL",    "INVISIBLE", "VISIBLE",
        "ARRAY",         "CHARSET", "ENCODE",    "COMPRESSION"};
    if (token.type != Token::Type::word) {
        return true;
    }
    return std::find(std::begin(words), std::end(words), token.upper) != std::end(words);
}

// The rows in typeInfo fill these members by position, so a new member belongs at the end; put
// earlier, it would shift the values of the rows.
struct TypeInfo {
    DeclaredKind kind = DeclaredKind::none;
    FieldValueKind valueKind = FieldValueKind::unknown;
    int integerBytes = 0;
    bool fixedLength = false; // CHAR(n): the length is exact
    bool serial = false;
    bool timeZone = false;
};

// Looks up a type by the name readType builds: lower case, words joined by one space, arguments
// left out. An unknown name returns kind none, which applyType takes as leave to look among the
// enum types and readTableConstraint as a sign that a word is an index name.
TypeInfo typeInfo(const std::string& name) {
    using D = DeclaredKind;
    using V = FieldValueKind;
    // Values left out of a row keep the defaults of TypeInfo, so the longer rows list 0 and false
    // just to reach a later flag.
    struct Row {
        std::string_view name;
        TypeInfo info;
    };
    static const Row table[] = {
        {"varchar", {D::text, V::string}},
        {"character varying", {D::text, V::string}},
        {"char varying", {D::text, V::string}},
        {"nvarchar", {D::text, V::string}},
        {"national character varying", {D::text, V::string}},
        {"varchar2", {D::text, V::string}},
        {"nvarchar2", {D::text, V::string}},
        {"char", {D::text, V::string, 0, true}},
        {"character", {D::text, V::string, 0, true}},
        {"nchar", {D::text, V::string, 0, true}},
        {"national character", {D::text, V::string, 0, true}},
        {"bpchar", {D::text, V::string, 0, true}},
        {"text", {D::text, V::string}},
        {"tinytext", {D::text, V::string}},
        {"mediumtext", {D::text, V::string}},
        {"longtext", {D::text, V::string}},
        {"ntext", {D::text, V::string}},
        {"clob", {D::text, V::string}},
        {"string", {D::text, V::string}},
        {"citext", {D::text, V::string}},
        {"name", {D::text, V::string}},
        {"enum", {D::text, V::string}},
        {"set", {D::text, V::string}},
        {"tinyint", {D::integer, V::integer, 1}},
        {"smallint", {D::integer, V::integer, 2}},
        {"int2", {D::integer, V::integer, 2}},
        {"mediumint", {D::integer, V::integer, 3}},
        {"int", {D::integer, V::integer, 4}},
        {"integer", {D::integer, V::integer, 4}},
        {"int4", {D::integer, V::integer, 4}},
        {"bigint", {D::integer, V::integer, 8}},
        {"int8", {D::integer, V::integer, 8}},
        {"smallserial", {D::integer, V::integer, 2, false, true}},
        {"serial2", {D::integer, V::integer, 2, false, true}},
        {"serial", {D::integer, V::integer, 4, false, true}},
        {"serial4", {D::integer, V::integer, 4, false, true}},
        {"bigserial", {D::integer, V::integer, 8, false, true}},
        {"serial8", {D::integer, V::integer, 8, false, true}},
        {"year", {D::integer, V::integer, 2}},
        {"decimal", {D::decimal, V::decimal}},
        {"dec", {D::decimal, V::decimal}},
        {"numeric", {D::decimal, V::decimal}},
        {"number", {D::decimal, V::decimal}},
        {"money", {D::decimal, V::decimal}},
        {"real", {D::real, V::decimal}},
        {"float", {D::real, V::decimal}},
        {"float4", {D::real, V::decimal}},
        {"float8", {D::real, V::decimal}},
        {"double", {D::real, V::decimal}},
        {"double precision", {D::real, V::decimal}},
        {"bool", {D::boolean, V::boolean}},
        {"boolean", {D::boolean, V::boolean}},
        {"date", {D::date, V::date}},
        {"time", {D::time, V::string}},
        {"time without time zone", {D::time, V::string}},
        {"time with time zone", {D::time, V::string, 0, false, false, true}},
        {"timetz", {D::time, V::string, 0, false, false, true}},
        {"timestamp", {D::dateTime, V::dateTime}},
        {"timestamp without time zone", {D::dateTime, V::dateTime}},
        {"timestamp with time zone", {D::dateTime, V::dateTime, 0, false, false, true}},
        {"timestamptz", {D::dateTime, V::dateTime, 0, false, false, true}},
        {"datetime", {D::dateTime, V::dateTime}},
        {"datetime2", {D::dateTime, V::dateTime}},
        {"smalldatetime", {D::dateTime, V::dateTime}},
        {"datetimeoffset", {D::dateTime, V::dateTime, 0, false, false, true}},
        {"uuid", {D::uuid, V::string}},
        {"uniqueidentifier", {D::uuid, V::string}},
        {"json", {D::json, V::unknown}},
        {"jsonb", {D::json, V::unknown}},
        {"bytea", {D::binary, V::string}},
        {"blob", {D::binary, V::string}},
        {"tinyblob", {D::binary, V::string}},
        {"mediumblob", {D::binary, V::string}},
        {"longblob", {D::binary, V::string}},
        {"binary", {D::binary, V::string}},
        {"varbinary", {D::binary, V::string}},
        {"inet", {D::ipAddress, V::string}},
        {"cidr", {D::ipAddress, V::string}},
        {"macaddr", {D::macAddress, V::string}},
        {"macaddr8", {D::macAddress, V::string}},
        {"interval", {D::interval, V::string}},
    };
    for (const auto& row : table) {
        if (row.name == name) {
            return row.info;
        }
    }
    return {};
}

// A column's type read from `i`: the lower-cased words of its name, its arguments and any
// array suffix; `i` moves past it.
struct ColumnType {
    std::string name;
    std::vector<Token> arguments;
    bool isArray = false;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// With no token left, or a first token that is no name, the type's name stays empty, and readTable
// and readDomain then give up on the definition. "i" stops on the first token that does not belong
// to the type, where the constraints are read next.
ColumnType readType(const std::vector<Token>& tokens, std::size_t& i) {
    ColumnType type;
    if (i >= tokens.size()) {
        return type;
    }
    // Taken before a schema prefix is skipped, so the type text copied by readTable still reads
    // public.mood although the name is mood.
    type.begin = tokens[i].begin;
    type.end = tokens[i].end;
    // A schema-qualified type name (public.mood): the name is its last part.
    if (i + 2 < tokens.size() && tokens[i].isName() && tokens[i + 1].isSymbol(".") &&
        tokens[i + 2].isName()) {
        i += 2;
    }
    const auto append = [&](const Token& token) {
        // Upper-cased first, so that a dotless ı reads as i, as the keywords are compared.
        type.name += (type.name.empty() ? "" : " ") +
                     lowercased(token.type == Token::Type::word ? token.upper : token.text);
        type.end = token.end;
    };
    if (tokens[i].isName()) {
        append(tokens[i++]);
    }
    while (i < tokens.size()) {
        const Token& token = tokens[i];
        // Arguments may stand in the middle of a type: timestamp(3) with time zone gets the name
        // "timestamp with time zone" and the argument 3.
        if (token.isSymbol("(") && type.arguments.empty()) {
            const std::size_t past = pastGroup(tokens, i);
            // Copies what stands between the parentheses. If "(" is the last token, past is i + 1
            // and the max raises it to i + 2, which makes the range empty instead of reversed.
            type.arguments.assign(tokens.begin() + static_cast<long>(i) + 1,
                                  tokens.begin() + static_cast<long>(std::max(past, i + 2)) - 1);
            type.end = tokens[past - 1].end;
            i = past;
        } else if (token.isSymbol("[")) {
            // The size inside the brackets is not kept, and further pairs change nothing: int[3]
            // and int[][] both come out as an array of int.
            const std::size_t past = pastGroup(tokens, i);
            type.isArray = true;
            type.end = tokens[past - 1].end;
            i = past;
        } else if (token.isWord("ARRAY") && !type.name.empty()) {
            type.isArray = true;
            type.end = token.end;
            ++i;
        } else if (token.isWord("CHARACTER") && i + 1 < tokens.size() &&
                   tokens[i + 1].isWord("SET")) {
            // CHARACTER SET is an option of the column. Without this stop, varchar(10) CHARACTER
            // SET utf8 would take "character set utf8" into the type's name and no longer be found
            // by typeInfo.
            break;
        } else if (token.isWord("WITH") || token.isWord("WITHOUT")) {
            // Only "with(out) time zone" continues a type.
            if (i + 2 < tokens.size() && tokens[i + 1].isWord("TIME") &&
                tokens[i + 2].isWord("ZONE")) {
                // The three words join the name, because typeInfo has rows such as "time with time
                // zone" that carry the time zone flag.
                append(tokens[i]);
                append(tokens[i + 1]);
                append(tokens[i + 2]);
                i += 3;
            } else {
                break;
            }
        } else if (token.type == Token::Type::word && !endsType(token) && !type.name.empty()) {
            // Joins types of several words, such as "double precision". In "int unsigned" the loop
            // ends at UNSIGNED, which endsType lists, and readColumnConstraints sets the flag from
            // it.
            append(token);
            ++i;
        } else {
            break;
        }
    }
    return type;
}

// Fills the field's declaration and value kind from the type. It may replace the whole
// declaration, so callers have to run it before they set the quoting flag or read the constraints.
void applyType(const ColumnType& type, ParsedField& field, const SQLContext& context) {
    auto& declaration = field.declaration;
    if (type.name.empty()) {
        return;
    }
    declaration.typeName = type.name;
    TypeInfo info = typeInfo(type.name);
    // Arguments: numbers (length, precision and scale) or, for ENUM and SET, the values.
    std::vector<std::int64_t> numbers;
    std::vector<std::string> values;
    for (const auto& argument : type.arguments) {
        // Arguments that are neither integers nor strings are passed over, commas among them. In
        // varchar(max) the word max gives no number, so the length stays unset.
        if (const auto number = integerOf(argument)) {
            numbers.push_back(*number);
        } else if (argument.type == Token::Type::string) {
            values.push_back(argument.text);
        }
    }
    if (type.name == "enum" || type.name == "set") {
        declaration.enumValues = values;
    }
    for (const auto& [name, domain] : context.domains) {
        // A domain of the source wins over a built-in type of the same name (a "year").
        if (!type.isArray && lowercased(name.substr(name.rfind('.') + 1)) == type.name) {
            field.valueKind = domain.valueKind;
            // Takes over the domain's declaration as a whole, with its bounds and lengths, and
            // replaces the type name set above. The reference is written afterwards because this
            // assignment would erase it.
            field.declaration = domain.declaration;
            field.declaration.typeReference = name;
            return;
        }
    }
    for (const auto& [name, enumValues] : context.enumTypes) {
        const std::string last = lowercased(name.substr(name.rfind('.') + 1));
        // A built-in type wins over an enum of the same name, the opposite of the rule for
        // domains. The first match gives info a kind, so a later enum with the same last part is
        // passed over.
        if (info.kind == DeclaredKind::none && last == type.name) {
            info = {DeclaredKind::text, FieldValueKind::string};
            declaration.enumValues = enumValues;
            declaration.typeReference = name;
        }
    }
    // varchar(255) gets a maximum of 255; char(2) gets 2 as both maximum and minimum. A length of
    // 0 sets neither.
    if (info.kind == DeclaredKind::text && !numbers.empty() && numbers[0] > 0) {
        declaration.maxLength = numbers[0];
        if (info.fixedLength) {
            declaration.minLength = numbers[0];
        }
    } else if (info.kind == DeclaredKind::text && info.fixedLength && type.arguments.empty() &&
               type.name != "name") {
        // A fixed-length type without arguments holds one character, as SQL defines plain CHAR.
        declaration.maxLength = 1;
        declaration.minLength = 1;
    }
    if (info.kind == DeclaredKind::decimal && !numbers.empty()) {
        // decimal(10, 2) gives precision 10 and scale 2; decimal(10) gives scale 0.
        declaration.precision = static_cast<int>(numbers[0]);
        declaration.scale = numbers.size() > 1 ? static_cast<int>(numbers[1]) : 0;
    }
    if (info.kind == DeclaredKind::integer) {
        declaration.integerBytes = info.integerBytes;
    }
    if (type.name == "year") {
        // MySQL's YEAR holds 1901 to 2155.
        declaration.minimum = 1901;
        declaration.maximum = 2155;
    }
    if (info.serial) {
        declaration.isIdentity = true;
    }
    // Set late on purpose: an enum match above may have replaced info, and the kinds written here
    // must be the final ones.
    declaration.hasTimeZone = info.timeZone;
    field.valueKind = info.valueKind;
    declaration.kind = info.kind;
    if (type.isArray) {
        // What was read so far describes one element, so it moves into a field of its own. This
        // has to happen before the declaration is reset below, which clears the facts that are not
        // copied, such as the identity flag.
        ParsedField element = ParsedField::create(field.name, field.valueKind, std::nullopt, 0);
        element.declaration.kind = declaration.kind;
        element.declaration.typeName = declaration.typeName;
        element.declaration.maxLength = declaration.maxLength;
        element.declaration.minLength = declaration.minLength;
        element.declaration.precision = declaration.precision;
        element.declaration.scale = declaration.scale;
        element.declaration.integerBytes = declaration.integerBytes;
        element.declaration.hasTimeZone = declaration.hasTimeZone;
        element.declaration.enumValues = declaration.enumValues;
        declaration = FieldDeclaration{};
        declaration.kind = DeclaredKind::array;
        // For text[] the column gets the type name "text[]" and one item whose type name is
        // "text".
        declaration.typeName = type.name + "[]";
        declaration.items.push_back(std::move(element));
        field.valueKind = FieldValueKind::unknown;
    }
}

// Reads an optional sign and a number. "i" moves past a sign even when no number follows, so a
// caller that gets nothing back must not assume that it stayed in place.
std::optional<double> numberAt(const std::vector<Token>& tokens, std::size_t& i) {
    bool negative = false;
    if (i < tokens.size() && (tokens[i].isSymbol("-") || tokens[i].isSymbol("+"))) {
        negative = tokens[i].text == "-";
        ++i;
    }
    if (i >= tokens.size() || tokens[i].type != Token::Type::number) {
        return std::nullopt;
    }
    const double value = std::strtod(tokens[i++].text.c_str(), nullptr);
    return negative ? -value : value;
}

// The bounds and value lists a CHECK expression states for the columns it names:
// `c IN (…)`, `c = ANY (ARRAY[…])`, `c BETWEEN a AND b` and comparisons of a column with a
// constant, joined by AND. Casts and parentheses are passed over; anything else is ignored.
void applyCheck(const std::vector<Token>& expression, std::vector<ParsedField>& fields,
                const std::optional<std::string>& onlyColumn) {
    // A copy without casts and parentheses, so that the patterns below can look at fixed
    // positions: ((age)::integer >= 18) becomes age >= 18.
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        if (expression[i].isSymbol("::")) {
            ++i; // the type's first word; further words and [] follow below
            // AND and OR have to survive, since they join the next condition. After 'a'::character
            // varying[] this loop skips varying, and the next one skips the brackets.
            while (i + 1 < expression.size() && expression[i + 1].type == Token::Type::word &&
                   !expression[i + 1].isWord("AND") && !expression[i + 1].isWord("OR")) {
                ++i;
            }
            while (i + 2 < expression.size() && expression[i + 1].isSymbol("[") &&
                   expression[i + 2].isSymbol("]")) {
                i += 2;
            }
        } else if (!expression[i].isSymbol("(") && !expression[i].isSymbol(")")) {
            tokens.push_back(expression[i]);
        }
    }
    // Has to be checked before the patterns run: with the parentheses gone, "a > 1 OR b > 2" would
    // otherwise bound both columns at once. One OR or NOT anywhere in the expression drops the
    // whole of it.
    for (const auto& token : tokens) {
        if (token.isWord("OR") || token.isWord("NOT")) {
            return; // a disjunction or negation bounds nothing by itself
        }
    }
    const auto fieldNamed = [&](const Token& token) -> FieldDeclaration* {
        if (!token.isName() || (onlyColumn && *onlyColumn != token.text)) {
            return nullptr;
        }
        for (auto& field : fields) {
            // A quoted name has to match exactly, while an unquoted one may differ in case, as SQL
            // folds it.
            if (field.name == token.text || (token.type == Token::Type::word &&
                                             lowercased(field.name) == lowercased(token.text))) {
                return &field.declaration;
            }
        }
        return nullptr;
    };
    // Narrows a bound and does not widen it: for c > 5 AND c > 3 the second value is below the
    // minimum of 5 and is ignored. Likewise, a CHECK of y >= 2000 on a YEAR column raises 1901 to
    // 2000.
    const auto bound = [](FieldDeclaration& d, std::string_view op, double value, bool flipped) {
        if (flipped) {
            // The constant stood on the left, so the operator is turned round: 0 < c says that c
            // is greater than 0 and becomes a minimum.
            op = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
        }
        if (op == ">" || op == ">=") {
            if (!d.minimum || value >= *d.minimum) {
                d.minimum = value;
                d.exclusiveMinimum = op == ">";
            }
        } else if (op == "<" || op == "<=") {
            if (!d.maximum || value <= *d.maximum) {
                d.maximum = value;
                d.exclusiveMaximum = op == "<";
            }
        }
    };
    const auto isComparison = [](const Token& t) {
        return t.isSymbol("<") || t.isSymbol("<=") || t.isSymbol(">") || t.isSymbol(">=");
    };
    for (std::size_t i = 0; i < tokens.size();) {
        FieldDeclaration* column = fieldNamed(tokens[i]);
        if (column && i + 1 < tokens.size() && tokens[i + 1].isWord("IN")) {
            std::vector<std::string> values;
            // The list has lost its parentheses, so the next AND or the end of the tokens marks
            // where it stops. For status IN ('new', 'paid') the comma is skipped, and new and paid
            // are kept.
            for (i += 2; i < tokens.size() && !tokens[i].isWord("AND"); ++i) {
                if (tokens[i].type == Token::Type::string ||
                    tokens[i].type == Token::Type::number) {
                    values.push_back(tokens[i].text);
                }
            }
            column->enumValues = values;
        } else if (column && i + 3 < tokens.size() && tokens[i + 1].isSymbol("=") &&
                   tokens[i + 2].isWord("ANY")) {
            std::vector<std::string> values;
            // Starts behind ANY; the word ARRAY, the brackets and the commas are skipped because
            // they are neither strings nor numbers.
            for (i += 3; i < tokens.size() && !tokens[i].isWord("AND"); ++i) {
                if (tokens[i].type == Token::Type::string ||
                    tokens[i].type == Token::Type::number) {
                    values.push_back(tokens[i].text);
                }
            }
            column->enumValues = values;
        } else if (column && i + 1 < tokens.size() && tokens[i + 1].isWord("BETWEEN")) {
            // The AND between the two limits is taken here, so it does not count as the start of
            // another condition. BETWEEN 18 AND 65 includes both ends and sets a minimum of 18 and
            // a maximum of 65.
            std::size_t j = i + 2;
            const auto low = numberAt(tokens, j);
            if (low && j < tokens.size() && tokens[j].isWord("AND")) {
                ++j;
                if (const auto high = numberAt(tokens, j)) {
                    bound(*column, ">=", *low, false);
                    // Both limits are known at this point; if one is not a constant, neither is
                    // applied.
                    bound(*column, "<=", *high, false);
                }
            }
            i = j;
        } else if (column && i + 1 < tokens.size() && isComparison(tokens[i + 1])) {
            std::size_t j = i + 2;
            if (const auto value = numberAt(tokens, j)) {
                bound(*column, tokens[i + 1].text, *value, false);
            }
            // Goes on behind the constant, or at the right-hand side if it is none: in price >
            // cost the next round starts at cost.
            i = j;
        } else if ((i + 1 < tokens.size() && isComparison(tokens[i + 1])) ||
                   (i + 2 < tokens.size() && tokens[i].isSymbol("-") &&
                    isComparison(tokens[i + 2]))) {
            std::size_t j = i;
            // For -1 < c, numberAt takes the sign and the number and leaves "j" on the operator.
            // The name is then at j + 1, and the flipped operator sets an exclusive minimum of -1.
            const auto value = numberAt(tokens, j);
            if (value && j + 1 < tokens.size() && isComparison(tokens[j])) {
                if (FieldDeclaration* right = fieldNamed(tokens[j + 1])) {
                    bound(*right, tokens[j].text, *value, true);
                }
            }
            // Continues behind the right-hand operand, which has been dealt with.
            i = j + 2;
        } else {
            ++i;
        }
    }
}

// An exact match is looked for through the whole list first, so that with columns "Id" and "id"
// the name id finds its own column and not the one that comes first. The pointer goes into the
// vector and is invalid once a field is added.
ParsedField* fieldNamed(std::vector<ParsedField>& fields, const std::string& name) {
    for (auto& field : fields) {
        if (field.name == name) {
            return &field;
        }
    }
    // Unquoted names are folded by every database: match them without regard to case.
    for (auto& field : fields) {
        if (caseFolded(field.name) == caseFolded(name)) {
            return &field;
        }
    }
    return nullptr;
}

// A reference without a column list, as in REFERENCES users, keeps an empty list of columns. "i"
// moves past the list, so that the names in it are not read as constraints.
std::optional<FieldReference> readReference(const std::vector<Token>& tokens, std::size_t& i) {
    const auto parent = readQualifiedName(tokens, i);
    if (!parent) {
        return std::nullopt;
    }
    FieldReference reference{parent->schema, parent->name, {}};
    if (i < tokens.size() && tokens[i].isSymbol("(")) {
        reference.columns = keyColumns(tokens, i);
        i = pastGroup(tokens, i);
    }
    return reference;
}

// Replaces a key read before, so the last PRIMARY KEY in a statement counts.
void addKey(std::optional<TableKey>& key, std::vector<std::string> columns) {
    key = TableKey{std::move(columns)};
}

// The same key may arrive twice, as a column's UNIQUE and as a line of the table, and is stored
// once. Column order is part of the comparison: (a, b) and (b, a) are two keys.
void addUnique(ParsedSchema& schema, std::vector<std::string> columns) {
    const TableKey key{std::move(columns)};
    if (std::find(schema.uniqueKeys.begin(), schema.uniqueKeys.end(), key) ==
        schema.uniqueKeys.end()) {
        schema.uniqueKeys.push_back(key);
    }
}

// Marks the columns of the table-level keys in their declarations.
void markKeyColumns(ParsedSchema& schema) {
    if (schema.primaryKey) {
        // Each column of a composite primary key is marked, since none of them may be null.
        for (const auto& name : schema.primaryKey->columns) {
            if (auto* field = fieldNamed(schema.fields, name)) {
                field->declaration.isPrimaryKey = true;
                field->declaration.isNullable = false;
            }
        }
    }
    for (const auto& key : schema.uniqueKeys) {
        // A key over several columns says nothing about one column alone: UNIQUE (a, b) still
        // allows a to repeat. Such keys stay in the schema and set no flag; the foreign keys below
        // follow the same rule.
        if (key.columns.size() == 1) {
            if (auto* field = fieldNamed(schema.fields, key.columns.front())) {
                field->declaration.isUnique = true;
            }
        }
    }
    for (const auto& foreignKey : schema.foreignKeys) {
        if (foreignKey.columns.size() == 1) {
            if (auto* field = fieldNamed(schema.fields, foreignKey.columns.front())) {
                field->declaration.references = foreignKey.target;
            }
        }
    }
}

void addForeignKey(ParsedSchema& schema, TableForeignKey key) {
    if (std::find(schema.foreignKeys.begin(), schema.foreignKeys.end(), key) ==
        schema.foreignKeys.end()) {
        schema.foreignKeys.push_back(std::move(key));
    }
}

// A table constraint or index line at `i` (past any CONSTRAINT name). Returns false when the
// definition is not one.
bool readTableConstraint(const std::vector<Token>& tokens, ParsedSchema& schema) {
    std::size_t i = 0;
    if (tokens.empty() || tokens[0].type != Token::Type::word) {
        return false;
    }
    // Passes over what may stand before the column list, such as the index name in UNIQUE KEY
    // by_mail (mail). Without a "(" it returns the number of tokens, which the callers test for.
    const auto openingAfter = [&](std::size_t from) {
        while (from < tokens.size() && !tokens[from].isSymbol("(")) {
            ++from;
        }
        return from;
    };
    if (tokens[i].isWord("CONSTRAINT")) {
        // Skips the keyword and the constraint's name, so that both spellings are read by the same
        // code below.
        i += 2;
    }
    if (i >= tokens.size()) {
        return true;
    }
    const Token& head = tokens[i];
    if (head.isWord("PRIMARY") && i + 1 < tokens.size() && tokens[i + 1].isWord("KEY")) {
        const std::size_t open = openingAfter(i + 2);
        if (open < tokens.size()) {
            addKey(schema.primaryKey, keyColumns(tokens, open));
        }
        return true;
    }
    if (head.isWord("UNIQUE")) {
        const std::size_t open = openingAfter(i + 1);
        if (open < tokens.size()) {
            addUnique(schema, keyColumns(tokens, open));
        }
        return true;
    }
    if (head.isWord("FOREIGN") && i + 1 < tokens.size() && tokens[i + 1].isWord("KEY")) {
        const std::size_t open = openingAfter(i + 2);
        if (open >= tokens.size()) {
            return true;
        }
        auto columns = keyColumns(tokens, open);
        // REFERENCES is looked for right behind the column list. Without it no foreign key is
        // stored, though the line still counts as a constraint.
        std::size_t j = pastGroup(tokens, open);
        if (j < tokens.size() && tokens[j].isWord("REFERENCES")) {
            ++j;
            if (auto target = readReference(tokens, j)) {
                addForeignKey(schema, {std::move(columns), std::move(*target)});
            }
        }
        return true;
    }
    if (head.isWord("CHECK")) {
        if (i + 1 < tokens.size() && tokens[i + 1].isSymbol("(")) {
            const std::size_t past = pastGroup(tokens, i + 1);
            // Reaches the fields read so far. In a CREATE TABLE the later ones get their turn when
            // readTable goes over the CHECK lines again; in an ALTER TABLE the fields are already
            // there.
            applyCheck({tokens.begin() + static_cast<long>(i) + 2,
                        tokens.begin() + static_cast<long>(past) - 1},
                       schema.fields, std::nullopt);
        }
        return true;
    }
    // Index lines of MySQL and others: KEY, INDEX, FULLTEXT, SPATIAL [KEY | INDEX] [name] (…),
    // and EXCLUDE (…). A column may be named key (SQLite allows it): it has a type next.
    if (i > 0) {
        return true;
    }
    static constexpr std::string_view others[] = {"KEY", "INDEX", "FULLTEXT", "SPATIAL", "EXCLUDE"};
    if (std::find(std::begin(others), std::end(others), head.upper) == std::end(others)) {
        return false;
    }
    // The second token decides. In "key text" it is a known type, so this is a column named key;
    // in "KEY by_mail (mail)" the word by_mail is no type, so this is an index.
    const Token& second = tokens[1];
    return second.isSymbol("(") || second.isWord("KEY") || second.isWord("INDEX") ||
           second.type == Token::Type::quoted ||
           (second.type == Token::Type::word &&
            typeInfo(lowercased(second.text)).kind == DeclaredKind::none);
}

// Reads a column definition's constraints from `i` into its field (and the table's keys).
void readColumnConstraints(const std::vector<Token>& tokens, std::size_t i, ParsedField& field,
                           ParsedSchema& schema, std::string_view definition) {
    auto& d = field.declaration;
    while (i < tokens.size()) {
        const Token& token = tokens[i];
        const auto next = [&](std::size_t k) -> const Token* {
            return i + k < tokens.size() ? &tokens[i + k] : nullptr;
        };
        if (token.isWord("NOT") && next(1) && next(1)->isWord("NULL")) {
            d.isNullable = false;
            i += 2;
        } else if (token.isWord("NULL")) {
            if (!d.isNullable) {
                d.isNullable = true;
            }
            ++i;
        } else if (token.isWord("PRIMARY") && next(1) && next(1)->isWord("KEY")) {
            d.isPrimaryKey = true;
            d.isNullable = false;
            // The key is stored in the schema as well as on the field, so both spellings of a
            // primary key end up in the same place.
            addKey(schema.primaryKey, {field.name});
            i += 2;
        } else if (token.isWord("UNIQUE")) {
            d.isUnique = true;
            addUnique(schema, {field.name});
            i += next(1) && next(1)->isWord("KEY") ? 2 : 1;
        } else if (token.isWord("DEFAULT")) {
            ++i;
            // The first token is always taken as part of the value, even if endsType lists it.
            // Later ones are taken up to a word that starts another constraint: DEFAULT 0 CHECK (n
            // > 0) ends at CHECK.
            const std::size_t begin = i;
            while (i < tokens.size()) {
                if (tokens[i].isSymbol("(")) {
                    // A group is skipped whole, so words inside it, as in DEFAULT (a AS b), do not
                    // end the value.
                    i = pastGroup(tokens, i);
                } else if (i > begin && tokens[i].type == Token::Type::word &&
                           endsType(tokens[i]) && !tokens[i].isWord("NULL") &&
                           !tokens[i].isWord("ARRAY")) {
                    break;
                } else if (i > begin && tokens[i].isWord("NULL") && tokens[i - 1].isWord("NOT")) {
                    // Reached when NOT was the first token and so was taken above. Stepping back
                    // leaves "i" at "begin", no default is stored, and the outer loop reads NOT
                    // NULL.
                    --i;
                    break;
                } else {
                    ++i;
                }
            }
            if (i > begin) {
                const std::size_t end = tokens[i - 1].end;
                // Copied from the source text and not put together from tokens, so quotes, spacing
                // and casts stay as written: 'new'::text keeps its quotes.
                d.defaultValue =
                    std::string(definition.substr(tokens[begin].begin, end - tokens[begin].begin));
                // PostgreSQL writes a serial column's default as a call of nextval, so such a
                // column counts as an identity.
                if (lowercased(*d.defaultValue).starts_with("nextval(")) {
                    d.isIdentity = true;
                }
            }
        } else if (token.isWord("AUTO_INCREMENT") || token.isWord("AUTOINCREMENT")) {
            d.isIdentity = true;
            ++i;
        } else if (token.isWord("IDENTITY")) {
            // SQL Server's IDENTITY(1, 1).
            d.isIdentity = true;
            // Skips the seed and step if they are given; their values are not kept.
            i = next(1) && next(1)->isSymbol("(") ? pastGroup(tokens, i + 1) : i + 1;
        } else if (token.isWord("GENERATED") || token.isWord("AS")) {
            // GENERATED {ALWAYS | BY DEFAULT} AS IDENTITY [(…)], GENERATED ALWAYS AS (…)
            // [STORED | VIRTUAL], or MySQL's and SQLite's AS (…).
            bool always = false;
            std::size_t j = i;
            if (token.isWord("GENERATED")) {
                ++j;
                if (j < tokens.size() && tokens[j].isWord("ALWAYS")) {
                    always = true;
                    ++j;
                } else if (j + 1 < tokens.size() && tokens[j].isWord("BY")) {
                    j += 2;
                }
                if (j < tokens.size() && tokens[j].isWord("AS")) {
                    ++j;
                }
            } else {
                ++j;
            }
            // What follows AS decides: IDENTITY makes the column an identity, while a
            // parenthesised expression makes it a computed column. With neither, no flag is set
            // and the reading goes on from "j".
            if (j < tokens.size() && tokens[j].isWord("IDENTITY")) {
                d.isIdentity = true;
                d.identityAlways = always;
                ++j;
                if (j < tokens.size() && tokens[j].isSymbol("(")) {
                    j = pastGroup(tokens, j);
                }
            } else if (j < tokens.size() && tokens[j].isSymbol("(")) {
                d.isGenerated = true;
                j = pastGroup(tokens, j);
            }
            i = std::max(j, i + 1);
        } else if (token.isWord("REFERENCES")) {
            ++i;
            if (auto reference = readReference(tokens, i)) {
                // Stored on the column and again as a foreign key of the table, where
                // addForeignKey drops a duplicate from a table line.
                d.references = *reference;
                addForeignKey(schema, {{field.name}, *reference});
            }
        } else if (token.isWord("CHECK") && next(1) && next(1)->isSymbol("(")) {
            const std::size_t past = pastGroup(tokens, i + 1);
            // applyCheck works on a list of fields, and this one is not in the schema yet, so a
            // copy goes in and its declaration comes back. A condition on another column finds no
            // field in the list and is ignored.
            std::vector<ParsedField> self{field};
            applyCheck({tokens.begin() + static_cast<long>(i) + 2,
                        tokens.begin() + static_cast<long>(past) - 1},
                       self, std::nullopt);
            field.declaration = self.front().declaration;
            i = past;
        } else if (token.isWord("UNSIGNED")) {
            d.isUnsigned = true;
            ++i;
        } else if (token.isSymbol("(")) {
            // Skips a group that no branch above claimed, so that words inside it are not read as
            // constraints of the column.
            i = pastGroup(tokens, i);
        } else {
            ++i;
        }
    }
}

ParsedSchema readTable(const CreateTableMatch& match, const SQLContext& context) {
    ParsedSchema schema;
    schema.inputKind = ParsedInputKind::sqlCreateTable;
    const auto nameTokens = tokenize(match.tableName);
    std::size_t at = 0;
    // The name has to use up all its tokens. If something is left over, the pattern matched more
    // than a plain name, and the fallback below is used.
    if (const auto name = readQualifiedName(nameTokens, at); name && at == nameTokens.size()) {
        schema.tableName = name->name;
        schema.schemaName = name->schema;
        schema.isUnquotedTableName = name->unquotedName;
        schema.isUnquotedSchemaName = name->unquotedSchema;
    } else {
        // What the pattern matched but no name reading takes ("`a.b", "[x"): the text without
        // its quote characters.
        std::string_view written = match.tableName;
        constexpr std::string_view quotes = "`\"[]";
        const std::size_t start = written.find_first_not_of(quotes);
        written = start == std::string_view::npos
                      ? std::string_view()
                      : written.substr(start, written.find_last_not_of(quotes) - start + 1);
        schema.tableName = std::string(written);
    }
    for (std::string_view definition :
         SQLCreateTableParser::splitColumnDefinitions(match.columns)) {
        const auto tokens = tokenize(definition);
        // The shortest column is a name and a type. A comment between two commas gives no tokens
        // and is dropped here.
        if (tokens.size() < 2 || !tokens[0].isName() || tokens[0].text.empty()) {
            continue;
        }
        // A quoted first name is not tested, so that a column named "check" in quotes stays a
        // column.
        if (tokens[0].type == Token::Type::word && readTableConstraint(tokens, schema)) {
            continue;
        }
        std::size_t i = 1;
        const ColumnType type = readType(tokens, i);
        if (type.name.empty()) {
            continue;
        }
        // The field keeps the type as written, cut out by byte offsets, while applyType works with
        // the normalised name.
        ParsedField field = ParsedField::create(
            tokens[0].text, FieldValueKind::unknown,
            std::string(definition.substr(type.begin, type.end - type.begin)), columnConfidence);
        applyType(type, field, context);
        // Set after applyType, because a type that names a domain replaces the whole declaration
        // and would wipe the flag.
        field.declaration.isUnquotedName = tokens[0].type == Token::Type::word;
        // Comes last, so that the column's own constraints add to what its type or domain has set.
        readColumnConstraints(tokens, i, field, schema, definition);
        schema.fields.push_back(std::move(field));
    }
    markKeyColumns(schema);
    // Table CHECK constraints may name columns read after them.
    for (std::string_view definition :
         SQLCreateTableParser::splitColumnDefinitions(match.columns)) {
        const auto tokens = tokenize(definition);
        std::size_t i = !tokens.empty() && tokens[0].isWord("CONSTRAINT") ? 2 : 0;
        if (i + 1 < tokens.size() && tokens[i].isWord("CHECK") && tokens[i + 1].isSymbol("(")) {
            const std::size_t past = pastGroup(tokens, i + 1);
            // Some of these were applied once while the columns were read. Doing it again is
            // harmless, since the bounds only narrow and the lists of values are written anew with
            // the same content.
            applyCheck({tokens.begin() + static_cast<long>(i) + 2,
                        tokens.begin() + static_cast<long>(past) - 1},
                       schema.fields, std::nullopt);
        }
    }
    return schema;
}

bool sameTable(const ParsedSchema& table, const QualifiedName& name) {
    const auto same = [](const std::string& a, const std::string& b) {
        return caseFolded(a) == caseFolded(b);
    };
    // The schema counts just when both sides name one: ALTER TABLE public.users finds a table
    // created as users, but not one created as audit.users.
    return table.tableName && same(*table.tableName, name.name) &&
           (!name.schema || !table.schemaName || same(*table.schemaName, *name.schema));
}

} // namespace

Expected<ParsedSchema, SQLCreateTableParserError>
SQLCreateTableParser::parse(std::string_view text) const {
    return parse(text, {});
}

Expected<ParsedSchema, SQLCreateTableParserError>
SQLCreateTableParser::parse(std::string_view text, const SQLContext& context) const {
    if (text.size() > maxTextLength) {
        return unexpected(SQLCreateTableParserError::invalidCreateTable);
    }
    // Declared outside the block because "text" becomes a view into it and is used until the end
    // of the method.
    std::string repaired;
    if (!isValidUTF8(text)) {
        repaired = validUTF8(text);
        text = repaired;
    }
    const auto match = matchCreateTable(trimmed(text));
    if (!match) {
        return unexpected(SQLCreateTableParserError::invalidCreateTable);
    }
    ParsedSchema schema = readTable(*match, context);
    // A statement that matched but gave no column is an error, so a returned schema has at least
    // one field.
    if (schema.fields.empty()) {
        return unexpected(SQLCreateTableParserError::invalidCreateTable);
    }
    // A dialect given by the caller wins; guessing is for when there is none.
    schema.sqlDialect = context.dialect ? *context.dialect : inferDialect(text);
    return schema;
}

std::vector<std::string_view>
SQLCreateTableParser::splitColumnDefinitions(std::string_view columns) {
    std::vector<std::string_view> definitions;
    auto close = [&](std::size_t start, std::size_t end) {
        const std::string_view definition = trimmed(columns.substr(start, end - start));
        // Drops the empty piece that a trailing or doubled comma leaves.
        if (!definition.empty()) {
            definitions.push_back(definition);
        }
    };
    std::size_t depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const char c = columns[i];
        if (c == '\'' || c == '"' || c == '`') {
            for (++i; i < columns.size(); ++i) {
                if (c == '\'' && columns[i] == '\\') {
                    ++i;
                } else if (columns[i] == c) {
                    // A doubled quote needs no case of its own: the first one ends the string, and
                    // the second starts a new one at once.
                    break;
                }
            }
        } else if (columns.substr(i).starts_with("--")) {
            i = std::min(columns.find('\n', i), columns.size());
        } else if (columns.substr(i).starts_with("/*")) {
            // Lands on the closing slash, and the loop's own step goes past it. For an unclosed
            // comment the index passes the end and the loop stops.
            i = std::min(columns.find("*/", i + 2), columns.size()) + 1;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            // A stray ")" leaves the depth at 0; below that the unsigned value would wrap round,
            // and no later comma would split.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (c == ',' && depth == 0) {
            close(start, i);
            start = i + 1;
        }
    }
    close(start, std::min(columns.size(), columns.size()));
    return definitions;
}

FieldValueKind SQLCreateTableParser::valueKind(std::string_view typeText) {
    const auto tokens = tokenize(typeText);
    std::size_t i = 0;
    const ColumnType type = readType(tokens, i);
    // The text has to be a type and nothing more. "double precision" gives decimal, while "int
    // unsigned" leaves a token over and gives unknown, as arrays do.
    if (type.isArray || i != tokens.size()) {
        return FieldValueKind::unknown;
    }
    return typeInfo(type.name).valueKind;
}

std::optional<std::pair<std::string, std::vector<std::string>>>
SQLCreateTableParser::readEnumType(std::string_view statement) {
    const auto tokens = tokenize(statement);
    std::size_t i = 0;
    // CREATE TYPE mood AS ENUM ( is already six tokens, so anything shorter cannot be an enum.
    if (tokens.size() < 6 || !tokens[0].isWord("CREATE") || !tokens[1].isWord("TYPE")) {
        return std::nullopt;
    }
    i = 2;
    const auto name = readQualifiedName(tokens, i);
    if (!name || i + 2 >= tokens.size() || !tokens[i].isWord("AS") ||
        !tokens[i + 1].isWord("ENUM") || !tokens[i + 2].isSymbol("(")) {
        return std::nullopt;
    }
    std::vector<std::string> values;
    for (const auto& item : groupItems(tokens, i + 2)) {
        if (!item.empty() && item.front().type == Token::Type::string) {
            values.push_back(item.front().text);
        }
    }
    // The name keeps its case and its schema, as in public.mood; applyType compares the last part
    // without regard to case.
    return std::pair{name->schema ? *name->schema + "." + name->name : name->name, values};
}

std::optional<std::pair<std::string, ParsedField>>
SQLCreateTableParser::readDomain(std::string_view statement) {
    const auto tokens = tokenize(statement);
    if (tokens.size() < 4 || !tokens[0].isWord("CREATE") || !tokens[1].isWord("DOMAIN")) {
        return std::nullopt;
    }
    std::size_t i = 2;
    const auto name = readQualifiedName(tokens, i);
    if (!name) {
        return std::nullopt;
    }
    if (i < tokens.size() && tokens[i].isWord("AS")) {
        ++i;
    }
    const ColumnType type = readType(tokens, i);
    if (type.name.empty()) {
        return std::nullopt;
    }
    // Inside a domain's CHECK the checked value is called VALUE, so the field bears that name, and
    // CHECK (VALUE > 0) finds it and sets its minimum.
    ParsedField field = ParsedField::create("VALUE", FieldValueKind::unknown, std::nullopt, 0);
    applyType(type, field, {});
    // readColumnConstraints also writes keys to a schema. A domain has no table, so they go here
    // and are thrown away, and the two key flags are cleared below for the same reason.
    ParsedSchema ignored;
    readColumnConstraints(tokens, i, field, ignored, statement);
    field.declaration.isPrimaryKey = false;
    field.declaration.isUnique = false;
    return std::pair{name->schema ? *name->schema + "." + name->name : name->name, field};
}

bool SQLCreateTableParser::applyAlterTable(std::string_view statement,
                                           std::vector<ParsedSchema>& tables) {
    const auto tokens = tokenize(statement);
    if (tokens.size() < 4 || !tokens[0].isWord("ALTER") || !tokens[1].isWord("TABLE")) {
        return false;
    }
    std::size_t i = 2;
    while (i < tokens.size() &&
           (tokens[i].isWord("ONLY") || tokens[i].isWord("IF") || tokens[i].isWord("EXISTS"))) {
        ++i;
    }
    const auto name = readQualifiedName(tokens, i);
    if (!name) {
        return false;
    }
    const auto table = std::find_if(tables.begin(), tables.end(),
                                    [&](const ParsedSchema& t) { return sameTable(t, *name); });
    // Returns false for a table that is not in the list. Once the table is found the result is
    // true, even if no action changed anything.
    if (table == tables.end()) {
        return false;
    }
    // The actions, split at top-level commas.
    std::vector<std::vector<Token>> actions(1);
    for (; i < tokens.size(); ++i) {
        if (tokens[i].isSymbol("(")) {
            const std::size_t past = pastGroup(tokens, i);
            actions.back().insert(actions.back().end(), tokens.begin() + static_cast<long>(i),
                                  tokens.begin() + static_cast<long>(past));
            // The loop's own step then moves to the token behind the group. Copying the group
            // whole keeps the comma in PRIMARY KEY (a, b) from splitting the action.
            i = past - 1;
        } else if (tokens[i].isSymbol(",")) {
            actions.emplace_back();
        } else if (!tokens[i].isSymbol(";")) {
            actions.back().push_back(tokens[i]);
        }
    }
    for (auto& action : actions) {
        if (action.empty()) {
            continue;
        }
        if (action[0].isWord("ADD") && action.size() > 1) {
            // Without ADD the action reads like a line of a table body, so the same reader serves
            // both. The size test above leaves at least one token.
            action.erase(action.begin());
            if (action[0].isWord("COLUMN")) {
                continue;
            }
            readTableConstraint(action, *table);
        } else if ((action[0].isWord("ALTER") || action[0].isWord("MODIFY")) && action.size() > 2) {
            std::size_t j = action[1].isWord("COLUMN") ? 2 : 1;
            ParsedField* field =
                j < action.size() ? fieldNamed(table->fields, action[j].text) : nullptr;
            if (!field) {
                continue;
            }
            ++j;
            if (action[0].isWord("MODIFY")) {
                const ColumnType type = readType(action, j);
                // MODIFY states the column anew, so the old declaration is dropped; how the name
                // was quoted belongs to the name and is carried over. Flags from the table's keys
                // come back through markKeyColumns at the end.
                const bool unquoted = field->declaration.isUnquotedName;
                field->declaration = FieldDeclaration{};
                applyType(type, *field, {});
                field->declaration.isUnquotedName = unquoted;
            } else if (j < action.size() && (action[j].isWord("SET") || action[j].isWord("ADD"))) {
                // Leaves the words that a column definition would have: SET DEFAULT 0 is read from
                // DEFAULT, and ADD GENERATED ALWAYS AS IDENTITY from GENERATED.
                ++j;
            }
            // The copied tokens keep their offsets in the whole statement, so the statement is
            // what a default value has to be cut from.
            readColumnConstraints(action, j, *field, *table, statement);
        }
    }
    // Brings the flags on the fields in line with keys that the actions added.
    markKeyColumns(*table);
    return true;
}

// Reads the same opening words as applyAlterTable but needs no list of tables, so it names the
// table whether or not it has been read. The name comes back as written, with its schema if it has
// one.
std::optional<std::string> SQLCreateTableParser::alteredTable(std::string_view statement) {
    const auto tokens = tokenize(statement);
    if (tokens.size() < 3 || !tokens[0].isWord("ALTER") || !tokens[1].isWord("TABLE")) {
        return std::nullopt;
    }
    std::size_t i = 2;
    while (i < tokens.size() &&
           (tokens[i].isWord("ONLY") || tokens[i].isWord("IF") || tokens[i].isWord("EXISTS"))) {
        ++i;
    }
    const auto name = readQualifiedName(tokens, i);
    if (!name) {
        return std::nullopt;
    }
    return name->schema ? *name->schema + "." + name->name : name->name;
}

// Signs of MySQL decide at once. The others are collected to the end, so that a later MySQL sign
// can still win; after that SQLite goes before PostgreSQL, and a text without a sign is ANSI.
SQLDialect SQLCreateTableParser::inferDialect(std::string_view text) {
    bool postgresql = false;
    bool sqlite = false;
    std::size_t position = 0;
    for (const auto& tokens = tokenize(text); position < tokens.size(); ++position) {
        const Token& token = tokens[position];
        const Token* next = position + 1 < tokens.size() ? &tokens[position + 1] : nullptr;
        // The token no longer has its quotes, so the character is looked up in the text at the
        // token's start.
        if ((token.type == Token::Type::quoted && text[token.begin] == '`') ||
            (token.isWord("ENGINE") && next && next->isSymbol("=")) ||
            token.isWord("AUTO_INCREMENT") || token.isWord("UNSIGNED")) {
            return SQLDialect::mysql;
        }
        if (token.isWord("AUTOINCREMENT") ||
            (token.isWord("WITHOUT") && next && next->isWord("ROWID"))) {
            sqlite = true;
        }
        if (token.isWord("SERIAL") || token.isWord("BIGSERIAL") || token.isWord("SMALLSERIAL") ||
            token.isSymbol("::") || token.isWord("BYTEA") || token.isWord("JSONB") ||
            token.isWord("TIMESTAMPTZ") ||
            (token.isWord("CHARACTER") && next && next->isWord("VARYING")) ||
            (token.isWord("CREATE") && next && next->isWord("TYPE"))) {
            postgresql = true;
        }
        if (token.isWord("TABLE") && position > 0 && tokens[position - 1].isWord("CREATE")) {
            std::size_t i = position + 1;
            // Steps over IF NOT EXISTS to reach the table's name; a name with a schema, as in
            // public.users, counts as a sign of PostgreSQL.
            while (i < tokens.size() && (tokens[i].isWord("IF") || tokens[i].isWord("NOT") ||
                                         tokens[i].isWord("EXISTS"))) {
                ++i;
            }
            if (const auto name = readQualifiedName(tokens, i); name && name->schema) {
                postgresql = true;
            }
        }
    }
    return sqlite ? SQLDialect::sqlite : postgresql ? SQLDialect::postgresql : SQLDialect::ansi;
}

} // namespace pelto
