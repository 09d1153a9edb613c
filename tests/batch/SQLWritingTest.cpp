/*
 * Checks the SQL writer by exact text: a CREATE TABLE statement is parsed into a schema, providers
 * with fixed values stand in for random data, and the generated rows go to a sink in memory. The
 * same schema gives both the mappings and the write options, so names, declared types and identity
 * columns reach the output the way they do from a real source. The last test leaves the writer out
 * and checks the conversion of JSON text to a PostgreSQL array directly.
 */
#include "batch/SQLWriting.h"

#include "BatchFixtures.h"
#include "batch/BatchOutput.h"
#include "intake/SQLCreateTableParser.h"

#include <gtest/gtest.h>

using namespace pelto;
using namespace pelto::testing;

namespace {

// One column per definition, each with a fixed value (nullopt: a null), read from a CREATE
// TABLE statement as a user's source would be.
struct Table {
    std::vector<FieldMapping> mappings;
    std::vector<AnyMockProvider> providers;
    ParsedSchema schema;
};

// The statement must parse, as the result is dereferenced at once, and values needs an entry for
// each parsed column, generated ones included, because it is indexed by column number.
Table table(const std::string& createTable, const std::vector<std::optional<std::string>>& values) {
    Table t;
    t.schema = *SQLCreateTableParser().parse(createTable);
    for (std::size_t c = 0; c < t.schema.fields.size(); ++c) {
        const int n = static_cast<int>(c);
        FieldMapping m =
            mapping(t.schema.fields[c].name, t.schema.fields[c].valueKind, uuidFrom(1000 + n));
        // Replaces the field the helper built from name and kind with the whole parsed one, so
        // that what else the declaration says stays with the mapping.
        m.field = t.schema.fields[c];
        t.mappings.push_back(m);
        t.providers.push_back(fixedProvider(n, values[c].value_or("")));
    }
    return t;
}

// Nulls are given by column position; the list may be shorter than the columns, and those past its
// end keep their provider's value.
std::string written(const Table& t, std::int64_t rows, const SQLWriteOptions& options,
                    const std::vector<bool>& nulls = {}) {
    RecordGenerator generator(t.mappings, t.providers, SupportedLocale::englishUS, 1);
    for (std::size_t c = 0; c < nulls.size(); ++c) {
        if (nulls[c]) {
            // A column source that returns false means null: {false, false, true} in the identity
            // test makes label NULL in each row.
            generator.setColumnSource(c, [](std::int64_t, std::string&) { return false; });
        }
    }
    StringSink sink;
    WriteOptions write;
    write.sql = options;
    writeOutput(sink, OutputFormat::sql, t.schema.tableName, generator, rows, write);
    return sink.take();
}

// The options keep what the schema says, such as identity columns; only the dialect is replaced,
// so one source can be written for several databases.
SQLWriteOptions in(SQLDialect dialect, const ParsedSchema& schema) {
    auto options = sqlWriteOptions(schema);
    options.dialect = dialect;
    return options;
}

} // namespace

// Names as the source wrote them, in each dialect's quotes; literals by the declared kind.
TEST(SQLWriting, IdentifiersAndLiteralsPerDialect) {
    const auto t = table("CREATE TABLE \"Film\" (film_id smallint, \"Title\" text, "
                         "rate numeric(4,2), ok boolean, raw bytea, tags text[], "
                         "made timestamp, note text, score int)",
                         {"7", "It's", "4.99", "true", "00ff", "[\"a\",\"b \\\"c\\\"\",null]",
                          "2024-01-02T03:04:05", "back\\slash", "12abc"});
    // MySQL reads a backslash in a string as an escape, so it is doubled there alone. The tags are
    // an array literal in PostgreSQL and JSON text elsewhere. The value 12abc is quoted although
    // score is an int, since bare it would not be a number.
    const std::pair<SQLDialect, std::string> expected[] = {
        {SQLDialect::postgresql,
         "INSERT INTO public.\"Film\" (film_id, \"Title\", rate, ok, raw, tags, made, note, score) "
         "VALUES\n(7, 'It''s', 4.99, true, '\\x00ff', '{\"a\",\"b \\\"c\\\"\",NULL}', "
         "'2024-01-02T03:04:05', 'back\\slash', '12abc');\n"},
        {SQLDialect::mysql,
         "INSERT INTO public.`Film` (film_id, `Title`, rate, ok, raw, tags, made, note, score) "
         "VALUES\n(7, 'It''s', 4.99, true, X'00ff', '[\"a\",\"b \\\\\"c\\\\\"\",null]', "
         "'2024-01-02 03:04:05', 'back\\\\slash', '12abc');\n"},
        {SQLDialect::sqlite,
         "INSERT INTO public.\"Film\" (film_id, \"Title\", rate, ok, raw, tags, made, note, score) "
         "VALUES\n(7, 'It''s', 4.99, true, X'00ff', '[\"a\",\"b \\\"c\\\"\",null]', "
         "'2024-01-02T03:04:05', 'back\\slash', '12abc');\n"},
    };
    for (const auto& [dialect, text] : expected) {
        auto options = in(dialect, t.schema);
        options.schemaName = "public";
        // Makes the schema name come out bare, as public, while Film keeps its quotes.
        options.isUnquotedSchemaName = true;
        EXPECT_EQ(written(t, 1, options), text) << rawValue(dialect);
    }
}

TEST(SQLWriting, NullsChunksIdentityAndGeneratedColumns) {
    // The provider value 2 for total must not appear: a generated column takes no inserted value.
    // An ALWAYS identity takes one only with OVERRIDING SYSTEM VALUE.
    const auto t = table("CREATE TABLE items (id integer GENERATED ALWAYS AS IDENTITY, "
                         "total numeric GENERATED ALWAYS AS (id * 2) STORED, label text)",
                         {"1", "2", "x"});
    auto options = in(SQLDialect::postgresql, t.schema);
    // Three rows at two per statement give one INSERT of two rows and one of one row. The setval
    // follows once, after the last; its false makes the next id exactly MAX(id) + 1.
    options.rowsPerInsert = 2;
    EXPECT_EQ(written(t, 3, options, {false, false, true}),
              "INSERT INTO items (id, label) OVERRIDING SYSTEM VALUE VALUES\n"
              "(1, NULL),\n(1, NULL);\n"
              "INSERT INTO items (id, label) OVERRIDING SYSTEM VALUE VALUES\n"
              "(1, NULL);\n"
              "SELECT setval(pg_get_serial_sequence('items', 'id'), COALESCE(MAX(id), 0) + 1, "
              "false) FROM items;\n");
    // MySQL numbers AUTO_INCREMENT columns on from the largest value by itself.
    const auto m = table("CREATE TABLE `Items` (ID int AUTO_INCREMENT, label text)", {"5", "a"});
    EXPECT_EQ(written(m, 2, sqlWriteOptions(m.schema)),
              "INSERT INTO `Items` (ID, label) VALUES\n(5, 'a'),\n(5, 'a');\n");
    // No rows means no text at all, not an INSERT without values.
    EXPECT_EQ(written(m, 0, sqlWriteOptions(m.schema)), "");
}

// Parts of a sharded run, written one after the other, are the whole output: statements are
// cut by the record's place in the whole run.
TEST(SQLWriting, ShardsCutStatementsWhereTheWholeRunDoes) {
    const auto t = table("CREATE TABLE t (id serial, label text)", {"1", "it's"});
    const RecordGenerator generator(t.mappings, t.providers, SupportedLocale::englishUS, 1);
    WriteOptions options;
    options.sql = in(SQLDialect::postgresql, t.schema);
    // Three rows per statement do not line up with four shards, so shards of the 7 and 9 row runs
    // begin or end inside a statement.
    options.sql.rowsPerInsert = 3;
    for (std::int64_t rows : {1, 7, 9}) {
        StringSink whole;
        writeOutput(whole, OutputFormat::sql, t.schema.tableName, generator, rows, options);
        std::string joined;
        for (std::int64_t i = 1; i <= 4; ++i) {
            options.shard = Shard{i, 4};
            StringSink part;
            writeOutput(part, OutputFormat::sql, t.schema.tableName, generator, rows, options);
            joined += part.text();
        }
        // The options are shared by the loop, so the shard must go before the next whole run is
        // written.
        options.shard.reset();
        EXPECT_EQ(joined, whole.text()) << rows;
    }
}

TEST(SQLWriting, PostgreSQLArrays) {
    // Nested arrays become nested braces, while an object inside an array becomes one quoted
    // element with its own quotes escaped. Text that is not a complete JSON array, such as an
    // object or a cut-off list, gives nullopt.
    const std::pair<const char*, std::optional<std::string>> table[] = {
        {"[1,2,3]", "{1,2,3}"},
        {"[]", "{}"},
        {"[[1,2],[3,4]]", "{{1,2},{3,4}}"},
        {"[\"a,b\", \"q\\\"\", \"\\\\\"]", "{\"a,b\",\"q\\\"\",\"\\\\\"}"},
        {"[true, null]", "{true,NULL}"},
        {"[{\"k\": [1]}]", "{\"{\\\"k\\\": [1]}\"}"},
        {"{\"a\": 1}", std::nullopt},
        {"[1,", std::nullopt},
        {"[x]", std::nullopt},
    };
    for (const auto& [json, array] : table) {
        EXPECT_EQ(postgresqlArrayText(json), array) << json;
    }
}
