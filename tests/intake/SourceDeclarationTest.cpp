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

// A dump's tables read with the statements around them: enum types created before them,
// keys and identities added by ALTER TABLE, the dialect of the whole text.
TEST(SourceDeclarations, TablesOfADumpWithItsOtherStatements) {
    const auto declarations = sourceDeclarations(R"(
SET statement_timeout = 0;
CREATE TYPE public.mood AS ENUM ('sad', 'ok', 'happy');
CREATE TABLE public.person (
    id integer NOT NULL,
    feeling public.mood,
    manager_id integer
);
CREATE SEQUENCE public.person_id_seq AS integer START WITH 1;
CREATE UNLOGGED TABLE public.visit (
    id bigint NOT NULL,
    person_id integer NOT NULL,
    "When" timestamp with time zone
);
COPY public.person (id, feeling, manager_id) FROM stdin;
1	ok	\N
\.
ALTER TABLE ONLY public.person ALTER COLUMN id SET DEFAULT nextval('public.person_id_seq'::regclass);
ALTER TABLE public.visit ALTER COLUMN id ADD GENERATED ALWAYS AS IDENTITY (
    SEQUENCE NAME public.visit_id_seq START WITH 1
);
ALTER TABLE ONLY public.person ADD CONSTRAINT person_pkey PRIMARY KEY (id);
ALTER TABLE ONLY public.person
    ADD CONSTRAINT person_manager_fkey FOREIGN KEY (manager_id) REFERENCES public.person(id);
ALTER TABLE ONLY public.visit
    ADD CONSTRAINT visit_person_fkey FOREIGN KEY (person_id) REFERENCES public.person(id);
)");
    ASSERT_EQ(declarations.size(), 2U);
    EXPECT_EQ(declarations[0].name, "public.person");
    EXPECT_EQ(declarations[1].name, "public.visit");
    ASSERT_TRUE(declarations[0].schema && declarations[1].schema);
    const ParsedSchema& person = *declarations[0].schema;
    const ParsedSchema& visit = *declarations[1].schema;
    EXPECT_EQ(person.sqlDialect, SQLDialect::postgresql);
    EXPECT_EQ(person.schemaName, "public");
    EXPECT_EQ(person.tableName, "person");
    EXPECT_TRUE(person.isUnquotedTableName && person.isUnquotedSchemaName);
    EXPECT_EQ(person.primaryKey, (TableKey{{"id"}}));
    EXPECT_TRUE(person.fields[0].declaration.isPrimaryKey);
    EXPECT_TRUE(person.fields[0].declaration.isIdentity);
    EXPECT_EQ(person.fields[1].declaration.enumValues,
              (std::vector<std::string>{"sad", "ok", "happy"}));
    EXPECT_EQ(person.fields[1].declaration.typeReference, "public.mood");
    EXPECT_EQ(person.fields[1].valueKind, FieldValueKind::string);
    EXPECT_EQ(person.fields[2].declaration.references,
              (FieldReference{"public", "person", {"id"}}));
    EXPECT_TRUE(visit.fields[0].declaration.isIdentity);
    EXPECT_TRUE(visit.fields[0].declaration.identityAlways);
    EXPECT_FALSE(visit.fields[2].declaration.isUnquotedName);
    EXPECT_EQ(visit.fields[2].name, "When");
    ASSERT_EQ(visit.foreignKeys.size(), 1U);
    EXPECT_EQ(visit.foreignKeys[0].columns, (std::vector<std::string>{"person_id"}));
}

TEST(SourceDeclarations, NotesOnTablesNotGenerated) {
    EXPECT_EQ(sqlSourceNotes("CREATE EXTENSION hstore;\n"
                             "CREATE TABLE public.a (id int PRIMARY KEY);\n"
                             "ALTER TABLE public.a OWNER TO app;\n"
                             "ALTER TABLE public.a_id_seq OWNER TO app;\n"
                             "ALTER TABLE ONLY public.b ADD CONSTRAINT b_pkey PRIMARY KEY (id);\n"),
              (std::vector<std::string>{
                  "the source creates an extension (CREATE EXTENSION hstore); its tables are the "
                  "extension's and are not generated",
                  "the source alters public.b but does not create it: the table is skipped"}));
    EXPECT_TRUE(sqlSourceNotes("CREATE TABLE a (id int);").empty());
}

// A column of a domain declares what the domain does: its base type and its CHECK bounds.
TEST(SourceDeclarations, DomainsGiveTheirTypeAndBounds) {
    const auto declarations = sourceDeclarations(
        "CREATE DOMAIN public.year AS integer\n"
        "    CONSTRAINT year_check CHECK (((VALUE >= 1901) AND (VALUE <= 2155)));\n"
        "CREATE DOMAIN public.code AS character varying(3) NOT NULL;\n"
        "CREATE TABLE public.film (film_id serial, release_year public.year, lang public.code);");
    ASSERT_EQ(declarations.size(), 1U);
    ASSERT_TRUE(declarations[0].schema);
    const auto& fields = declarations[0].schema->fields;
    EXPECT_EQ(fields[1].valueKind, FieldValueKind::integer);
    EXPECT_EQ(fields[1].declaration.kind, DeclaredKind::integer);
    EXPECT_EQ(fields[1].declaration.minimum, 1901);
    EXPECT_EQ(fields[1].declaration.maximum, 2155);
    EXPECT_EQ(fields[1].declaration.typeReference, "public.year");
    EXPECT_TRUE(fields[1].declaration.isUnquotedName);
    EXPECT_EQ(fields[2].declaration.maxLength, 3);
    EXPECT_EQ(fields[2].declaration.isNullable, false);
}
