/*
 * Checks how CREATE TABLE text becomes a table name, field rows, keys and detailed column
 * declarations. Tables of small inputs cover parse and the static helpers valueKind,
 * splitColumnDefinitions and inferDialect. Two independent references back them up: sqlite3, run
 * as a separate process, for column names, and a plain ICU regular expression for which statements
 * are accepted. The declaration tests compare whole FieldDeclaration values, which declared builds
 * and describe prints. The tests share no state, and the sqlite3 one writes to a temporary folder
 * of its own.
 */
#include "intake/SQLCreateTableParser.h"

#include "IntakeFixtures.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <type_traits>

using namespace pelto;

namespace {

using K = FieldValueKind;

// What an accepted statement must yield. A statement without one readable column is refused, so
// fields is not empty in the rows that use this.
struct Statement {
    std::string tableName;
    std::vector<FieldRow> fields;
};

// Expected row for a column definition, with confidence 0.9. The type keeps the spelling and
// length of the statement, as in VARCHAR(255), unlike the declaration's typeName, which is lower
// case and leaves the length out.
FieldRow column(std::string name, K kind, std::string type) {
    return {std::move(name), kind, std::move(type), 0.9};
}

} // namespace

TEST(SQLExample, ReadsTheBatchWorkspaceExample) {
    const auto result = SQLCreateTableParser().parse(examples::sql);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->inputKind, ParsedInputKind::sqlCreateTable);
    EXPECT_EQ(result->tableName, "users");
    const std::vector<FieldRow> expected = {
        column("id", K::string, "UUID"),
        column("full_name", K::string, "TEXT"),
        column("email", K::string, "VARCHAR(255)"),
        column("company", K::string, "VARCHAR(255)"),
        column("active", K::boolean, "BOOLEAN"),
        column("created_at", K::dateTime, "TIMESTAMP"),
    };
    EXPECT_EQ(rows(result->fields), expected);
}

TEST(SQLStatements, ReadsOrRejects) {
    struct Row {
        const char* name;
        std::string input;
        std::optional<Statement> expected; // nothing: invalidCreateTable
    };
    // The statement has to end at a closing parenthesis, followed by at most one semicolon and
    // whitespace, so ENGINE=InnoDB makes it unreadable. The column text reaches to the last
    // parenthesis: in the two-statement row, everything from the first id to name TEXT is one
    // definition without a splitting comma, and just id and INT are taken from it. In (a INT), b
    // TEXT) the depth stays at 0 after the stray parenthesis, so the comma still splits.
    const Row table[] = {
        {"IF NOT EXISTS",
         "CREATE TABLE IF NOT EXISTS users (id UUID PRIMARY KEY, email VARCHAR(255));",
         Statement{"users",
                   {column("id", K::string, "UUID"), column("email", K::string, "VARCHAR(255)")}}},
        {"lower case keywords", "create table if not exists Users (ID int)",
         Statement{"Users", {column("ID", K::integer, "int")}}},
        {"backquoted names", "CREATE TABLE `users` (`id` INT, `name` TEXT)",
         Statement{"users", {column("id", K::integer, "INT"), column("name", K::string, "TEXT")}}},
        {"double-quoted names", "CREATE TABLE \"app_users\" (\"id\" BIGINT)",
         Statement{"app_users", {column("id", K::integer, "BIGINT")}}},
        {"bracketed names", "CREATE TABLE [users] ([first_name] NVARCHAR(50))",
         Statement{"users", {column("first_name", K::string, "NVARCHAR(50)")}}},
        {"a schema-qualified name gives the table's own name",
         "CREATE TABLE public.users (id SERIAL)",
         Statement{"users", {column("id", K::integer, "SERIAL")}}},
        {"a quoted column name keeps its space", "CREATE TABLE t (\"first name\" TEXT)",
         Statement{"t", {column("first name", K::string, "TEXT")}}},
        {"doubled quotes in a quoted name are one quote", "CREATE TABLE t (\"we\"\"ird\" INT)",
         Statement{"t", {column("we\"ird", K::integer, "INT")}}},
        {"DECIMAL(10, 2) stays one definition",
         "CREATE TABLE t (price DECIMAL(10, 2) NOT NULL, qty SMALLINT)",
         Statement{"t",
                   {column("price", K::decimal, "DECIMAL(10, 2)"),
                    column("qty", K::integer, "SMALLINT")}}},
        {"timestamp with time zone", "CREATE TABLE t (created_at timestamp with time zone)",
         Statement{"t", {column("created_at", K::dateTime, "timestamp with time zone")}}},
        {"constraint and index lines are skipped",
         "CREATE TABLE orders (\n"
         "  id INT,\n"
         "  user_id INT,\n"
         "  email TEXT,\n"
         "  PRIMARY KEY (id),\n"
         "  CONSTRAINT fk_user FOREIGN KEY (user_id) REFERENCES users(id),\n"
         "  UNIQUE (email),\n"
         "  unique (email, id),\n"
         "  CHECK (id > 0),\n"
         "  KEY k (id),\n"
         "  FOREIGN KEY (user_id) REFERENCES users(id),\n"
         "  INDEX idx_email (email)\n"
         ");",
         Statement{"orders",
                   {column("id", K::integer, "INT"), column("user_id", K::integer, "INT"),
                    column("email", K::string, "TEXT")}}},
        {"dotless i upper-cases to I, so this is a constraint too",
         "CREATE TABLE t (id INT, pr\xC4\xB1mary key (id))",
         Statement{"t", {column("id", K::integer, "INT")}}},
        {"whitespace before the semicolon", "CREATE TABLE t (id INT)  \n ;",
         Statement{"t", {column("id", K::integer, "INT")}}},
        {"words split at any Unicode whitespace",
         "CREATE TABLE t (a\xC2\xA0INT, b\xE3\x80\x80TEXT, c\n\tDATE)",
         Statement{"t",
                   {column("a", K::integer, "INT"), column("b", K::string, "TEXT"),
                    column("c", K::date, "DATE")}}},
        {"single-word definitions are skipped", "CREATE TABLE t (id, name TEXT,, )",
         Statement{"t", {column("name", K::string, "TEXT")}}},
        {"a comma inside a quoted default stays in the definition",
         "CREATE TABLE t (note TEXT DEFAULT 'a,b', n INT)",
         Statement{"t", {column("note", K::string, "TEXT"), column("n", K::integer, "INT")}}},
        {"an unmatched closing parenthesis never makes the depth negative",
         "CREATE TABLE t (a INT), b TEXT)",
         Statement{"t", {column("a", K::integer, "INT"), column("b", K::string, "TEXT")}}},
        {"two statements read as one, named after the first table",
         "CREATE TABLE a (id INT);\nCREATE TABLE b (name TEXT);",
         Statement{"a", {column("id", K::integer, "INT")}}},
        {"table name with digits and dollar signs", "CREATE TABLE t$1_x (id INT)",
         Statement{"t$1_x", {column("id", K::integer, "INT")}}},
        {"options after the closing parenthesis", "CREATE TABLE t (id INT) ENGINE=InnoDB;",
         std::nullopt},
        {"only constraints", "CREATE TABLE t (PRIMARY KEY (id), UNIQUE (email))", std::nullopt},
        {"empty column list", "CREATE TABLE t ()", std::nullopt},
        {"no table name", "CREATE TABLE (id INT)", std::nullopt},
        {"TEMPORARY between CREATE and TABLE", "CREATE TEMPORARY TABLE t (id INT)", std::nullopt},
        {"comment line first", "-- users\nCREATE TABLE users (id INT);", std::nullopt},
        {"two semicolons", "CREATE TABLE t (id INT);;", std::nullopt},
        {"no closing parenthesis", "CREATE TABLE t (id INT", std::nullopt},
        {"not SQL", "hello", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto result = SQLCreateTableParser().parse(row.input);
        // The continue keeps the lines below from dereferencing an empty expectation or a failed
        // result.
        if (!row.expected) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->inputKind, ParsedInputKind::sqlCreateTable);
        EXPECT_EQ(result->tableName, row.expected->tableName);
        EXPECT_EQ(rows(result->fields), row.expected->fields);
    }
}

TEST(SQLTypes, KindOfTypeToken) {
    // A token is one word cut at whitespace, which is why DECIMAL(10, arrives without its scale.
    // The name is the part before the first opening parenthesis, compared without regard to case.
    // So (INT has an empty name and INT, keeps its comma, and both are unknown. Dotless i
    // upper-cases to I, which makes that spelling of INT an integer.
    const std::pair<const char*, K> table[] = {
        {"VARCHAR(255)", K::string}, {"char(3)", K::string},     {"Text", K::string},
        {"UUID", K::string},         {"INT", K::integer},        {"integer", K::integer},
        {"BIGINT", K::integer},      {"SMALLINT", K::integer},   {"DECIMAL(10,", K::decimal},
        {"NUMERIC(5)", K::decimal},  {"FLOAT", K::decimal},      {"DOUBLE", K::decimal},
        {"REAL", K::decimal},        {"BOOL", K::boolean},       {"Boolean", K::boolean},
        {"DATE", K::date},           {"TIMESTAMP", K::dateTime}, {"datetime", K::dateTime},
        {"(INT", K::unknown},        {"JSONB", K::unknown},      {"ENUM('a',", K::string},
        {"INTERVAL", K::string},     {"INT,", K::unknown},       {"(INT)", K::unknown},
        {"\xC4\xB1nt", K::integer},  {"", K::unknown},
    };
    for (const auto& [token, kind] : table) {
        EXPECT_EQ(SQLCreateTableParser::valueKind(token), kind) << token;
    }
}

TEST(SQLTypes, OtherDatabasesNamesOfTheListedTypes) {
    // valueKind gets one word at a time, so types of several words go through parse after the
    // loop. A time zone in the type does not change the kind; the declaration's hasTimeZone
    // records it.
    const std::pair<const char*, K> table[] = {
        {"NVARCHAR(50)", K::string},    {"nchar(2)", K::string},
        {"character", K::string},       {"VARCHAR2(20)", K::string},
        {"NVARCHAR2(20)", K::string},   {"CLOB", K::string},
        {"STRING", K::string},          {"tinyint(1)", K::integer},
        {"MEDIUMINT", K::integer},      {"int2", K::integer},
        {"INT4", K::integer},           {"int8", K::integer},
        {"SERIAL", K::integer},         {"bigserial", K::integer},
        {"SMALLSERIAL", K::integer},    {"float4", K::decimal},
        {"FLOAT8", K::decimal},         {"money", K::decimal},
        {"NUMBER(10,", K::decimal},     {"timestamptz", K::dateTime},
        {"DATETIME2(7)", K::dateTime},  {"DATETIMEOFFSET", K::dateTime},
        {"smalldatetime", K::dateTime},
    };
    for (const auto& [token, kind] : table) {
        EXPECT_EQ(SQLCreateTableParser::valueKind(token), kind) << token;
    }
    // Types of several words are read whole.
    const auto schema = SQLCreateTableParser().parse(
        "CREATE TABLE t (a character varying(80), b timestamp with time zone)");
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->fields[0].valueKind, K::string);
    EXPECT_EQ(schema->fields[1].valueKind, K::dateTime);
}

TEST(SQLColumns, SplitAtTopLevelCommas) {
    // A comma splits when the parenthesis depth is 0, and pieces are trimmed and dropped when
    // blank. In p DECIMAL(10, 2), q INT the first comma is at depth 1 and stays, the second is at
    // depth 0 and splits. In a)), b the depth stops at 0; at -2 the comma would be missed and one
    // piece returned.
    const std::pair<const char*, std::vector<std::string_view>> table[] = {
        {"a INT, b TEXT", {"a INT", "b TEXT"}},
        {"p DECIMAL(10, 2), q INT", {"p DECIMAL(10, 2)", "q INT"}},
        {"a ((b, c)), d", {"a ((b, c))", "d"}},
        {" , ,\n, ", {}},
        {"a)), b", {"a))", "b"}},
        {"", {}},
    };
    for (const auto& [columns, expected] : table) {
        EXPECT_EQ(SQLCreateTableParser::splitColumnDefinitions(columns), expected) << columns;
    }
}

// sqlite3 is the CREATE TABLE reader a user is most likely to check a paste against: for the
// statements it accepts, the column names read here are the columns it creates.
TEST(SQLPeer, ColumnNamesAgreeWithSqlite) {
    // command -v exits with a non-zero status when the shell finds no such program. Skipping
    // reports the comparison as not run, where a plain return would count as a pass.
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "sqlite3 is not installed";
    }
    const std::string statements[] = {
        examples::sql,
        "CREATE TABLE IF NOT EXISTS users (id UUID PRIMARY KEY, email VARCHAR(255));",
        "CREATE TABLE `users` (`id` INT, \"name\" TEXT, [first_name] TEXT)",
        "CREATE TABLE t (price DECIMAL(10, 2) NOT NULL, qty SMALLINT)",
        "CREATE TABLE orders (id INT, user_id INT, email TEXT, PRIMARY KEY (id),"
        " CONSTRAINT fk_user FOREIGN KEY (user_id) REFERENCES users(id), UNIQUE (email),"
        " CHECK (id > 0))",
    };
    // The random suffix keeps two test runs on one machine from writing the same script file.
    std::random_device random;
    const auto folder =
        std::filesystem::temp_directory_path() / ("pelto-sqlite-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    for (const auto& statement : statements) {
        SCOPED_TRACE(statement);
        const auto result = SQLCreateTableParser().parse(statement);
        ASSERT_TRUE(result);
        const auto script = folder / "script.sql";
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before sqlite3 reads it. The added semicolon ends statements written
        // without one; after a statement that has its own, it is just an empty statement.
        std::ofstream(script) << statement << ";\nSELECT name FROM pragma_table_info('"
                              << *result->tableName << "');\n";
        // Each run gets a new in-memory database, so the statements that all create users do not
        // collide. Error text is sent to the same pipe, so a failed run can print it.
        const std::string command = "sqlite3 -batch :memory: < '" + script.string() + "' 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[256];
        // fgets delivers at most 255 characters at a time, and appending rejoins longer lines. The
        // output is read to its end before pclose, which waits for the process and returns its
        // exit status.
        while (std::fgets(buffer, sizeof buffer, pipe)) {
            output += buffer;
        }
        ASSERT_EQ(pclose(pipe), 0) << output;
        std::string expected;
        // One name per line in field order is how sqlite3 prints a one-column query, so a missing,
        // extra or reordered column makes the texts differ.
        for (const auto& field : result->fields) {
            expected += field.name + "\n";
        }
        EXPECT_EQ(output, expected);
    }
    std::filesystem::remove_all(folder);
}

// The reader relies on ICU's "\s" and "[\s]" being exactly the White_Space characters that
// trimming removes: it writes the pattern with "[\s]", and it decides that a statement cannot
// match from the characters after its last ")".
TEST(SQLPattern, RegexWhitespaceIsWhiteSpace) {
    for (const char16_t* pattern : {u"^\\s$", u"^[\\s]$"}) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(pattern), UREGEX_CASE_INSENSITIVE, status));
        ASSERT_TRUE(U_SUCCESS(status));
        icu::UnicodeString text;
        // The matcher refers to text without copying it, so text must outlive it, and reset is
        // needed after each change to the string.
        std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(text, status));
        // Every White_Space character lies below U+3100.
        for (UChar32 c = 0; c < 0x3100; ++c) {
            text = icu::UnicodeString(c);
            matcher->reset(text);
            EXPECT_EQ(static_cast<bool>(matcher->matches(status)),
                      static_cast<bool>(u_isUWhiteSpace(c)))
                << std::hex << c;
        }
    }
}

// The reader matches a rewritten pattern ("[\s]" for "\s") on the text up to its last ")".
// Both changes must leave the outcome of the pattern as written unchanged.
TEST(SQLPattern, AgreesWithThePatternAsWritten) {
    // (?is) ignores case and lets the dot cross line breaks, so the greedy (.*) runs to the last
    // parenthesis that still lets the tail match. Group 1 is the name with optional quote marks,
    // which need not pair; group 2 is the column text. In CREATE TABLE IF (x INT) the optional
    // part matches nothing and IF becomes the name, while IF NOT EXISTS (x INT) has no name left
    // and fails.
    const char16_t* written =
        u"(?is)^\\s*CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?"
        u"([`\"\\[]?[A-Za-z_][A-Za-z0-9_.$]*[`\"\\]]?)\\s*\\((.*)\\)\\s*;?\\s*$";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(written), 0, status));
    ASSERT_TRUE(U_SUCCESS(status));
    // The rows gather around what the rewrite touches: the text after the last parenthesis, and
    // whitespace of several kinds between the parts.
    const std::string statements[] = {
        examples::sql,
        "CREATE TABLE t (id INT)",
        "CREATE TABLE t (id INT);",
        "CREATE TABLE t (id INT) \n\t;",
        "CREATE TABLE t (id INT)\xC2\xA0\xE2\x80\xA8;",
        "CREATE TABLE t (id INT);;",
        "CREATE TABLE t (id INT) ;x",
        "CREATE TABLE t (id INT) ENGINE=InnoDB;",
        "CREATE TABLE t (id INT))",
        "CREATE TABLE t ((id INT)",
        "CREATE TABLE a (id INT);\nCREATE TABLE b (name TEXT);",
        "CREATE TABLE IF (x INT)",
        "CREATE TABLE IF NOT EXISTS (x INT)",
        "CREATE TABLE IF NOT EXISTS `t` (x INT)",
        "create\ntable\n[t]\n(\nx int\n)\n;",
        "CREATE TABLE \"t (x INT)",
        "CREATE TABLE t(x INT)",
        "CREATE TABLE 1t (x INT)",
        "CREATE TABLE t () ;",
        "CREATE TABLE t",
        "-- c\nCREATE TABLE t (x INT)",
    };
    for (const auto& statement : statements) {
        SCOPED_TRACE(statement);
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(statement);
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
        // find is sufficient here because ^ and $ tie the pattern to both ends of the text. The
        // matcher keeps the groups that are read further down.
        const bool matches = matcher->find(status);
        ASSERT_TRUE(U_SUCCESS(status));
        const auto result = SQLCreateTableParser().parse(statement);
        if (!matches) {
            EXPECT_FALSE(result);
            continue;
        }
        std::string table;
        matcher->group(1, status).toUTF8String(table);
        // Removes quote marks from both ends, so "t without a closing mark becomes t. The pattern
        // demands a letter or underscore in the name, so both searches find a position.
        table.erase(0, table.find_first_not_of("`\"[]"));
        table.erase(table.find_last_not_of("`\"[]") + 1);
        std::string columns;
        matcher->group(2, status).toUTF8String(columns);
        // The definitions are string views, so columns has to stay alive and unchanged while they
        // are read.
        const auto definitions = SQLCreateTableParser::splitColumnDefinitions(columns);
        // all_of is also true for an empty list, so CREATE TABLE t () takes this branch: the
        // pattern matches, yet the parser refuses a table without columns.
        if (std::all_of(definitions.begin(), definitions.end(),
                        [](std::string_view d) { return d.starts_with("("); })) {
            // No definition starts with a name ("((id INT)"): no column.
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_EQ(result->tableName, table);
    }
}

namespace {

using D = DeclaredKind;

// Flattens a declaration to one line so that a failed comparison shows which property differs.
// Properties at rest are left out: a plain int column prints its kind, type, bytes and unquoted,
// and little else.
std::string describe(const FieldDeclaration& d) {
    std::string out = std::string(rawValue(d.kind));
    // A bool prints its name when true. An optional prints whenever it holds a value, so a minimum
    // of 0 or a nullable of false still appears, as minimum=0 and nullable=0. The branch must be
    // if constexpr because *value does not compile for a bool.
    const auto add = [&](const char* name, const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>) {
            if (value) {
                out += std::string(" ") + name;
            }
        } else if (value) {
            std::ostringstream text;
            text << *value;
            out += std::string(" ") + name + "=" + text.str();
        }
    };
    add("type", d.typeName);
    add("max", d.maxLength);
    add("min", d.minLength);
    add("precision", d.precision);
    add("scale", d.scale);
    add("bytes", d.integerBytes);
    add("unsigned", d.isUnsigned);
    add("minimum", d.minimum);
    add("maximum", d.maximum);
    add("exclusiveMinimum", d.exclusiveMinimum);
    add("exclusiveMaximum", d.exclusiveMaximum);
    add("tz", d.hasTimeZone);
    add("nullable", d.isNullable);
    add("pk", d.isPrimaryKey);
    add("unique", d.isUnique);
    add("default", d.defaultValue);
    add("identity", d.isIdentity);
    add("always", d.identityAlways);
    add("generated", d.isGenerated);
    add("typeReference", d.typeReference);
    add("unquoted", d.isUnquotedName);
    for (const auto& value : d.enumValues) {
        out += " enum:" + value;
    }
    for (const auto& item : d.items) {
        out += " items[" + describe(item.declaration) + "]";
    }
    // Without a schema the part before the dot is empty, so a reference to orders (id) prints as
    // references .orders id.
    if (d.references) {
        out += " references " + d.references->schema.value_or("") + "." + d.references->table;
        for (const auto& column : d.references->columns) {
            out += " " + column;
        }
    }
    return out;
}

// Starts from the common case, an unquoted column name with nothing but a kind and a type, and
// lets the row adjust the rest through more. The check matters because calling an empty
// std::function throws.
FieldDeclaration declared(D kind, std::string typeName,
                          const std::function<void(FieldDeclaration&)>& more = {}) {
    FieldDeclaration d;
    d.kind = kind;
    d.typeName = std::move(typeName);
    d.isUnquotedName = true;
    if (more) {
        more(d);
    }
    return d;
}

} // namespace

// Each column's declaration: type, limits, keys, defaults, identity and CHECK bounds.
TEST(SQLDeclarations, ColumnDefinitionsReadWhole) {
    struct Row {
        std::string definition;
        K kind;
        FieldDeclaration expected;
    };
    // Type names are expected in lower case, with lengths moved into their own properties and
    // qualifiers such as UNSIGNED left out. Some numbers are not kept: tinyint(1) is simply one
    // byte wide, and timestamp(3) and VARBINARY(16) record no limit. A type that is not
    // recognised, such as mood, keeps its name with kind none.
    const Row table[] = {
        {"a character varying(5) NOT NULL", K::string,
         declared(D::text, "character varying",
                  [](auto& d) {
                      d.maxLength = 5;
                      d.isNullable = false;
                  })},
        {"a CHAR(3)", K::string,
         declared(D::text, "char",
                  [](auto& d) {
                      d.maxLength = 3;
                      // CHAR has a fixed length, so 3 is both limits; varying types set just the
                      // maximum.
                      d.minLength = 3;
                  })},
        {"a double precision", K::decimal, declared(D::real, "double precision")},
        {"a timestamp with time zone DEFAULT now()", K::dateTime,
         declared(D::dateTime, "timestamp with time zone",
                  [](auto& d) {
                      d.hasTimeZone = true;
                      // The default is kept as SQL source and not evaluated, so a string default
                      // would keep its quotes.
                      d.defaultValue = "now()";
                  })},
        {"a timestamp(3) without time zone", K::dateTime,
         declared(D::dateTime, "timestamp without time zone")},
        {"a TIME", K::string, declared(D::time, "time")},
        {"a NUMERIC(4, 2) CHECK (a >= 0 AND a < 50.5)", K::decimal,
         declared(D::decimal, "numeric",
                  [](auto& d) {
                      d.precision = 4;
                      d.scale = 2;
                      d.minimum = 0;
                      d.maximum = 50.5;
                      // a < 50.5 gives maximum 50.5 with the exclusive flag, while a >= 0 gives
                      // minimum 0 without one.
                      d.exclusiveMaximum = true;
                  })},
        {"a SMALLINT UNSIGNED NULL", K::integer,
         declared(D::integer, "smallint",
                  [](auto& d) {
                      d.integerBytes = 2;
                      d.isUnsigned = true;
                      // Set because NULL is written out. A column that says neither NULL nor NOT
                      // NULL leaves this untouched.
                      d.isNullable = true;
                  })},
        {"a tinyint(1)", K::integer,
         declared(D::integer, "tinyint", [](auto& d) { d.integerBytes = 1; })},
        {"a BIGINT CHECK (a BETWEEN -5 AND 10)", K::integer,
         declared(D::integer, "bigint",
                  [](auto& d) {
                      d.integerBytes = 8;
                      // BETWEEN includes both ends, so neither exclusive flag is set.
                      d.minimum = -5;
                      d.maximum = 10;
                  })},
        {"a int CHECK (0 < a)", K::integer,
         declared(D::integer, "int",
                  [](auto& d) {
                      d.integerBytes = 4;
                      // With the column on the right the comparison is turned round: 0 < a means a
                      // > 0, a minimum and not a maximum.
                      d.minimum = 0;
                      d.exclusiveMinimum = true;
                  })},
        {"a bool DEFAULT true", K::boolean,
         declared(D::boolean, "bool", [](auto& d) { d.defaultValue = "true"; })},
        {"a uuid PRIMARY KEY", K::string,
         declared(D::uuid, "uuid",
                  [](auto& d) {
                      d.isPrimaryKey = true;
                      // A primary key implies NOT NULL, even when the definition does not say so.
                      d.isNullable = false;
                  })},
        {"a jsonb", K::unknown, declared(D::json, "jsonb")},
        {"a bytea", K::string, declared(D::binary, "bytea")},
        {"a VARBINARY(16)", K::string, declared(D::binary, "varbinary")},
        {"a inet", K::string, declared(D::ipAddress, "inet")},
        {"a macaddr", K::string, declared(D::macAddress, "macaddr")},
        {"a interval", K::string, declared(D::interval, "interval")},
        {"a int[]", K::unknown,
         declared(D::array, "int[]",
                  [](auto& d) {
                      // An array column has kind unknown itself and describes its element as one
                      // item, which takes the column's name and confidence 0.
                      ParsedField item = ParsedField::create("a", K::integer, std::nullopt, 0);
                      item.declaration.kind = D::integer;
                      item.declaration.typeName = "int";
                      item.declaration.integerBytes = 4;
                      d.items.push_back(item);
                  })},
        {"a serial", K::integer,
         declared(D::integer, "serial",
                  [](auto& d) {
                      d.integerBytes = 4;
                      // serial is an integer type that numbers itself, so identity follows from
                      // the type name alone, without a further keyword.
                      d.isIdentity = true;
                  })},
        {"a INT NOT NULL AUTO_INCREMENT", K::integer,
         declared(D::integer, "int",
                  [](auto& d) {
                      d.integerBytes = 4;
                      d.isNullable = false;
                      d.isIdentity = true;
                  })},
        {"a INTEGER PRIMARY KEY AUTOINCREMENT", K::integer,
         declared(D::integer, "integer",
                  [](auto& d) {
                      d.integerBytes = 4;
                      d.isPrimaryKey = true;
                      d.isNullable = false;
                      d.isIdentity = true;
                  })},
        {"a bigint GENERATED ALWAYS AS IDENTITY (START WITH 10)", K::integer,
         declared(D::integer, "bigint",
                  [](auto& d) {
                      d.integerBytes = 8;
                      d.isIdentity = true;
                      // ALWAYS is recorded apart from identity, since the BY DEFAULT form below is
                      // an identity too. The START WITH option leaves no trace.
                      d.identityAlways = true;
                  })},
        {"a integer GENERATED BY DEFAULT AS IDENTITY", K::integer,
         declared(D::integer, "integer",
                  [](auto& d) {
                      d.integerBytes = 4;
                      d.isIdentity = true;
                  })},
        {"a numeric GENERATED ALWAYS AS (price * 2) STORED", K::decimal,
         declared(D::decimal, "numeric", [](auto& d) { d.isGenerated = true; })},
        {"a varchar(20) AS (concat(b, c)) VIRTUAL", K::string,
         declared(D::text, "varchar",
                  [](auto& d) {
                      d.maxLength = 20;
                      // AS with an expression marks a computed column, not an identity, and works
                      // with or without GENERATED ALWAYS in front.
                      d.isGenerated = true;
                  })},
        {"a ENUM('small', 'it''s', 'large') NOT NULL DEFAULT 'small'", K::string,
         declared(D::text, "enum",
                  [](auto& d) {
                      // Values lose their quotes and a doubled quote becomes one, so 'it''s' reads
                      // as it's. The default in the same definition keeps its quotes.
                      d.enumValues = {"small", "it's", "large"};
                      d.isNullable = false;
                      d.defaultValue = "'small'";
                  })},
        {"a SET('x','y')", K::string,
         declared(D::text, "set",
                  [](auto& d) {
                      d.enumValues = {"x", "y"};
                  })},
        {"a text CHECK (a IN ('G', 'PG'))", K::string,
         declared(D::text, "text",
                  [](auto& d) {
                      d.enumValues = {"G", "PG"};
                  })},
        {"a text CHECK (((a)::text = ANY ((ARRAY['x'::character varying, 'y'::character "
         "varying])::text[])))",
         K::string,
         declared(D::text, "text",
                  [](auto& d) {
                      // PostgreSQL writes an IN list back in this form. The casts and extra
                      // parentheses are looked through, so the outcome equals that of a IN ('x',
                      // 'y').
                      d.enumValues = {"x", "y"};
                  })},
        {"a varchar(10) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin UNIQUE", K::string,
         declared(D::text, "varchar",
                  [](auto& d) {
                      d.maxLength = 10;
                      // UNIQUE comes after the character set and collation, so it is found only if
                      // both are stepped over with their names.
                      d.isUnique = true;
                  })},
        {"a integer REFERENCES public.parent (id) ON DELETE CASCADE", K::integer,
         declared(D::integer, "integer",
                  [](auto& d) {
                      d.integerBytes = 4;
                      // public.parent is divided into schema and table. The ON DELETE action is
                      // not part of the reference.
                      d.references = FieldReference{"public", "parent", {"id"}};
                  })},
        {"\"A\" int", K::integer,
         declared(D::integer, "int",
                  [](auto& d) {
                      d.integerBytes = 4;
                      d.isUnquotedName = false;
                  })},
        {"a mood", K::unknown, declared(D::none, "mood")},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.definition);
        const auto schema = SQLCreateTableParser().parse("CREATE TABLE t (" + row.definition + ")");
        ASSERT_TRUE(schema);
        // Guards the access to fields[0], and shows that commas inside ENUM lists, CHECK
        // conditions and NUMERIC(4, 2) do not split the definition.
        ASSERT_EQ(schema->fields.size(), 1U);
        // The field's kind is checked apart from the declaration's because the two differ in
        // detail: jsonb is unknown here but json in the declaration.
        EXPECT_EQ(schema->fields[0].valueKind, row.kind);
        auto actual = schema->fields[0].declaration;
        // Each parsed item has its own id, which would make equality fail, so the expected id is
        // copied over first. Index 0 suffices because the array row has a single item.
        for (auto& item : actual.items) {
            item.id = row.expected.items[0].id;
        }
        // The text gives a readable difference, while the comparison after it also covers what
        // describe leaves out, such as an item's name and kind.
        EXPECT_EQ(describe(actual), describe(row.expected));
        EXPECT_EQ(actual, row.expected);
    }
}

// Table constraints, index lines and the table's name, schema and dialect.
TEST(SQLDeclarations, TableKeysAndIndexLines) {
    // The quoted `key` is a column, whereas the bare KEY in front of `idx_note` starts an index
    // line, so the quotes have to be considered before the word is taken as a keyword. Plain,
    // full-text and prefix indexes add neither fields nor unique keys.
    const auto schema = SQLCreateTableParser().parse(R"(CREATE TABLE `order_item` (
  `order_id` int unsigned NOT NULL,
  `line` smallint NOT NULL,
  `sku` varchar(12) NOT NULL,
  `note` text,
  `key` text,
  PRIMARY KEY (`order_id`, `line`),
  UNIQUE KEY `uq_sku` (`sku`),
  KEY `idx_note` (`note`(20)),
  FULLTEXT KEY `ft_note` (`note`),
  INDEX (`line`),
  CONSTRAINT `fk_order` FOREIGN KEY (`order_id`) REFERENCES `orders` (`id`),
  CONSTRAINT chk_line CHECK (line > 0 AND line <= 99)
))");
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->tableName, "order_item");
    EXPECT_EQ(schema->schemaName, std::nullopt);
    EXPECT_FALSE(schema->isUnquotedTableName);
    EXPECT_EQ(schema->sqlDialect, SQLDialect::mysql);
    EXPECT_EQ(names(schema->fields),
              (std::vector<std::string>{"order_id", "line", "sku", "note", "key"}));
    // A key over two columns is one TableKey in the order written; the field checks below expect
    // the mark on both members as well.
    EXPECT_EQ(schema->primaryKey, (TableKey{{"order_id", "line"}}));
    EXPECT_EQ(schema->uniqueKeys, (std::vector<TableKey>{{{"sku"}}}));
    ASSERT_EQ(schema->foreignKeys.size(), 1U);
    EXPECT_EQ(schema->foreignKeys[0].columns, (std::vector<std::string>{"order_id"}));
    EXPECT_EQ(schema->foreignKeys[0].target, (FieldReference{std::nullopt, "orders", {"id"}}));
    const auto& fields = schema->fields;
    EXPECT_TRUE(fields[0].declaration.isPrimaryKey);
    EXPECT_TRUE(fields[1].declaration.isPrimaryKey);
    EXPECT_TRUE(fields[2].declaration.isUnique);
    // A table-level foreign key over one column is also copied to that column's declaration, as if
    // REFERENCES stood in its definition.
    EXPECT_EQ(fields[0].declaration.references, schema->foreignKeys[0].target);
    // The CHECK names line without quotes although the column is declared as `line`, and its
    // bounds still reach that column: above 0, and up to and including 99.
    EXPECT_EQ(fields[1].declaration.minimum, 0);
    EXPECT_TRUE(fields[1].declaration.exclusiveMinimum);
    EXPECT_EQ(fields[1].declaration.maximum, 99);
    EXPECT_FALSE(fields[3].declaration.isUnquotedName);
}

TEST(SQLDeclarations, DialectFromMarksOfOneDatabase) {
    // Inference works on the raw text and does not need parse to succeed: the ENGINE=InnoDB
    // statement and the one after CREATE TYPE are not readable as tables. Marks inside a string
    // literal do not count, so 'ENGINE=x, `y`' stays ansi, and so do double quotes, which are
    // standard SQL.
    const std::pair<const char*, SQLDialect> table[] = {
        {"CREATE TABLE t (id int) ENGINE=InnoDB", SQLDialect::mysql},
        {"CREATE TABLE t (id int AUTO_INCREMENT)", SQLDialect::mysql},
        {"CREATE TABLE `t` (id int)", SQLDialect::mysql},
        {"CREATE TABLE t (id integer PRIMARY KEY AUTOINCREMENT)", SQLDialect::sqlite},
        {"CREATE TABLE t (id int PRIMARY KEY) WITHOUT ROWID", SQLDialect::sqlite},
        {"CREATE TABLE t (id serial)", SQLDialect::postgresql},
        {"CREATE TABLE public.t (id int)", SQLDialect::postgresql},
        {"CREATE TABLE t (a character varying(3), b text DEFAULT 'x'::text)",
         SQLDialect::postgresql},
        {"CREATE TYPE mood AS ENUM ('a'); CREATE TABLE t (m mood)", SQLDialect::postgresql},
        {"CREATE TABLE t (id int, note text DEFAULT 'ENGINE=x, `y`')", SQLDialect::ansi},
        {"CREATE TABLE \"T\" (id int)", SQLDialect::ansi},
    };
    for (const auto& [text, dialect] : table) {
        EXPECT_EQ(SQLCreateTableParser::inferDialect(text), dialect) << text;
    }
}
