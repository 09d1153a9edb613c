#pragma once

#include "BatchDatasetContract.h"
#include "OutputFormat.h"
#include "OutputSink.h"
#include "RecordGenerator.h"
#include "SQLWriting.h"
#include "Shard.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelto {

// What a streaming write does besides writing the text.
struct WriteOptions {
    // Checks every record written against the contract, when set.
    ContractValidator* validator = nullptr;
    // Called on the writing thread with the number of records written so far, every few
    // thousand records.
    std::function<void(std::int64_t written)> progress;
    // Threads that generate and format blocks of records while the calling thread writes
    // them out in order (and makes blocks too while it would otherwise wait); 0 does
    // everything on the calling thread. The text is the same either way.
    unsigned workerThreads = 0;
    // The TypeScript record type's name exactly as given (a TypeScript identifier, such as the
    // interface the source was read from), instead of the one typeNameFromTable makes.
    std::optional<std::string> typeScriptTypeName;
    // Record i of the output is generated with the record index firstRecord + i.
    std::int64_t firstRecord = 0;
    // Writes only this part of the output: its share of the records, the text before the
    // records only in the first part and the text after them only in the last. The parts of
    // one output, written one after another, make the whole output byte for byte. The
    // validator sees the part's records only.
    std::optional<Shard> shard;
    // CSV: the header line with the field names (without it the first record starts the text).
    bool csvHeader = true;
    // SQL: the dialect, the table's schema and quoting, the records per INSERT.
    SQLWriteOptions sql;
    // CSV: an apostrophe in front of text cells that a spreadsheet would run as a formula
    // (= + - @); off writes every value unchanged, for loading into a database.
    bool csvFormulaGuard = true;
};

// Writes `count` records from `generator` in `format` to `sink`. Stops early when
// the sink fails. The text is the same whether the sink is a string or a descriptor.
void writeOutput(OutputSink& sink, OutputFormat format, const std::optional<std::string>& tableName,
                 const RecordGenerator& generator, std::int64_t count,
                 const WriteOptions& options = {});

// The whole text of each format, for the batch window.
std::string renderJSON(const std::vector<FieldMapping>& mappings,
                       const std::vector<AnyMockProvider>& providers, std::int64_t count,
                       SupportedLocale locale, std::uint64_t seed);
std::string renderCSV(const std::vector<FieldMapping>& mappings,
                      const std::vector<AnyMockProvider>& providers, std::int64_t count,
                      SupportedLocale locale, std::uint64_t seed);
std::string renderSQL(const std::optional<std::string>& tableName,
                      const std::vector<FieldMapping>& mappings,
                      const std::vector<AnyMockProvider>& providers, std::int64_t count,
                      SupportedLocale locale, std::uint64_t seed, const SQLWriteOptions& sql = {});
std::string renderTypeScript(const std::optional<std::string>& tableName,
                             const std::vector<FieldMapping>& mappings,
                             const std::vector<AnyMockProvider>& providers, std::int64_t count,
                             SupportedLocale locale, std::uint64_t seed);

// One JSON string literal: quotes, backslashes and solidi escaped, control
// characters as \b \f \n \r \t or \u00xx, everything else as UTF-8. Bytes that
// are not valid UTF-8 are written as U+FFFD.
std::string encodeJSONString(std::string_view text);

// Guards formula starters (= + - @) with an apostrophe, then quotes the cell when
// it holds a comma, quotation mark or line break.
std::string escapeCSVCell(std::string_view text);

// "…" with inner quotation marks doubled, and '…' with inner apostrophes doubled. Ill-formed
// UTF-8 and NUL characters, which no SQL text can hold, are written as U+FFFD.
std::string quoteIdentifier(std::string_view text);
std::string quoteLiteral(std::string_view text);

// users -> User, companies -> Company, user_accounts -> UserAccount; "MockRecord"
// when there is no usable name; "_" in front of a name that would start with a digit
// (_1users -> _1user).
std::string typeNameFromTable(const std::optional<std::string>& tableName);

// The value as a TypeScript literal of the kind's type. Text is written as by
// encodeJSONString, except that U+2028 and U+2029 are escaped (\u2028, \u2029): a TypeScript
// string literal ends at them.
std::string typeScriptLiteral(std::string_view value, FieldValueKind kind);

} // namespace pelto
