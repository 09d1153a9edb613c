#pragma once

// Runs generated output through the programs users load it into: sqlite3 for SQL,
// tsc for TypeScript, Python's csv and json modules for CSV and JSON.

#include "batch/BatchOutput.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace pelto::testing {

class TempDir {
public:
    TempDir() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("pelto-peer-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path write(const std::string& name, std::string_view content) const {
        std::ofstream(path_ / name, std::ios::binary) << content;
        return path_ / name;
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult run(const std::string& command) {
    CommandResult result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) {
        result.output.append(buffer, n);
    }
    result.status = pclose(pipe);
    return result;
}

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// What a value reads back as after output: ill-formed UTF-8 becomes U+FFFD.
inline std::string wellFormed(const std::string& value) {
    return nlohmann::json::parse(encodeJSONString(value)).get<std::string>();
}

// What a value reads back as from SQL output: no SQL text holds a NUL, so it is U+FFFD too.
inline std::string sqlReadBack(const std::string& value) {
    std::string text;
    for (char c : wellFormed(value)) {
        text += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
    }
    return text;
}

struct PeerCase {
    std::string name;
    std::string createTable;              // the source schema sqlite3 loads first
    std::optional<std::string> tableName; // the table the SQL output inserts into
    const RecordGenerator* generator;
    std::int64_t count;
};

// Every generated row, as sqlite3, Python's csv module and Python's json module read
// it back, equals what was generated; the TypeScript file is written for one tsc run.
inline void checkWithPeers(const PeerCase& peer, const TempDir& dir,
                           std::vector<std::filesystem::path>& typeScriptFiles) {
    SCOPED_TRACE(peer.name);
    const auto& generator = *peer.generator;
    std::vector<std::vector<std::string>> expected;
    RecordValues values;
    for (std::int64_t r = 0; r < peer.count; ++r) {
        generator.generate(r, values);
        auto& row = expected.emplace_back();
        for (std::size_t c = 0; c < values.size(); ++c) {
            row.push_back(wellFormed(std::string(values[c])));
        }
    }
    const auto render = [&](OutputFormat format) {
        StringSink sink;
        writeOutput(sink, format, peer.tableName, generator, peer.count);
        return sink.take();
    };

    // SQL: the statements run in SQLite against the source table (through Python's
    // sqlite3 module: the sqlite3 shell's line reader drops a carriage return before a
    // line feed even inside a string literal); rows read back equal, numerically where
    // the column's affinity made a number of the text.
    const auto sqlFile =
        dir.write(peer.name + ".sql", peer.createTable + "\n" + render(OutputFormat::sql) + "\n");
    // The sqlite3 shell itself accepts every statement.
    const auto shell = run("sqlite3 -bail :memory: < " + shellQuote(sqlFile.string()));
    ASSERT_EQ(shell.status, 0) << shell.output;
    std::string quotedTable = "\"";
    for (char c : peer.tableName.value_or("mock_table")) {
        quotedTable += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    quotedTable += "\"";
    const auto script = dir.write(peer.name + ".py", R"(import json, sqlite3, sys
db = sqlite3.connect(":memory:")
db.executescript(open(sys.argv[1], encoding="utf-8", newline="").read())
cursor = db.execute("SELECT * FROM " + sys.argv[2] + " ORDER BY rowid")
names = [d[0] for d in cursor.description]
print(json.dumps([dict(zip(names, row)) for row in cursor]))
)");
    const auto sqlite = run("python3 " + shellQuote(script.string()) + " " +
                            shellQuote(sqlFile.string()) + " " + shellQuote(quotedTable));
    ASSERT_EQ(sqlite.status, 0) << sqlite.output;
    const auto rows = nlohmann::json::parse(sqlite.output);
    ASSERT_EQ(rows.size(), expected.size()) << sqlite.output;
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < generator.columnCount(); ++c) {
            const auto& cell = rows[r].at(sqlReadBack(generator.columnName(c)));
            // Booleans are written as the keywords TRUE and FALSE, which SQLite keeps as 1 and 0
            // (as text in a text column).
            std::string text = expected[r][c];
            if (generator.columnDeclaration(c).kind == DeclaredKind::boolean) {
                text = text == "true" ? "1" : text == "false" ? "0" : text;
            }
            if (cell.is_number()) {
                EXPECT_DOUBLE_EQ(cell.get<double>(), std::stod(text));
            } else {
                EXPECT_EQ(cell.get<std::string>(), sqlReadBack(text));
            }
        }
    }

    // CSV through Python's csv module; the guard apostrophe is part of the cell.
    const auto csvFile = dir.write(peer.name + ".csv", render(OutputFormat::csv));
    const auto csv = run("python3 -c 'import csv,json,sys; "
                         "print(json.dumps(list(csv.reader(open(sys.argv[1], newline=\"\", "
                         "encoding=\"utf-8\")))))' " +
                         shellQuote(csvFile.string()));
    ASSERT_EQ(csv.status, 0) << csv.output;
    const auto table2 = nlohmann::json::parse(csv.output);
    ASSERT_EQ(table2.size(), expected.size() + 1);
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < generator.columnCount(); ++c) {
            std::string cell = table2[r + 1][c].get<std::string>();
            const auto& value = expected[r][c];
            // Numbers are never formulas: only text cells get the guard.
            if (!value.empty() && std::string("=+-@").find(value[0]) != std::string::npos &&
                generator.columnJSONType(c) != JSONValueType::number) {
                ASSERT_EQ(cell.substr(0, 1), "'");
                cell.erase(0, 1);
            }
            EXPECT_EQ(cell, value);
        }
    }

    // JSON through Python's json module.
    const auto jsonFile = dir.write(peer.name + ".json", render(OutputFormat::json));
    const auto json = run("python3 -c 'import json,sys; "
                          "print(json.dumps(json.load(open(sys.argv[1], encoding=\"utf-8\"))))' " +
                          shellQuote(jsonFile.string()));
    ASSERT_EQ(json.status, 0) << json.output;
    const auto records = nlohmann::json::parse(json.output);
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r) {
        for (std::size_t c = 0; c < generator.columnCount(); ++c) {
            // Each value keeps its field's JSON type.
            const auto& cell = records[r].at(wellFormed(generator.columnName(c)));
            switch (generator.columnJSONType(c)) {
            case JSONValueType::string:
                EXPECT_EQ(cell.get<std::string>(), expected[r][c]);
                break;
            case JSONValueType::number:
                EXPECT_DOUBLE_EQ(cell.get<double>(), std::stod(expected[r][c]));
                break;
            case JSONValueType::boolean:
                EXPECT_EQ(cell.get<bool>(), expected[r][c] == "true");
                break;
            case JSONValueType::document:
                EXPECT_EQ(cell, nlohmann::json::parse(expected[r][c]));
                break;
            }
        }
    }

    typeScriptFiles.push_back(dir.write(peer.name + ".ts", render(OutputFormat::typescript)));
}

inline void expectTypeScriptCompiles(const std::vector<std::filesystem::path>& files) {
    std::string command = "tsc --strict --noEmit --target es2020";
    for (const auto& file : files) {
        command += " " + shellQuote(file.string());
    }
    const auto tsc = run(command);
    EXPECT_EQ(tsc.status, 0) << tsc.output;
}

} // namespace pelto::testing
