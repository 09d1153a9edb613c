/*
 * Pins what the clipboard parser makes of pasted text, from the whole call down to single type
 * words. parse picks a reader and returns a schema with a kind, fields and a table name, while the
 * static parseTypeScriptFields and typeScriptValueKind are also called on their own, so a failure
 * shows which stage moved. Each parse uses a new parser object, and no state passes between cases.
 * Fields are compared as ordered lists, so order and repeats count as much as content.
 */
#include "intake/ClipboardParser.h"

#include "IntakeFixtures.h"

#include <gtest/gtest.h>

using namespace pelto;

namespace {

using K = FieldValueKind;

// Builds one expected row. The type is the text the reader should keep for the member, or nullopt
// when no type text is left. The last value is the same for every expected member, so it is fixed
// here.
FieldRow member(std::string name, K kind, std::optional<std::string> type) {
    return {std::move(name), kind, std::move(type), 0.8};
}

} // namespace

TEST(TypeScriptExample, ReadsTheBatchWorkspaceExample) {
    const auto schema = ClipboardParser().parse(examples::typeScript);
    EXPECT_EQ(schema.inputKind, ParsedInputKind::typeScriptShape);
    EXPECT_FALSE(schema.tableName);
    // Kind and kept type text are separate results: created_at becomes dateTime and still keeps
    // the word Date.
    const std::vector<FieldRow> expected = {
        member("id", K::string, "string"),       member("full_name", K::string, "string"),
        member("email", K::string, "string"),    member("company", K::string, "string"),
        member("active", K::boolean, "boolean"), member("created_at", K::dateTime, "Date"),
    };
    EXPECT_EQ(rows(schema.fields), expected);
}

// Feeds fragments straight to the TypeScript reader with no detection in front, so a bare member
// without an interface around it is valid input. The order of modifiers matters: readonly may
// stand before public, and private before static, but not the other way round. A line such as
// 'public readonly id: string' yields no field and no error.
TEST(TypeScriptMembers, LineByLine) {
    struct Row {
        const char* name;
        // May hold several lines. Carriage returns, vertical tabs, form feeds and the Unicode
        // separators end a line just as newlines do.
        std::string input;
        // Empty where the input must give no member. A bare 'a:' gives none, while 'a: ;' gives a
        // member with a nullopt type, because a space still follows the colon once the semicolon
        // is stripped.
        std::vector<FieldRow> expected;
    };
    // The kept type is the first non-empty piece between '=' signs after the colon: 'number = 0'
    // keeps number, '= 5' keeps 5, '() => void' keeps '()', and '===' has no piece, hence nullopt.
    // A '//' cuts the line even inside quotes, so the separator case keeps a single quote mark.
    // Some literals are split after a hex escape because an escape takes every hex digit that
    // follows: \xA8 directly before c would read as one longer number.
    const Row table[] = {
        {"declaration line, member, closing brace",
         "export interface User {\n  id: string;\n}",
         {member("id", K::string, "string")}},
        {"optional member with a line comment",
         "email?: string | null; // optional",
         {member("email", K::string, "string | null")}},
        {"readonly", "readonly createdAt: Date", {member("createdAt", K::dateTime, "Date")}},
        {"readonly then public", "readonly public id: string", {member("id", K::string, "string")}},
        {"public then readonly: readonly comes too late", "public readonly id: string", {}},
        {"private then static",
         "private static count: number",
         {member("count", K::decimal, "number")}},
        {"static then private: private comes too late", "static private x: string", {}},
        {"declare, protected with two spaces",
         "declare a: string\nprotected  b: string",
         {member("a", K::string, "string"), member("b", K::string, "string")}},
        {"a member named like a modifier",
         "readonly: boolean",
         {member("readonly", K::boolean, "boolean")}},
        {"class field with a default",
         "count: number = 0",
         {member("count", K::decimal, "number")}},
        {"methods and constructors", "getName(): string;\nconstructor(private name: string) {", {}},
        {"index signature", "[key: string]: unknown", {}},
        {"comment marker inside a value",
         "separator: '//'",
         {member("separator", K::unknown, "'")}},
        {"URL default cut at its slashes",
         "url: string = 'https://x.test'",
         {member("url", K::string, "string")}},
        {"nested object type lines are read flat",
         "address: {\n  street: string;\n}",
         {member("address", K::unknown, "{"), member("street", K::string, "string")}},
        {"one-line type alias",
         "type User = { id: string; name: string }",
         {member("id", K::string, "string"), member("name", K::string, "string")}},
        {"one-line interface with a closing semicolon",
         "export interface T { a: string; b: number; }",
         {member("a", K::string, "string"), member("b", K::decimal, "number")}},
        {"one-line class after a member line",
         "x: boolean\nclass P { readonly at: Date, count?: bigint }",
         {member("x", K::boolean, "boolean"), member("at", K::dateTime, "Date"),
          member("count", K::integer, "bigint")}},
        {"a member whose inline object type holds members is one field",
         "address: { street: string; city: string };",
         {member("address", K::string, "{ street: string; city: string }")}},
        {"JSDoc and line comments",
         "/**\n * id: the identifier\n */\n// name: string\n/* x: y */\nid: string",
         {member("id", K::string, "string")}},
        {"quoted and marked names",
         "'first-name': string\n\"last\": string\nid!: number\n$ref: string",
         {member("first-name", K::string, "string"), member("last", K::string, "string"),
          member("id", K::decimal, "number"), member("$ref", K::string, "string")}},
        {"names that fail the pattern",
         "9lives: number\nfirst name: string\n\xC3\xA9t\xC3\xA9: string",
         {}},
        {"nothing after the colon", "a:\nb: // later", {}},
        {"type text that is only '=' characters",
         "a: ===",
         {member("a", K::unknown, std::nullopt)}},
        {"whitespace-only type text", "a: ;", {member("a", K::unknown, std::nullopt)}},
        {"text before the first '='", "a: = 5", {member("a", K::unknown, "5")}},
        {"leading colons are not a name", "::a: b", {member("a", K::unknown, "b")}},
        {"more colons belong to the type", "a: b:c", {member("a", K::unknown, "b:c")}},
        {"separators stripped at both ends",
         "  , id : string ;; ",
         {member("id", K::string, "string")}},
        {"lines starting with '*' or '}'", "* id: string\n} name: string", {}},
        {"repeated names stay repeated",
         "id: string\nid: number",
         {member("id", K::string, "string"), member("id", K::decimal, "number")}},
        {"carriage returns and Unicode line separators",
         "interface A {\r\n  a: string;\r\n  b: int\xE2\x80\xA8"
         "c: boolean\xC2\x85"
         "d: Date\x0B"
         "e: float\x0C"
         "f: bigint\r}",
         {member("a", K::string, "string"), member("b", K::integer, "int"),
          member("c", K::boolean, "boolean"), member("d", K::dateTime, "Date"),
          member("e", K::decimal, "float"), member("f", K::integer, "bigint")}},
        {"arrow function type is cut at '='", "cb: () => void", {member("cb", K::unknown, "()")}},
    };
    for (const auto& row : table) {
        // A failed EXPECT does not stop the loop, so each failure needs the row's name to be
        // traceable.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(rows(ClipboardParser::parseTypeScriptFields(row.input)), row.expected);
    }
}

// Position in the text does not settle the kind: 'string | number' is decimal and 'Record<string,
// boolean>' is boolean, so string counts only where no other known word is found. Words also match
// inside longer names and in either case, which makes Point and Interval integers through their
// 'int'. The 'ireadonly nt' row shows that 'readonly ' is taken out wherever it stands, leaving
// 'int'.
TEST(TypeScriptTypes, FirstWordInTheTextDecides) {
    const std::pair<const char*, K> table[] = {
        {"string", K::string},
        {"string[]", K::string},
        {"Array<number>", K::decimal},
        {"string | number", K::decimal},
        {"boolean | string", K::boolean},
        {"Date | null", K::dateTime},
        {"Point", K::integer},
        {"Interval", K::integer},
        {"ISODateString", K::dateTime},
        {"bigint", K::integer},
        {"Decimal", K::decimal},
        {"DOUBLE", K::decimal},
        {"unknown", K::unknown},
        {"", K::unknown},
        {"readonly string[]", K::string},
        {"ireadonly nt", K::integer},
        {"Record<string, boolean>", K::boolean},
    };
    for (const auto& [type, kind] : table) {
        EXPECT_EQ(ClipboardParser::typeScriptValueKind(type), kind) << type;
    }
}

// Checks which reader wins when a text could suit several. A text that opens with CREATE TABLE is
// settled there: if the statement is rejected the result is plain text, even with JSON behind it.
// A TypeScript declaration without members does pass on to the JSON reader.
TEST(Detection, ChoosesTheReader) {
    struct Row {
        const char* name;
        // A std::string because some inputs hold NUL bytes, which would end a C string. Those rows
        // state their length by hand: {"a": 1} is 8 characters and two NULs make 10, so an edit to
        // the literal must change the count too.
        std::string input;
        ParsedInputKind kind;
        // JSON fields are expected sorted by name, so a text with note before id gives id, note.
        // SQL and TypeScript fields keep the order of their declaration.
        std::vector<std::string> fieldNames;
        // Rows that leave this out still assert something: that no table name was found.
        std::optional<std::string> tableName = std::nullopt;
    };
    using P = ParsedInputKind;
    // An empty object is a sample with no fields, while an array of numbers or a lone string is
    // plain text. Words such as class or type inside JSON strings must not win the text for the
    // TypeScript reader. Each byte that is invalid UTF-8 turns into its own U+FFFD, so the name
    // b\xC0\xAF comes back as b and two replacement characters.
    const Row table[] = {
        {"empty text", "", P::plainText, {}},
        {"spaces and newlines", " \n\t\r\n\xE2\x80\xA8 ", P::plainText, {}},
        {"the JSON example",
         examples::json,
         P::jsonSample,
         {"company", "created_at", "email", "full_name", "id"}},
        {"the SQL example",
         examples::sql,
         P::sqlCreateTable,
         {"id", "full_name", "email", "company", "active", "created_at"},
         "users"},
        {"the TypeScript example",
         examples::typeScript,
         P::typeScriptShape,
         {"id", "full_name", "email", "company", "active", "created_at"}},
        {"lower-case SQL", "create table users (id int)", P::sqlCreateTable, {"id"}, "users"},
        {"SQL after blank lines", "\n\n  CREATE TABLE t (id INT)", P::sqlCreateTable, {"id"}, "t"},
        {"no-break space between CREATE and TABLE",
         "CREATE\xC2\xA0TABLE t (id INT)",
         P::sqlCreateTable,
         {"id"},
         "t"},
        {"TEMPORARY is not recognised", "CREATE TEMPORARY TABLE t (id INT)", P::plainText, {}},
        {"TABLE must end a word", "CREATE TABLE_X t (id INT)", P::plainText, {}},
        {"comment lines and blank lines before CREATE TABLE",
         "-- users\n--\n\n-- more\r\nCREATE TABLE users (id INT);",
         P::sqlCreateTable,
         {"id"},
         "users"},
        {"block comments before CREATE TABLE",
         "/* generated\n   by hand */ /**/\n-- x\nCREATE TABLE users (id INT);",
         P::sqlCreateTable,
         {"id"},
         "users"},
        {"an unclosed comment hides everything", "/* CREATE TABLE t (id INT)", P::plainText, {}},
        {"a byte-order mark before CREATE TABLE",
         "\xEF\xBB\xBF"
         "CREATE TABLE t (id INT)",
         P::sqlCreateTable,
         {"id"},
         "t"},
        {"a byte-order mark before JSON", "\xEF\xBB\xBF{\"id\": 1}", P::jsonSample, {"id"}},
        {"a byte-order mark and a comment before TypeScript",
         "\xEF\xBB\xBF/** A user. */\ninterface U {\n  id: string;\n}",
         P::typeScriptShape,
         {"id"}},
        {"a comment inside the text is not skipped",
         "CREATE TABLE t (id INT)\n-- end",
         P::plainText,
         {}},
        {"a rejected statement does not fall through to JSON",
         "CREATE TABLE t (id INT) ENGINE=InnoDB; {\"a\": 1}",
         P::plainText,
         {}},
        {"type alias without members", "type Alias = string;", P::plainText, {}},
        {"one-line interface", "interface User { id: string }", P::typeScriptShape, {"id"}},
        {"class with only methods falls through to JSON",
         "class Foo {\n  bar(): void;\n}",
         P::plainText,
         {}},
        {"pretty-printed JSON mentioning 'a class of things' is JSON",
         "{\n  \"kind\": \"a class of things\",\n  \"id\": 1\n}",
         P::jsonSample,
         {"id", "kind"}},
        {"pretty-printed JSON mentioning the content type header is JSON",
         "{\n  \"id\": 1,\n  \"note\": \"Set the content type header\"\n}\n",
         P::jsonSample,
         {"id", "note"}},
        {"a schema whose descriptions say 'type' is a schema",
         "{\n  \"type\": \"object\",\n  \"properties\": {\n    \"kind\": {\n"
         "      \"description\": \"the type of: the record\",\n      \"type\": \"string\"\n"
         "    }\n  }\n}",
         P::jsonSchemaLike,
         {"kind"}},
        {"TypeScript holding a JSON-looking default is still TypeScript",
         "interface Options {\n  tags: string[];\n  extra: object; // e.g. {\"a\": 1}\n}",
         P::typeScriptShape,
         {"tags", "extra"}},
        {"one-line JSON mentioning a type is still JSON",
         "{\"note\": \"type Foo\", \"id\": 1}",
         P::jsonSample,
         {"id", "note"}},
        {"array of numbers", "[1, 2, 3]", P::plainText, {}},
        {"bare JSON string with a bracket", "\"[not an object]\"", P::plainText, {}},
        {"empty object", "{}", P::jsonSample, {}},
        {"schema-like document",
         R"({"type": "object", "properties": {"id": {"type": "string"}}})",
         P::jsonSchemaLike,
         {"id"}},
        {"prose without brackets", "Just some words.", P::plainText, {}},
        {"invalid UTF-8 reads as U+FFFD",
         "{\"a\": \"\xFF\xFE\", \"b\xC0\xAF\": 1}",
         P::jsonSample,
         {"a", "b\xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"NUL bytes are ordinary characters",
         std::string("{\"a\": 1}\0\0", 10),
         P::jsonSample,
         {"a"}},
        {"NUL inside a string is not JSON", std::string("{\"a\0\": 1}", 9), P::plainText, {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto schema = ClipboardParser().parse(row.input);
        EXPECT_EQ(schema.inputKind, row.kind);
        EXPECT_EQ(names(schema.fields), row.fieldNames);
        EXPECT_EQ(schema.tableName, row.tableName);
    }
}
