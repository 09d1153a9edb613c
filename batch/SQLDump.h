#pragma once

#include "BatchDatasetContract.h"
#include "RecordGenerator.h"
#include "engine/Expected.h"
#include "intake/FieldMapping.h"
#include "intake/SourceDeclaration.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pelto {

// One table of a dump as it is to be generated.
struct DumpTable {
    ParsedSchema schema;
    std::vector<FieldMapping> mappings;
    std::vector<BatchFieldRule> rules;
    std::int64_t rows = 0;
};

// Why a dump's tables cannot all be filled.
struct SQLDumpError {
    std::string message;
    const std::string& description() const { return message; }
};

// The generators of a dump's tables, with every foreign key taking the keys its parent table
// gets in the same run. A child's reference is computed, never looked up: for record r the
// parent record is a pure function of (seed, child table, foreign key, r) among the parent's
// records [firstRecord, firstRecord + parent rows), and its key is what the parent's own
// generator makes for that record. So one table alone, any shard of it and any first record
// give the same values as the whole dump. A self-reference points to an earlier record (NULL,
// or the record itself when the column is required, for the first); a unique foreign key takes
// distinct parents. A cycle of foreign keys is broken at a nullable one, whose values are then
// all NULL; a cycle of required ones cannot be filled.
class SQLDump {
public:
    static Expected<SQLDump, SQLDumpError> make(std::vector<DumpTable> tables,
                                                const std::vector<AnyMockProvider>& providers,
                                                SupportedLocale locale, std::uint64_t seed,
                                                std::int64_t firstRecord);

    std::size_t size() const { return tables_.size(); }
    const DumpTable& table(std::size_t t) const { return tables_[t]; }
    const RecordGenerator& generator(std::size_t t) const { return *generators_[t]; }
    // Table indices with every parent before its children (the source's order otherwise).
    const std::vector<std::size_t>& parentsFirst() const { return order_; }
    // What was done to make the tables fit: links set to NULL, parents the source lacks.
    const std::vector<std::string>& notes() const { return notes_; }

private:
    std::vector<DumpTable> tables_;
    std::vector<std::shared_ptr<RecordGenerator>> generators_;
    std::vector<std::size_t> order_;
    std::vector<std::string> notes_;
};

// The table's name as a dump names it: "schema.table", or the table alone.
std::string qualifiedTableName(const ParsedSchema& schema);

// The SQL tables among a source's declarations, and the position among them of `chosen` (the
// table read for the batch); empty for a source without CREATE TABLE statements.
struct SourceTables {
    std::vector<ParsedSchema> tables;
    std::size_t chosen = 0;
};
SourceTables sourceTables(const std::vector<SourceDeclaration>& declarations,
                          const ParsedSchema& chosen);

// The tables to generate for one chosen table: the chosen one with its own mappings and rules,
// every other with the proposed mappings and default rules; `rows` records each unless
// `tableRows` (one per table) says otherwise. The window and `pelto batch` both build their
// dumps this way, so the chosen table's values are the same in both.
std::vector<DumpTable> dumpTables(const SourceTables& source,
                                  const std::vector<FieldMapping>& chosenMappings,
                                  const std::vector<BatchFieldRule>& chosenRules,
                                  const std::vector<AnyMockProvider>& providers, std::uint64_t seed,
                                  const std::vector<std::int64_t>& tableRows);

} // namespace pelto
