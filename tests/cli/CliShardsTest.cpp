// Runs split into shards and moved by --first-row, through the built `pelto` binary.
#include "PeltoProcess.h"
#include "batch/SourceExample.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

using namespace pelto;
using namespace pelto::testing;

namespace {

// A home folder holding the sample SQL source. Its runs share seed 11, so two outputs differ only
// through the options a test passes.
struct Users {
    Home home;
    std::string source;
    Users() {
        home.write("users.sql", std::string(sourceText(SourceExample::sql)));
        source = home.path("users.sql").string();
    }
    // Takes the options by value because it puts the subcommand, the source and the seed in front
    // of them.
    Result batch(std::vector<std::string> options) const {
        options.insert(options.begin(), {"batch", source, "--seed", "11"});
        return run(home, options);
    }
};

// A newline at the end of the text adds no empty last line, so the size is the number of records,
// plus one for a CSV header.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace

// Covers a CSV header, SQL statement cuts and plain lines: each must appear once and in the right
// place when the parts are joined.
TEST(Shards, ConcatenatedShardsAreTheSingleRunByteForByte) {
    const Users users;
    for (const char* format : {"csv", "sql", "jsonl"}) {
        // With 0 or 1 rows some shards have nothing to write and must still succeed; 1001 rows do
        // not divide evenly by 2 or 3.
        for (std::int64_t rows : {0, 1, 10, 1001}) {
            const auto single = users.batch({"--rows", std::to_string(rows), "--format", format});
            ASSERT_EQ(single.status, 0) << single.err;
            for (std::int64_t k : {1, 2, 3, 7}) {
                std::string joined;
                for (std::int64_t i = 1; i <= k; ++i) {
                    const auto part =
                        users.batch({"--rows", std::to_string(rows), "--format", format, "--shard",
                                     std::to_string(i) + "/" + std::to_string(k)});
                    ASSERT_EQ(part.status, 0) << part.err;
                    // Joined in shard order, from 1 to k, as the records follow that order.
                    joined += part.out;
                }
                EXPECT_EQ(joined, single.out) << format << " rows " << rows << " shards " << k;
            }
        }
    }
}

// A cell depends only on seed, row number and field position, so gen, given the same three, must
// print the same value as batch.
TEST(Shards, FirstRowCellsAreTheValuesGenPrints) {
    const Users users;
    const auto inspected =
        nlohmann::json::parse(run(users.home, {"inspect", users.source, "--json"}).out);
    const auto& fields = inspected["fields"];
    // Stops here if the sample source changes, before the field positions below are relied on.
    ASSERT_EQ(fields.size(), 6u);
    // The last start is one below the largest 64-bit integer, so its second row is exactly that
    // largest value. With -7 the rows are -7 and -6.
    for (const std::string firstRow : {"0", "-7", "123456789", "9223372036854775806"}) {
        const auto result =
            users.batch({"--rows", "2", "--format", "jsonl", "--first-row", firstRow});
        ASSERT_EQ(result.status, 0) << result.err;
        const auto lines = linesOf(result.out);
        ASSERT_EQ(lines.size(), 2u) << result.out;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            // The ordered type keeps the keys as written; the plain json type sorts them, and the
            // check of field order would mean nothing.
            const auto record = nlohmann::ordered_json::parse(lines[line]);
            const std::string row =
                std::to_string(std::stoll(firstRow) + static_cast<std::int64_t>(line));
            for (std::size_t f = 0; f < fields.size(); ++f) {
                const std::string name = fields[f]["name"];
                EXPECT_EQ(std::next(record.begin(), static_cast<std::ptrdiff_t>(f)).key(), name)
                    << "keys in field order";
                if (fields[f]["provider"].is_null()) {
                    continue; // made from its declaration, not by a provider gen knows
                }
                const auto gen = run(users.home, {"gen", fields[f]["provider"], "--seed", "11",
                                                  "--row", row, "--field", std::to_string(f)});
                // Booleans are JSON booleans: their text is the value gen prints.
                const auto& cell = record[name];
                // A string is taken without its JSON quotes; dump() would keep them and no text
                // would match. A boolean becomes true or false.
                const std::string text = cell.is_string() ? cell.get<std::string>() : cell.dump();
                // A TIMESTAMP column without a time zone keeps the date-time, not its offset.
                if (name == "created_at") {
                    // The cell is only the beginning of what gen prints, which goes on with the
                    // offset.
                    EXPECT_TRUE(gen.out.starts_with(text)) << gen.out << " at row " << row;
                } else {
                    EXPECT_EQ(text + "\n", gen.out) << name << " at row " << row;
                }
            }
        }
    }
    // JSON Lines holds the JSON output's records.
    const auto json =
        nlohmann::ordered_json::parse(users.batch({"--rows", "20", "--first-row", "40"}).out);
    const auto lines =
        linesOf(users.batch({"--rows", "20", "--first-row", "40", "-f", "JSONL"}).out);
    // Must hold before the lines are used as indexes into the JSON array.
    ASSERT_EQ(lines.size(), json.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(nlohmann::ordered_json::parse(lines[i]), json[i]) << i;
    }
}

TEST(Shards, CSVHeaderOnlyInTheFirstShardOrNowhere) {
    const Users users;
    const auto header = std::string("id,full_name,email,company,active,created_at");
    const auto first = users.batch({"--rows", "4", "-f", "csv", "--shard", "1/2"});
    const auto second = users.batch({"--rows", "4", "-f", "csv", "--shard", "2/2"});
    // Two of the four rows, and the header.
    EXPECT_EQ(linesOf(first.out).size(), 3u);
    EXPECT_TRUE(first.out.starts_with(header + "\n")) << first.out;
    EXPECT_EQ(second.out.find(header), std::string::npos) << second.out;
    const auto bare = users.batch({"--rows", "4", "-f", "csv", "--no-header"});
    // Cuts the header and its newline off the joined shards; what is left is the output with
    // --no-header.
    EXPECT_EQ(bare.out, (first.out + second.out).substr(header.size() + 1));
    EXPECT_EQ(users.batch({"--rows", "4", "-f", "csv", "--no-header", "--shard", "1/2"}).out +
                  users.batch({"--rows", "4", "-f", "csv", "--no-header", "--shard", "2/2"}).out,
              bare.out);
}

TEST(Shards, BadValuesAreRefusedInOneLine) {
    const Users users;
    // Grouped as malformed or out-of-range shards, formats that cannot be split (without -f the
    // format is JSON), --no-header where there is no header, and bad first rows. Starting at
    // 9223372036854775807 with two rows is refused because the second row number would not fit in
    // 64 bits.
    const std::vector<std::vector<std::string>> table{
        {"--shard", "0/3", "-f", "csv"},
        {"--shard", "4/3", "-f", "csv"},
        {"--shard", "1/0", "-f", "csv"},
        {"--shard", "1/-2", "-f", "csv"},
        {"--shard", "2", "-f", "csv"},
        {"--shard", "a/b", "-f", "csv"},
        {"--shard", "1/2"},
        {"--shard", "1/2", "-f", "json"},
        {"--shard", "1/2", "-f", "ts"},
        {"--no-header", "-f", "sql"},
        {"--first-row", "x"},
        {"--first-row", "9223372036854775807", "--rows", "2", "-f", "csv"},
        {"--format", "ndjson"},
    };
    for (const auto& options : table) {
        const auto result = users.batch(options);
        std::string shown;
        for (const auto& option : options) {
            shown += option + " ";
        }
        EXPECT_EQ(result.status, 2) << shown << result.err;
        EXPECT_TRUE(result.out.empty()) << shown;
        EXPECT_TRUE(result.err.starts_with("pelto: ")) << shown << result.err;
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << shown << result.err;
    }
    const auto help = run(users.home, {"batch", "--help"}).out;
    for (const char* part :
         {"--shard I/K", "--first-row R", "jsonl", "--no-header", "JOB_COMPLETION_INDEX"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}
