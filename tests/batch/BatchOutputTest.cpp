/*
 * These tests pin the exact bytes the batch writers produce. Field mappings, linked to providers
 * by id, go into a RecordGenerator, or straight into the render helpers, and the resulting text is
 * compared with literals, with cells encoded one at a time, or with a second run under other
 * options. Sharding, worker threads, a small descriptor buffer and a known value alphabet must
 * leave the text unchanged, so many tests write the same records twice and compare. The later
 * tests take the cell encoders, the byte scan and the TypeScript naming on their own.
 */
#include "batch/BatchOutput.h"

#include "BatchFixtures.h"
#include "batch/OutputText.h"
#include "engine/LocalizedMockCatalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

using namespace pelto;
using namespace pelto::testing;

namespace {

// Shared input for most tests: a value that names its cell, a value that CSV, JSON and SQL must
// each escape in their own way, and a column with no provider. A mapping finds its provider by id,
// so the numbers passed to uuidFrom must stay at 1000 plus the provider's number.
struct Example {
    // Field 0 of record 1 reads "v1.0", so a misplaced record shows up in the text. The fixed name
    // carries a comma, a single quote and double quotes: the comma and double quotes force CSV
    // quoting, the double quotes a JSON escape, and the single quote a doubled one in SQL.
    std::vector<AnyMockProvider> providers{cellProvider(1, "v"),
                                           fixedProvider(2, "O'Brien, \"Jr\"")};
    // The last mapping names no provider, so its cells come out as the empty text. The first is an
    // integer column whose values are not integers: the TypeScript output has to turn "v0.0" into
    // 0, while the other formats keep the text.
    std::vector<FieldMapping> mappings{
        mapping("id", FieldValueKind::integer, uuidFrom(1001)),
        mapping("full name", FieldValueKind::string, uuidFrom(1002)),
        mapping("note", FieldValueKind::string, std::nullopt),
    };
};

} // namespace

// Both records go through all four renderers with literal expectations, so a changed space, comma
// or line end fails here. Many later tests only compare two runs with each other and would miss a
// change that affects both alike.
TEST(BatchOutput, GoldenTexts) {
    const Example e;
    EXPECT_EQ(renderJSON(e.mappings, e.providers, 2, SupportedLocale::englishUS, 1),
              "[\n"
              "  {\n"
              "    \"id\": \"v0.0\",\n"
              "    \"full name\": \"O'Brien, \\\"Jr\\\"\",\n"
              "    \"note\": \"\"\n"
              "  },\n"
              "  {\n"
              "    \"id\": \"v1.0\",\n"
              "    \"full name\": \"O'Brien, \\\"Jr\\\"\",\n"
              "    \"note\": \"\"\n"
              "  }\n"
              "]\n");
    // The empty text is a quoted empty cell (an unquoted one is a null).
    EXPECT_EQ(renderCSV(e.mappings, e.providers, 2, SupportedLocale::englishUS, 1),
              "id,full name,note\n"
              "v0.0,\"O'Brien, \"\"Jr\"\"\",\"\"\n"
              "v1.0,\"O'Brien, \"\"Jr\"\"\",\"\"\n");
    // Only the single quote is doubled in a SQL literal; the double quotes pass through.
    // Identifiers are the reverse and stand in double quotes. The statement ends with a semicolon
    // after the last row, the earlier row with a comma.
    EXPECT_EQ(
        renderSQL(std::string("users"), e.mappings, e.providers, 2, SupportedLocale::englishUS, 1),
        "INSERT INTO \"users\" (\"id\", \"full name\", \"note\") VALUES\n"
        "('v0.0', 'O''Brien, \"Jr\"', ''),\n"
        "('v1.0', 'O''Brien, \"Jr\"', '');\n");
    // The table name "users" gives the type User and the plural names createUsers and users. Only
    // "full name" needs quotes as a key. The overrides are spread last in the returned object, so
    // a caller's value wins over the generated default.
    EXPECT_EQ(renderTypeScript(std::string("users"), e.mappings, e.providers, 2,
                               SupportedLocale::englishUS, 1),
              "export type User = {\n"
              "  id: number;\n"
              "  \"full name\": string;\n"
              "  note: string;\n"
              "};\n"
              "\n"
              "export function createUser(overrides: Partial<User> = {}): User {\n"
              "  return {\n"
              "    id: 0,\n"
              "    \"full name\": \"O'Brien, \\\"Jr\\\"\",\n"
              "    note: \"\",\n"
              "    ...overrides,\n"
              "  };\n"
              "}\n"
              "\n"
              "export function createUsers(count = 2, overrides: Partial<User> = {}): User[] {\n"
              "  return Array.from({ length: count }, () => createUser(overrides));\n"
              "}\n"
              "\n"
              "export const users: User[] = [\n"
              "  {\n"
              "    id: 0,\n"
              "    \"full name\": \"O'Brien, \\\"Jr\\\"\",\n"
              "    note: \"\",\n"
              "  },\n"
              "  {\n"
              "    id: 0,\n"
              "    \"full name\": \"O'Brien, \\\"Jr\\\"\",\n"
              "    note: \"\",\n"
              "  }\n"
              "];\n");
}

// A count of zero or below means no records, and each format has its own form for that: JSON an
// empty array, CSV just its header, SQL nothing at all, since an INSERT without rows is not a
// statement.
TEST(BatchOutput, NoRecordsAndNoFields) {
    const Example e;
    const auto en = SupportedLocale::englishUS;
    EXPECT_EQ(renderJSON(e.mappings, e.providers, 0, en, 1), "[]\n");
    EXPECT_EQ(renderCSV(e.mappings, e.providers, -4, en, 1), "id,full name,note\n");
    EXPECT_EQ(renderSQL(std::nullopt, e.mappings, e.providers, 0, en, 1), "");
    // A record without fields leaves one empty line between its braces.
    EXPECT_EQ(renderJSON({}, e.providers, 1, en, 1), "[\n  {\n\n  }\n]\n");
    // A table name made of white space counts as no name and falls back to mock_table.
    EXPECT_EQ(renderSQL(std::string(" \n"), {e.mappings[0]}, e.providers, 1, en, 1),
              "INSERT INTO \"mock_table\" (\"id\") VALUES\n('v0.0');\n");
    // TypeScript keeps one block built from empty values.
    const auto ts = renderTypeScript(std::nullopt,
                                     {mapping("n", FieldValueKind::decimal, std::nullopt),
                                      mapping("ok", FieldValueKind::boolean, std::nullopt),
                                      mapping("s", FieldValueKind::date, std::nullopt)},
                                     e.providers, 0, en, 1);
    // With a count of 0 the TypeScript text is still complete: the fallback names are used, the
    // default count becomes 1, and the single block holds each kind's value for an empty text,
    // here 0, false and "".
    EXPECT_NE(ts.find("export type MockRecord = {"), std::string::npos);
    EXPECT_NE(ts.find("createMockRecords(count = 1,"), std::string::npos);
    EXPECT_NE(ts.find("export const mockRecords: MockRecord[] = [\n  {\n    n: 0,\n    ok: "
                      "false,\n    s: \"\",\n  }\n];\n"),
              std::string::npos)
        << ts;
}

// These options are reachable through writeOutput and not through the render helpers used above,
// so the lambda wraps it with a fresh sink for each call.
TEST(BatchOutput, JSONLinesAndCSVWithoutHeader) {
    const Example e;
    const RecordGenerator generator(e.mappings, e.providers, SupportedLocale::englishUS, 1);
    const auto text = [&](OutputFormat format, std::int64_t count, const WriteOptions& options) {
        StringSink sink;
        writeOutput(sink, format, std::nullopt, generator, count, options);
        return sink.take();
    };
    EXPECT_EQ(text(OutputFormat::jsonLines, 2, {}),
              "{\"id\":\"v0.0\",\"full name\":\"O'Brien, \\\"Jr\\\"\",\"note\":\"\"}\n"
              "{\"id\":\"v1.0\",\"full name\":\"O'Brien, \\\"Jr\\\"\",\"note\":\"\"}\n");
    // JSON Lines has no surrounding text, so no records means no bytes. CSV without its header
    // behaves the same way below.
    EXPECT_EQ(text(OutputFormat::jsonLines, 0, {}), "");
    WriteOptions noHeader;
    noHeader.csvHeader = false;
    EXPECT_EQ(text(OutputFormat::csv, 2, noHeader), "v0.0,\"O'Brien, \"\"Jr\"\"\",\"\"\n"
                                                    "v1.0,\"O'Brien, \"\"Jr\"\"\",\"\"\n");
    EXPECT_EQ(text(OutputFormat::csv, 0, noHeader), "");
    // The first record's index moves the records, not the text around them.
    WriteOptions from3;
    // Record 3 becomes the first one written, so its cell reads "v3.0", while the header still
    // appears once ahead of it.
    from3.firstRecord = 3;
    EXPECT_EQ(text(OutputFormat::csv, 1, from3),
              "id,full name,note\nv3.0,\"O'Brien, \"\"Jr\"\"\",\"\"\n");
    // The two records have the indexes INT64_MAX - 1 and INT64_MAX. The last one is still
    // representable, but the position after it is not, so a loop that computes first + count as
    // its end would overflow here.
    from3.firstRecord = INT64_MAX - 1;
    EXPECT_EQ(text(OutputFormat::sql, 2, from3),
              "INSERT INTO \"mock_table\" (\"id\", \"full name\", \"note\") VALUES\n"
              "('v9223372036854775806.0', 'O''Brien, \"Jr\"', ''),\n"
              "('v9223372036854775807.0', 'O''Brien, \"Jr\"', '');\n");
}

// Records whose values need no escaping are written in one piece, the others cell by cell:
// both must read as each cell encoded on its own, wherever in the record the odd value sits.
TEST(BatchOutput, RecordsWrittenWholeOrCellByCellReadTheSame) {
    // Each row mixes plain cells with ones that need escaping in at least one format, at the
    // first, middle or last place. Some are special in one format only: "a/b" is escaped in JSON
    // but plain in CSV, and "-5" gets the formula guard in CSV alone. The final row holds a byte
    // that is not valid UTF-8.
    const std::vector<std::vector<std::string>> rows{
        {"a", "bb", "ccc"},
        {"", "", ""},
        {"x,y", "plain", "p"},
        {"p", "say \"hi\"", "p"},
        {"p", "p", "line\nbreak"},
        {"-5", "p", "p"},
        {"p", "=SUM(A1)", "@x"},
        {"p", "+1", "p"},
        {"Müller", "p", "p"},
        {"p", "O'Brien", "a/b"},
        {"p", "tab\there", "back\\slash"},
        {"p", "p", "\xFF"},
    };
    const std::vector<std::string> names{"a", "b b", "c"};
    for (const auto& row : rows) {
        std::vector<AnyMockProvider> providers;
        std::vector<FieldMapping> mappings;
        // Column c is bound to provider id 1000 + c, and each provider repeats its text for every
        // record. Both records written below are therefore equal, and the expected text can repeat
        // one encoded line.
        for (int c = 0; c < 3; ++c) {
            providers.push_back(fixedProvider(c, row[static_cast<std::size_t>(c)]));
            mappings.push_back(mapping(names[static_cast<std::size_t>(c)], FieldValueKind::string,
                                       uuidFrom(1000 + c)));
        }
        const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, 1);
        const auto text = [&](OutputFormat format) {
            StringSink sink;
            writeOutput(sink, format, std::string("t"), generator, 2);
            return sink.take();
        };
        // Builds the expected record the slow way, encoding every cell by itself and placing the
        // separator between cells but not before the first. It shares the encoders with the writer
        // but not the decision to write a record in one piece.
        const auto joined = [&](const auto& encode, std::string_view separator) {
            std::string line;
            for (std::size_t c = 0; c < 3; ++c) {
                line += (c > 0 ? std::string(separator) : std::string()) + encode(c);
            }
            return line;
        };
        // escapeCSVCell returns an empty text for an empty input, while the writer puts a quoted
        // empty cell there, so that case is spelled out here.
        const std::string csv = joined(
            [&](std::size_t c) { return row[c].empty() ? "\"\"" : escapeCSVCell(row[c]); }, ",");
        EXPECT_EQ(text(OutputFormat::csv), "a,b b,c\n" + csv + "\n" + csv + "\n");
        const std::string jsonLine =
            "{" +
            joined(
                [&](std::size_t c) {
                    return encodeJSONString(names[c]) + ":" + encodeJSONString(row[c]);
                },
                ",") +
            "}\n";
        EXPECT_EQ(text(OutputFormat::jsonLines), jsonLine + jsonLine);
        const std::string object =
            "  {\n" +
            joined(
                [&](std::size_t c) {
                    return "    " + encodeJSONString(names[c]) + ": " + encodeJSONString(row[c]);
                },
                ",\n") +
            "\n  }";
        EXPECT_EQ(text(OutputFormat::json), "[\n" + object + ",\n" + object + "\n]\n");
        const std::string values =
            "(" + joined([&](std::size_t c) { return quoteLiteral(row[c]); }, ", ") + ")";
        EXPECT_EQ(text(OutputFormat::sql), "INSERT INTO \"t\" (\"a\", \"b b\", \"c\") VALUES\n" +
                                               values + ",\n" + values + ";\n");
    }
}

// A value ending in a cut sequence next to one of continuation bytes: joined, the two make a
// character, alone each is ill-formed and must come out as U+FFFD.
TEST(BatchOutput, CutSequencesAcrossValuesStayIllFormed) {
    // The second literal is split because a hex escape takes as many hex digits as follow: "\xA9b"
    // would be read as one escape, as b is itself a hex digit.
    const std::vector<AnyMockProvider> providers{fixedProvider(1, "a\xC3"), fixedProvider(2, "\xA9"
                                                                                             "b")};
    const std::vector<FieldMapping> mappings{mapping("x", FieldValueKind::string, uuidFrom(1001)),
                                             mapping("y", FieldValueKind::string, uuidFrom(1002))};
    const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, 1);
    for (const auto format : {OutputFormat::csv, OutputFormat::json, OutputFormat::jsonLines,
                              OutputFormat::sql, OutputFormat::typescript}) {
        StringSink sink;
        writeOutput(sink, format, std::string("t"), generator, 2);
        const std::string text = sink.take();
        SCOPED_TRACE(text);
        EXPECT_TRUE(isValidUTF8(text));
        // C3 A9 is the character formed by the last byte of one value and the first of the next.
        // Finding it would mean the two values were checked as one run of text. The search below
        // expects the replacement character right after the "a" instead.
        EXPECT_EQ(text.find("\xC3\xA9"), std::string::npos) << "joined into \"\xC3\xA9\"";
        EXPECT_NE(text.find("a\xEF\xBF\xBD"), std::string::npos);
    }
}

// Concatenated in order, the shards must equal the unsharded output, which means that opening
// text, separators and closing text each appear in just one place. The count of 0 covers shards
// that hold no records but must still add up to a complete empty document.
TEST(BatchOutput, ShardsOfEveryFormatConcatenateToTheWholeOutput) {
    const Example e;
    const RecordGenerator generator(e.mappings, e.providers, SupportedLocale::englishUS, 9);
    for (auto format : {OutputFormat::json, OutputFormat::jsonLines, OutputFormat::csv,
                        OutputFormat::sql, OutputFormat::typescript}) {
        for (std::int64_t count : {0, 5000}) {
            WriteOptions options;
            // A negative start gives the records the indexes -2 to 4997. Shard ranges count from
            // 0, so this also checks that the offset is added to them and is not taken as a
            // position within the whole.
            options.firstRecord = -2;
            StringSink whole;
            writeOutput(whole, format, std::string("people"), generator, count, options);
            // With worker threads, so that parts made in blocks out of order still join.
            options.workerThreads = 2;
            std::string joined;
            for (std::int64_t i = 1; i <= 3; ++i) {
                // Shards are numbered from 1, so the last of three is Shard{3, 3}.
                options.shard = Shard{i, 3};
                StringSink part;
                writeOutput(part, format, std::string("people"), generator, count, options);
                joined += part.text();
            }
            EXPECT_EQ(joined, whole.text()) << rawValue(format) << " " << count;
        }
    }
}

// Ranges are half open and count from 0. Each shard begins where the one before it ended, the last
// ends at the row count, and sizes differ by at most one: 10 rows in 7 shards gives sizes of 1 and
// 2. INT64_MAX for rows and shards catches arithmetic that multiplies the two without a wider
// type.
TEST(BatchOutput, ShardRangesCoverTheRecordsInOrder) {
    for (std::int64_t rows :
         {std::int64_t{0}, std::int64_t{1}, std::int64_t{10}, std::int64_t{1001}, INT64_MAX}) {
        for (std::int64_t k : {std::int64_t{1}, std::int64_t{2}, std::int64_t{7}, INT64_MAX}) {
            std::int64_t end = 0;
            std::int64_t smallest = INT64_MAX;
            std::int64_t largest = 0;
            // Every shard of a few, else the first and last few of a huge count.
            std::vector<std::int64_t> shards;
            for (std::int64_t i = 1; i <= std::min<std::int64_t>(k, 4); ++i) {
                shards.push_back(i);
            }
            // For 7 shards the first loop adds 1 to 4, this one 5 and 6, and the last is pushed
            // separately. The start of max(k - 3, 5) prevents duplicates. Stopping at k - 1
            // matters when k is INT64_MAX, since a loop running up to k itself would overflow its
            // counter.
            for (std::int64_t i = std::max<std::int64_t>(k - 3, 5); k > 4 && i <= k - 1; ++i) {
                shards.push_back(i);
            }
            if (k > 4) {
                shards.push_back(k);
            }
            for (std::int64_t i : shards) {
                const auto range = recordsOf(Shard{i, k}, rows);
                // Adjacency is checked only where the list holds every shard. With a huge count
                // the list jumps from shard 4 to k - 3, so the previous end says nothing about the
                // next begin.
                if (i == 1 || k <= 16) {
                    EXPECT_EQ(range.begin, i == 1 ? 0 : end) << rows << " " << i << "/" << k;
                }
                end = range.end;
                smallest = std::min(smallest, range.size());
                largest = std::max(largest, range.size());
            }
            // The last entry in the list is shard k in every case, so end now holds the end of the
            // final shard and must equal the row count.
            EXPECT_EQ(end, rows) << rows << " " << k;
            EXPECT_LE(largest - smallest, 1) << rows << " " << k;
        }
    }
}

TEST(BatchOutput, AShardsContractCoversItsOwnRecords) {
    const Example e;
    const RecordGenerator generator(e.mappings, e.providers, SupportedLocale::englishUS, 9);
    // "full name" holds one value in every record: unique in a shard of one record only.
    const std::vector<BatchFieldRule> rules{{"full name", true, false}};
    // Without a shard the three records repeat one name and uniqueness fails, hence 0. Shard 1 of
    // 3 holds a single record, so nothing repeats and 1 rule passes. Shard 2 of 2 is expected to
    // fail, which requires it to be the larger half, with two of the three records.
    for (const auto& [shard, uniquePassed] :
         {std::pair{std::optional<Shard>(), 0}, std::pair{std::optional(Shard{1, 3}), 1},
          std::pair{std::optional(Shard{2, 2}), 0}}) {
        // The validator collects results across a whole writeOutput call, so each case needs a new
        // one; a reused validator would see values from the previous shard as duplicates.
        ContractValidator validator(e.mappings, rules);
        WriteOptions options;
        options.validator = &validator;
        options.shard = shard;
        StringSink sink;
        writeOutput(sink, OutputFormat::csv, std::nullopt, generator, 3, options);
        EXPECT_EQ(validator.result().uniquePassed, uniquePassed) << (shard ? shard->index : 0);
    }
}

// The text collected in memory is the reference. The same 5000 records are then written with
// worker threads, and once more through a real file descriptor, and each result must match it byte
// for byte.
TEST(BatchOutput, StreamingToADescriptorGivesTheSameBytes) {
    const Example e;
    RecordGenerator generator(e.mappings, e.providers, SupportedLocale::englishUS, 9);
    for (auto format : allOutputFormats) {
        StringSink text;
        writeOutput(text, format, std::string("people"), generator, 5000);
        // Worker threads change nothing in the text, whatever their number.
        for (unsigned threads : {1U, 3U, 7U}) {
            StringSink parallel;
            WriteOptions options;
            options.workerThreads = threads;
            writeOutput(parallel, format, std::string("people"), generator, 5000, options);
            EXPECT_EQ(parallel.text(), text.text()) << rawValue(format) << " " << threads;
        }
        std::FILE* file = std::tmpfile();
        {
            // A small buffer forces many flushes, some in the middle of a record.
            FileDescriptorSink sink(fileno(file), 97);
            writeOutput(sink, format, std::string("people"), generator, 5000);
            // Bytes still waiting in the sink's buffer reach the file only on a flush, so it has
            // to come before the file is read back. The return value also reports whether the
            // writes succeeded.
            ASSERT_TRUE(sink.flush());
        }
        // The sink wrote through the descriptor that the FILE shares, which leaves the file
        // position at the end. Without going back to the start, the loop below would read nothing.
        std::rewind(file);
        std::string streamed;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) {
            streamed.append(buffer, n);
        }
        std::fclose(file);
        EXPECT_EQ(streamed, text.text()) << rawValue(format);
    }
}

// Uniqueness depends on all records together, so a validator fed from blocks made on different
// threads must still reach the result of a single pass. "id" differs in every record and "full
// name" never does, so the rules cover both a passing and a failing column.
TEST(BatchOutput, ValidationWhileWritingIsTheSameOnWorkerThreads) {
    const Example e;
    const RecordGenerator generator(e.mappings, e.providers, SupportedLocale::englishUS, 9);
    const std::vector<BatchFieldRule> rules{{"id", true, false}, {"full name", true, false}};
    const BatchContractValidation expected{2, 3, 1, 2, 1, 3};
    for (unsigned threads : {0U, 1U, 2U}) {
        ContractValidator validator(e.mappings, rules);
        WriteOptions options;
        options.validator = &validator;
        options.workerThreads = threads;
        StringSink sink;
        writeOutput(sink, OutputFormat::json, std::nullopt, generator, 5000, options);
        EXPECT_EQ(validator.result(), expected) << threads;
    }
}

// In C++ an exception that leaves a thread's own function ends the process, so the writer has to
// carry it over to the calling thread. The throw comes at record 7000 of 100'000, after work has
// started and with most of it still to do; other threads must stop rather than hang or finish the
// rest.
TEST(BatchOutput, AFailingGeneratorStopsEveryThreadAndReachesTheCaller) {
    const std::vector<AnyMockProvider> providers{
        provider(1, "fails", [](const GenerationContext& c) -> std::string {
            if (c.recordIndex == 7000) {
                throw std::runtime_error("generator failed");
            }
            return "x";
        })};
    const std::vector<FieldMapping> mappings{mapping("a", FieldValueKind::string, uuidFrom(1001))};
    const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, 1);
    // 0 runs without worker threads, so the same exception type is expected whether or not it has
    // to cross from one thread to another.
    for (unsigned threads : {0U, 1U, 2U, 7U}) {
        StringSink sink;
        WriteOptions options;
        options.workerThreads = threads;
        EXPECT_THROW(
            writeOutput(sink, OutputFormat::csv, std::nullopt, generator, 100'000, options),
            std::runtime_error)
            << threads;
    }
}

// Block size has to follow the bytes produced and not just the number of records; otherwise memory
// use would grow with the size of the values.
TEST(BatchOutput, HugeValuesAreWrittenInSmallBlocks) {
    // Custom providers can make values of a megabyte: blocks then hold a record or two, not a
    // thousand, whatever the number of threads.
    struct LargestWrite final : OutputSink {
        // Keeps only the size of the largest single write and drops the text, so the test itself
        // does not hold the 40 MiB of output.
        void write(std::string_view text) override { largest = std::max(largest, text.size()); }
        std::size_t largest = 0;
    };
    const std::vector<AnyMockProvider> providers{fixedProvider(1, std::string(1 << 20, 'x'))};
    const std::vector<FieldMapping> mappings{mapping("a", FieldValueKind::string, uuidFrom(1001))};
    const RecordGenerator generator(mappings, providers, SupportedLocale::englishUS, 1);
    for (unsigned threads : {0U, 2U}) {
        LargestWrite sink;
        WriteOptions options;
        options.workerThreads = threads;
        writeOutput(sink, OutputFormat::csv, std::nullopt, generator, 40, options);
        // A row is 1,048,576 bytes plus its line end. Two rows in one write make 2,097,154 bytes,
        // below the limit of 3,145,728; three make 3,145,731 and would fail.
        EXPECT_LT(sink.largest, std::size_t{3} << 20) << threads;
    }
}

// A consumer that goes away early must end the run soon after the first failed write. The billion
// records requested could not be generated in a reasonable test time, so a writer that ignored the
// failure would appear to hang.
TEST(BatchOutput, ClosedPipeStopsTheRendererCleanly) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Closing the read end before anything is written makes the first real write to the pipe fail,
    // with no dependence on timing.
    close(fds[0]);
    // By default SIGPIPE would kill the test process on that write. When it is ignored, write
    // returns an error with errno set to EPIPE, which is the value the sink is expected to report.
    // The setting applies to the whole process and is not put back.
    std::signal(SIGPIPE, SIG_IGN);
    const Example e;
    // One sink serves both passes. The run with worker threads therefore starts on a sink that has
    // already failed and must stop for that reason too. The buffer of 64 bytes makes the first
    // write happen after a few records.
    FileDescriptorSink sink(fds[1], 64);
    std::int64_t written = 0;
    for (unsigned threads : {0U, 2U}) {
        WriteOptions options;
        // Holds the last count reported. It is not reset between the passes, so a pass that
        // reports nothing leaves the earlier value in place.
        options.progress = [&written](std::int64_t n) { written = n; };
        options.workerThreads = threads;
        writeOutput(sink, OutputFormat::csv, std::nullopt,
                    RecordGenerator(e.mappings, e.providers, SupportedLocale::englishUS, 1),
                    1'000'000'000, options);
        EXPECT_TRUE(sink.failed());
        EXPECT_EQ(sink.error(), EPIPE);
        EXPECT_LT(written, 10'000) << threads;
    }
    close(fds[1]);
}

// Each input is paired with its CSV and JSON form. The CSV guard puts a single quote before a
// leading -, =, + or @, which spreadsheets may take as the start of a formula; "a-b" stays as it
// is because the sign is not first. For "=1,2" the guard goes inside the quotes that the comma
// requires.
TEST(BatchOutput, CellEncodings) {
    const struct {
        const char* input;
        const char* csv;
        const char* json;
    } table[] = {
        {"-12", "'-12", "\"-12\""},
        {"=SUM(A1)", "'=SUM(A1)", "\"=SUM(A1)\""},
        {"+1", "'+1", "\"+1\""},
        {"@me", "'@me", "\"@me\""},
        {"a-b", "a-b", "\"a-b\""},
        {"=1,2", "\"'=1,2\"", "\"=1,2\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \\\"hi\\\"\""},
        {"two\nlines", "\"two\nlines\"", "\"two\\nlines\""},
        {"cr\r", "\"cr\r\"", "\"cr\\r\""},
        {"a/b", "a/b", "\"a\\/b\""},
        {"tab\there", "tab\there", "\"tab\\there\""},
        {"back\\slash", "back\\slash", "\"back\\\\slash\""},
        {"\x01\x1f\b\f", "\x01\x1f\b\f", "\"\\u0001\\u001f\\b\\f\""},
        {"Çetin ünal", "Çetin ünal", "\"Çetin ünal\""},
        {"bad \xC3\x28 byte", "bad \xEF\xBF\xBD( byte", "\"bad \xEF\xBF\xBD( byte\""},
        {"", "", "\"\""},
    };
    // Only the broken part of ill-formed input is replaced: in C3 28 the first byte becomes U+FFFD
    // and the "(" after it survives. CSV passes tabs and other control characters through, while
    // JSON escapes them.
    for (const auto& row : table) {
        EXPECT_EQ(escapeCSVCell(row.input), row.csv) << row.input;
        EXPECT_EQ(encodeJSONString(row.input), row.json) << row.input;
    }
    EXPECT_EQ(quoteIdentifier("we\"ird"), "\"we\"\"ird\"");
    EXPECT_EQ(quoteLiteral("O'Brien"), "'O''Brien'");
    // The formula guard applies to header cells too.
    const auto csv = renderCSV({mapping("=cmd", FieldValueKind::string, std::nullopt)}, {}, 0,
                               SupportedLocale::englishUS, 1);
    EXPECT_EQ(csv, "'=cmd\n");
}

TEST(BatchOutput, ValuesKnownToNeedNoEscapeAreWrittenAsTheCheckedOnes) {
    // A list provider that says what its values are made of lets the writers skip looking at
    // them; each list here holds one value that some format must escape or guard, next to a
    // non-ASCII one. Known or unknown alphabet, every format writes the same bytes.
    const std::vector<std::vector<std::string>> lists{
        {"plain", "Çetin Kaya"},  {"plain", "a,b"},    {"plain", "-5"},
        {"plain", "=1+1"},        {"plain", "@x"},     {"plain", "say \"hi\""},
        {"plain", "a/b"},         {"plain", "back\\"}, {"plain", "tab\t"},
        {"plain", "line\nbreak"}, {"plain", "cr\r"},   {"plain", "bad \xC3("},
        {"plain", "it's"},        {"plain", "\u2028"}};
    for (const auto& list : lists) {
        // Both list providers share this function, and their columns sit at the same position
        // under the same seed, so they draw the same values. Any difference in the output can then
        // come only from how the values are written.
        const auto append = [list](const GenerationContext& c, std::string& out) {
            out += randomElement(c, "list", list);
        };
        const std::vector<AnyMockProvider> providers{
            provider(1, "known",
                     AppendingGenerator{append, inEveryLocale(ValueAlphabet::of(list))}),
            provider(2, "unknown", AppendingGenerator{append, {}}),
            provider(3, "uuid", *LocalizedMockCatalog::generatedGenerator("uuid"))};
        // Takes 1 for the provider with a stated alphabet or 2 for the one without, and puts that
        // list in column 1, between a UUID column and an empty one. A record thus mixes columns
        // that differ in what is known about them.
        const auto columns = [](int listProvider) {
            return std::vector<FieldMapping>{
                mapping("id", FieldValueKind::string, uuidFrom(1003)),
                mapping("value", FieldValueKind::string, uuidFrom(1000 + listProvider)),
                mapping("none", FieldValueKind::string, std::nullopt)};
        };
        const RecordGenerator known(columns(1), providers, SupportedLocale::englishUS, 5);
        const RecordGenerator unknown(columns(2), providers, SupportedLocale::englishUS, 5);
        // Confirms that the two generators really differ in what they know about column 1. If both
        // had an alphabet, or neither did, the comparison below would pass without testing
        // anything.
        ASSERT_TRUE(known.columnAlphabet(1));
        ASSERT_FALSE(unknown.columnAlphabet(1));
        for (auto format : allOutputFormats) {
            StringSink expected;
            writeOutput(expected, format, std::string("t"), unknown, 50);
            StringSink written;
            writeOutput(written, format, std::string("t"), known, 50);
            EXPECT_EQ(written.text(), expected.text()) << rawValue(format) << " " << list[1];
        }
    }
}

TEST(OutputText, ShortCopiesMoveEveryByteAndNoMore) {
    // Each size takes its own path of overlapping moves; the source is exactly `size` bytes on
    // the heap, so a read past it shows under the address sanitizer.
    for (std::size_t size = 0; size <= 100; ++size) {
        std::vector<char> from(size);
        for (std::size_t i = 0; i < size; ++i) {
            from[i] = static_cast<char>('A' + i % 26);
        }
        // Eight dots on either side of the target reveal a write outside it. The letters repeat
        // every 26 bytes, so a chunk of 8, 16 or 32 bytes copied to the wrong place shows up as a
        // different letter.
        std::string to(size + 16, '.');
        output::copyBytes(to.data() + 8, from.data(), size);
        EXPECT_EQ(to,
                  std::string(8, '.') + std::string(from.begin(), from.end()) + std::string(8, '.'))
            << size;
    }
}

TEST(OutputText, PlainTextScanSeesEveryByteInEveryPosition) {
    // The scan reads sixteen bytes at a time: every byte value must be seen at every position
    // of a chunk and of the tail, whatever its neighbours, for each format's set of specials.
    for (const char filler : {'a', '!', '\x7f'}) {
        // The lengths lie on both sides of 8 and 16 and include tails after one or two full
        // chunks: 17 is one chunk and a byte, 33 is two and a byte.
        for (const std::size_t length : {1U, 2U, 3U, 4U, 5U, 7U, 8U, 9U, 15U, 16U, 17U, 23U, 33U}) {
            for (std::size_t position = 0; position < length; ++position) {
                for (int byte = 0; byte < 256; ++byte) {
                    std::string text(length, filler);
                    text[position] = static_cast<char>(byte);
                    const bool json =
                        byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\' && byte != '/';
                    // The first template argument is the lowest byte accepted, and the rest are
                    // the specials. The extra parentheses are needed because the macro would
                    // otherwise split its arguments at the commas in the template list.
                    ASSERT_EQ((output::isPlainASCII<0x20, '"', '\\', '/'>(text)), json)
                        << byte << " at " << position << " of " << length;
                    // The CSV set has no lower limit, so NUL and tab count as plain. Formula signs
                    // such as '=' do too, because they matter only at the start of a cell and this
                    // scan does not consider position.
                    const bool csv =
                        byte < 0x80 && byte != ',' && byte != '"' && byte != '\n' && byte != '\r';
                    ASSERT_EQ((output::isPlainASCII<0, ',', '"', '\n', '\r'>(text)), csv)
                        << byte << " at " << position << " of " << length;
                }
            }
        }
    }
}

// Underscores and dots separate words; each gets a capital first letter and lower case after it,
// so "UserRecord" is one word and becomes "Userrecord". The end is made singular: "companies"
// gives "Company", while "status" and "address" keep their s. "ies" is too short for the y rule
// and loses just its s, and a capital ß becomes "SS".
TEST(TypeScriptOutput, TypeNamesFromTables) {
    const struct {
        std::optional<std::string> table;
        const char* type;
    } table[] = {
        {"users", "User"},
        {"companies", "Company"},
        {"user_accounts", "UserAccount"},
        {"status", "Status"},
        {"UserRecord", "Userrecord"},
        {"address", "Address"},
        {std::nullopt, "MockRecord"},
        {"  ", "MockRecord"},
        {"ies", "Ie"},
        {"s", "S"},
        {"__", "MockRecord"},
        {"public.orders", "PublicOrder"},
        {" straße ", "Straße"},
        {"ßtraße", "SStraße"},
        {"çiçekler", "Çiçekler"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(typeNameFromTable(row.table), row.type) << row.table.value_or("(none)");
    }
    // The singular type and the plural function and constant must agree within one file, and
    // "companies" has a plural that adding an s to "Company" would not give.
    const auto ts =
        renderTypeScript(std::string("companies"), {}, {}, 1, SupportedLocale::englishUS, 1);
    EXPECT_NE(ts.find("export function createCompany(overrides: Partial<Company>"),
              std::string::npos);
    EXPECT_NE(ts.find("export function createCompanies(count = 1,"), std::string::npos);
    EXPECT_NE(ts.find("export const companies: Company[] = ["), std::string::npos);
}

// A value becomes a literal of its column's kind only if its whole text parses: "5.0" is no
// integer and " 1.5" no decimal, so both give 0. Integers cover the signed 64-bit range, and one
// above the maximum gives 0 too. Booleans are laxer, with surrounding space and letter case
// ignored, yet "yes" is false.
TEST(TypeScriptOutput, LiteralsAndKeys) {
    using K = FieldValueKind;
    const struct {
        const char* value;
        K kind;
        const char* literal;
    } table[] = {
        {"007", K::integer, "7"},
        {"+5", K::integer, "5"},
        {"-0", K::integer, "0"},
        {"5.0", K::integer, "0"},
        {"", K::integer, "0"},
        {"9223372036854775807", K::integer, "9223372036854775807"},
        {"-9223372036854775808", K::integer, "-9223372036854775808"},
        {"9223372036854775808", K::integer, "0"},
        {"3.50", K::decimal, "3.5"},
        {"2.0", K::decimal, "2"},
        {"1e20", K::decimal, "100000000000000000000"},
        {"-0.0", K::decimal, "-0"},
        {"0.1", K::decimal, "0.1"},
        {"0.0001", K::decimal, "0.0001"},
        {"0.00001", K::decimal, "1e-05"},
        {"inf", K::decimal, "inf"},
        {"-infinity", K::decimal, "-inf"},
        {"nan", K::decimal, "nan"},
        {"abc", K::decimal, "0"},
        {" 1.5", K::decimal, "0"},
        {"yes", K::boolean, "false"},
        {"", K::boolean, "false"},
        {" TRUE \n", K::boolean, "true"},
        {"1", K::boolean, "true"},
        {"2026-01-02", K::date, "\"2026-01-02\""},
        {"{}", K::unknown, "\"{}\" as unknown"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(typeScriptLiteral(row.value, row.kind), row.literal) << row.value;
    }
    // A key stays bare when it is a plain identifier, which may contain $ and _. A dash, a space
    // or a leading digit forces quotes. No providers are passed because only the names matter
    // here.
    const auto ts = renderTypeScript(
        std::nullopt,
        {mapping("full_name", K::string, std::nullopt), mapping("$ref", K::string, std::nullopt),
         mapping("_x", K::string, std::nullopt), mapping("first-name", K::string, std::nullopt),
         mapping("1st", K::string, std::nullopt), mapping("a b", K::string, std::nullopt)},
        {}, 25, SupportedLocale::englishUS, 1);
    for (const char* line :
         {"  full_name: string;", "  $ref: string;", "  _x: string;", "  \"first-name\": string;",
          "  \"1st\": string;", "  \"a b\": string;", "(count = 25, overrides"}) {
        EXPECT_NE(ts.find(line), std::string::npos) << line;
    }
}

// Fault: a NUL in a value or a name was written into the SQL text, where SQLite's parser
// ends the statement ("unrecognized token"); no SQL text literal can hold it.
TEST(SQLOutput, NulCharacterIsWrittenAsReplacementCharacter) {
    // The explicit length keeps the NUL in the std::string; built from the pointer alone it would
    // end at "a". The four characters become a, U+FFFD, b and a doubled quote. The expected
    // literal is split so that b is not read as part of the hex escape.
    EXPECT_EQ(quoteLiteral(std::string("a\0b'", 4)), "'a\xEF\xBF\xBD"
                                                     "b'''");
    EXPECT_EQ(quoteIdentifier(std::string("\0", 1)), "\"\xEF\xBF\xBD\"");
    const std::vector<AnyMockProvider> providers{AnyMockProvider{
        Uuid{}, "nul", MockCategory::custom, {}, false, [](const GenerationContext&) {
            return std::string("x\0y", 3);
        }}};
    // The same replacement has to reach the output by both routes: the column name through
    // identifier quoting and the generated value through literal quoting.
    const auto sql = renderSQL(std::string("t"),
                               {mapping(std::string("c\0", 2), FieldValueKind::string, Uuid{})},
                               providers, 1, SupportedLocale::englishUS, 1);
    EXPECT_EQ(sql, "INSERT INTO \"t\" (\"c\xEF\xBF\xBD\") VALUES\n('x\xEF\xBF\xBDy');\n");
}

// Fault: a value or field name holding U+2028 or U+2029 was written raw into a TypeScript
// string literal, which tsc ends there ("Unterminated string literal"). JSON output keeps them.
TEST(TypeScriptOutput, LineAndParagraphSeparatorsDoNotEndAStringLiteral) {
    using K = FieldValueKind;
    EXPECT_EQ(typeScriptLiteral("a\xE2\x80\xA8"
                                "b\xE2\x80\xA9",
                                K::string),
              "\"a\\u2028b\\u2029\"");
    EXPECT_EQ(typeScriptLiteral("\xE2\x80\xA8", K::unknown), "\"\\u2028\" as unknown");
    // U+2027 and U+202A are the direct neighbours of the two separators and share their first two
    // bytes, E2 80. They must stay raw, so the check has to look at the third byte as well.
    EXPECT_EQ(typeScriptLiteral("\xE2\x80\xA7\xE2\x80\xAA", K::date),
              "\"\xE2\x80\xA7\xE2\x80\xAA\"");
    EXPECT_EQ(encodeJSONString("\xE2\x80\xA8"), "\"\xE2\x80\xA8\"");
    const auto ts =
        renderTypeScript(std::nullopt, {mapping("a\xE2\x80\xA9", K::string, std::nullopt)}, {}, 1,
                         SupportedLocale::englishUS, 1);
    // Field names are also written as string literals when they need quotes, so a separator in a
    // name has to be escaped like one in a value.
    EXPECT_NE(ts.find("  \"a\\u2029\": string;"), std::string::npos) << ts;
}

// Fault: a table name whose first word starts with a digit (_1users) gave the type 1user,
// and `export type 1user` does not compile.
TEST(TypeScriptOutput, TypeNameNeverStartsWithADigit) {
    // Underscores only separate words, so the leading one is lost when the name is split and
    // "1user" remains; the underscore in the result is added afterwards. "2024_orders" gets one
    // the same way, though it had none in front. In "orders_2024" the digits come last, so no
    // prefix is needed, and "Orders" keeps its s because it is not the last word.
    EXPECT_EQ(typeNameFromTable(std::string("_1users")), "_1user");
    EXPECT_EQ(typeNameFromTable(std::string("2024_orders")), "_2024Order");
    EXPECT_EQ(typeNameFromTable(std::string("orders_2024")), "Orders2024");
    const auto ts =
        renderTypeScript(std::string("_1users"), {}, {}, 1, SupportedLocale::englishUS, 1);
    // The type and the constant are named separately, and both would start with the digit, so each
    // must carry the underscore in the generated text.
    EXPECT_NE(ts.find("export type _1user = {"), std::string::npos) << ts;
    EXPECT_NE(ts.find("export const _1users: _1user[] = ["), std::string::npos) << ts;
}
