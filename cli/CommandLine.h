#pragma once

#include "batch/BatchRowCount.h"
#include "batch/OutputFormat.h"
#include "batch/Shard.h"
#include "engine/Expected.h"
#include "intake/ParsedSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pelto::cli {

// Why the arguments were refused; the message is printed after "pelto: ".
struct UsageError {
    std::string message;
    const std::string& description() const { return message; }
};

struct GenOptions {
    std::string provider;
    std::int64_t count = 1;
    std::optional<std::uint64_t> seed;
    std::int64_t row = 0;
    std::int64_t field = 0;
    std::optional<std::string> locale;
};

struct BatchOptions {
    std::optional<std::string> source; // a file; absent or "-" reads standard input
    // Which CREATE TABLE statement or TypeScript declaration of the source to use.
    std::optional<std::string> table;
    // A saved recipe (name or id) in place of a source; rows and format, when given, win.
    std::optional<std::string> recipe;
    std::optional<std::int64_t> rows;   // default 10, or the recipe's
    std::optional<OutputFormat> format; // default JSON, or the recipe's
    std::optional<std::uint64_t> seed;
    std::optional<std::string> locale;
    std::vector<std::pair<std::string, std::string>> overrides; // field, provider
    std::vector<std::string> unique;
    std::vector<std::string> nullable;
    std::optional<std::string> output;
    bool strict = false;
    // The record index of the first record (default 0).
    std::int64_t firstRow = 0;
    // Only this part of the records, made to be concatenated with the others.
    std::optional<Shard> shard;
    bool noHeader = false; // CSV without its header line
    // SQL: the dialect to write for (default: the one the source reads as), the records per
    // INSERT statement, every table of the source in one output, and row counts per table
    // (--rows TABLE=N; a plain --rows N is `rows`).
    std::optional<SQLDialect> dialect;
    std::optional<std::int64_t> rowsPerInsert;
    bool allTables = false;
    std::vector<std::pair<std::string, std::int64_t>> tableRows;
    // CSV without the formula guard: values exactly as made, for loading into a database.
    bool csvPlain = false;
    // --nulls FIELD=PERCENT (a nullable field's share of nulls; FIELD empty: every nullable
    // field without a share of its own).
    std::vector<std::pair<std::string, int>> nulls;
};

// Why `format` cannot go with the options (--shard with a format whose parts cannot be
// concatenated, --no-header with a format other than CSV), if it cannot.
std::optional<UsageError> formatConflict(const BatchOptions& options, OutputFormat format);

struct InspectOptions {
    std::optional<std::string> source;
    std::optional<std::string> table;
    bool json = false;
};

struct RecipesOptions {
    bool json = false;
};

struct ProvidersOptions {
    bool json = false;
    bool samples = false;
};

// Help for the whole program (empty topic) or one command.
struct HelpRequest {
    std::string topic;
};
struct VersionRequest {};

// Requests for the running desktop app.
struct PaletteRequest {};
struct OpenQuickRequest {};
struct OpenSettingsRequest {};
struct OpenBatchRequest {
    // Clamped to the batch window's range, as the palette's "batch N" is.
    int rows = defaultBatchRowCount;
};
struct QuitRequest {};
// Runs the desktop app's self-test of this session and prints it.
struct DoctorRequest {
    // Also bind the palette's key in the desktop's own shortcut settings, where it has some.
    bool bind = false;
};
// No arguments: start the desktop app.
struct StartApp {};

// Every command is handled in one std::visit (main.cpp): a new alternative that nothing
// handles does not compile.
using Command =
    std::variant<StartApp, GenOptions, BatchOptions, InspectOptions, ProvidersOptions,
                 RecipesOptions, HelpRequest, VersionRequest, PaletteRequest, OpenQuickRequest,
                 OpenBatchRequest, OpenSettingsRequest, QuitRequest, DoctorRequest>;

// Reads the arguments after the program name. Never throws; anything it cannot
// make sense of is a UsageError.
Expected<Command, UsageError> parseCommandLine(const std::vector<std::string>& arguments);

std::string helpText(const std::string& topic);

} // namespace pelto::cli
