/*
 * Each source text goes through sourceDeclarations(), and the text of every declaration found is
 * then parsed again by ClipboardParser. A table case therefore passes only when the cut-out piece
 * parses on its own and yields the expected field names, not merely when its name was spotted. The
 * second test skips the parser and compares the extracted text character by character.
 */
#include "intake/SourceDeclaration.h"

#include "intake/ClipboardParser.h"

#include <gtest/gtest.h>

using namespace pelto;

namespace {

using P = ParsedInputKind;

struct Declared {
    std::string name;
    P kind;
    std::vector<std::string> fields;

    // Equality is memberwise and the vector compares in order, so fields n, m do not match m, n.
    friend bool operator==(const Declared&, const Declared&) = default;
    // GoogleTest prints a failed comparison through this operator, as the name, the kind's label
    // in parentheses and then the fields.
    friend std::ostream& operator<<(std::ostream& out, const Declared& d) {
        out << d.name << " (" << statusLabel(d.kind) << "):";
        for (const auto& field : d.fields) {
            out << " " << field;
        }
        return out;
    }
};

// Flattens both steps into rows that can be compared, in the order sourceDeclarations() returns
// them. A declaration whose parse gives no fields still makes a row with an empty list, so it
// would show up as a mismatch.
std::vector<Declared> declared(std::string_view text) {
    std::vector<Declared> found;
    for (const auto& declaration : sourceDeclarations(text)) {
        const auto schema = ClipboardParser().parse(declaration.text);
        Declared row{declaration.name, declaration.kind, {}};
        for (const auto& field : schema.fields) {
            row.fields.push_back(field.name);
        }
        found.push_back(std::move(row));
    }
    return found;
}

} // namespace

TEST(SourceDeclarations, TablesOfDumpsAndTypesOfFiles) {
    struct Row {
        const char* name;
        const char* text;
        std::vector<Declared> expected;
    };
    // Several texts hold a decoy that would break a simple scan. In the COPY case the quote in
    // "it's" would open a string and hide the later CREATE TABLE yes if the data were read as SQL.
    // Nested TypeScript members are expected flattened after their parent, as n, inner, deep,
    // while the method go() is no field.
    const Row table[] = {
        {"one statement", "CREATE TABLE t (id INT);", {{"t", P::sqlCreateTable, {"id"}}}},
        {"statements between other statements",
         "SET x = 1;\nCREATE TABLE a (id INT);\nINSERT INTO a VALUES (1);\ncreate table b (n "
         "TEXT, m INT)",
         {{"a", P::sqlCreateTable, {"id"}}, {"b", P::sqlCreateTable, {"n", "m"}}}},
        {"comments inside and around, table options after",
         "-- head\n/* block; with a semicolon */\nCREATE TABLE `t` (\n  `id` int, -- the key; "
         "really\n  `name` varchar(9) COMMENT 'a; b'\n) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;",
         {{"t", P::sqlCreateTable, {"id", "name"}}}},
        {"a backslash-escaped quote in a MySQL string",
         "INSERT INTO t VALUES ('O\\'Hara; x');\nCREATE TABLE u (id INT);",
         {{"u", P::sqlCreateTable, {"id"}}}},
        {"dollar-quoted bodies hide their statements",
         "CREATE FUNCTION f() AS $$ BEGIN; CREATE TABLE fake (x INT); END; $$;\n"
         "CREATE FUNCTION g() AS $fn$ x; $fn$;\nCREATE TABLE real (y INT);",
         {{"real", P::sqlCreateTable, {"y"}}}},
        {"COPY data is passed over",
         "COPY t (a) FROM stdin;\nit's; CREATE TABLE no (x INT);\n\\.\nCREATE TABLE yes (z INT);",
         {{"yes", P::sqlCreateTable, {"z"}}}},
        {"a statement the reader rejects is left out",
         "CREATE TABLE x (PRIMARY KEY (id));\nCREATE TABLE y (id INT);",
         {{"y", P::sqlCreateTable, {"id"}}}},
        {"a byte-order mark first",
         "\xEF\xBB\xBF"
         "CREATE TABLE t (id INT);",
         {{"t", P::sqlCreateTable, {"id"}}}},
        {"TypeScript interfaces, object types and classes",
         "export interface A {\n  id: string;\n}\nexport type Status = 'a' | 'b';\n"
         "type B = {\n  n: number;\n  inner: {\n    deep: string;\n  };\n};\n"
         "export default class C {\n  x: boolean = true;\n  go(): void {}\n}\n",
         {{"A", P::typeScriptShape, {"id"}},
          {"B", P::typeScriptShape, {"n", "inner", "deep"}},
          {"C", P::typeScriptShape, {"x"}}}},
        {"generic and extending declarations",
         "interface Page<T> extends Base {\n  items: T[];\n}\n"
         "type Pair<K, V> = {\n  key: K;\n}\n",
         {{"Page", P::typeScriptShape, {"items"}}, {"Pair", P::typeScriptShape, {"key"}}}},
        {"braces in strings and comments",
         "interface A {\n  // a } here\n  s: '}';\n  t: string; /* { */\n}\ninterface B {\n  u: "
         "string;\n}",
         {{"A", P::typeScriptShape, {"s", "t"}}, {"B", P::typeScriptShape, {"u"}}}},
        {"a type alias without a body does not take the next one's",
         "type Id = string\ninterface U {\n  id: Id;\n}",
         {{"U", P::typeScriptShape, {"id"}}}},
        {"a JSON sample declares nothing", "{\"type\": \"object\", \"class\": 1}", {}},
        {"plain text declares nothing", "interface", {}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(declared(row.text), row.expected);
    }
}

TEST(SourceDeclarations, TextLeavesOutCommentsAndTableOptions) {
    const auto found = sourceDeclarations(
        "CREATE TABLE t (\n  a INT, -- note\n  b TEXT /* x */\n) ENGINE=InnoDB;\n");
    // Stops the test here when nothing was found, since found[0] below would then be out of range.
    ASSERT_EQ(found.size(), 1u);
    // Each comment becomes one space and the line break after it stays. With the space already
    // before "-- note" that makes two spaces after "a INT,". The table options go, but the closing
    // semicolon is kept.
    EXPECT_EQ(found[0].text, "CREATE TABLE t (\n  a INT,  \n  b TEXT  \n);");
}
