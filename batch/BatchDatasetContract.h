#pragma once

#include "DistinctValueSet.h"
#include "GeneratedRecord.h"
#include "RecordValues.h"
#include "intake/FieldMapping.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Whether a field's values are meant to be unique and whether it may stay empty. Rules steer
// generation: a unique field gets distinct values where its values can be made so, and a
// nullable one a share of nulls; validation reports what holds.
struct BatchFieldRule {
    std::string fieldName;
    bool isUnique = false;
    bool isNullable = false;
    // The share of a nullable field's values that are null, 0 to 100.
    int nullPercent = 0;

    friend bool operator==(const BatchFieldRule&, const BatchFieldRule&) = default;
};

struct BatchDatasetContract {
    std::uint64_t seed = 1;
    std::vector<BatchFieldRule> fieldRules;

    friend bool operator==(const BatchDatasetContract&, const BatchDatasetContract&) = default;
};

// Passed and total counts of the three checks; all zero means nothing was validated yet.
struct BatchContractValidation {
    std::int64_t requiredPassed = 0;
    std::int64_t requiredTotal = 0;
    std::int64_t uniquePassed = 0;
    std::int64_t uniqueTotal = 0;
    std::int64_t typesPassed = 0;
    std::int64_t typesTotal = 0;

    bool passes() const {
        return requiredPassed == requiredTotal && uniquePassed == uniqueTotal &&
               typesPassed == typesTotal;
    }
    friend bool operator==(const BatchContractValidation&,
                           const BatchContractValidation&) = default;
};

// Validates rows as they are generated, one at a time, so that any number of
// records can be checked without keeping them (only the unique fields' values are kept).
class ContractValidator {
public:
    ContractValidator(const std::vector<FieldMapping>& mappings,
                      const std::vector<BatchFieldRule>& fieldRules);

    // `values` holds one value per mapping, in mapping order.
    void add(const RecordValues& values);
    BatchContractValidation result() const;

    // For checking on several threads: the checks that look at one record at a time run
    // on copies made by `withoutUniqueChecks()`, fed by any thread and folded back in with
    // `merge`; the values of `uniqueColumns()` go to `addUnique` on one thread. The result
    // is the same as with `add`, whatever the order.
    ContractValidator withoutUniqueChecks() const;
    const std::vector<std::size_t>& uniqueColumns() const { return uniqueColumns_; }
    // A unique column whose values are distinct by construction: its values need not be
    // kept, and it passes.
    void skipUniqueCheck(std::size_t column) { std::erase(uniqueColumns_, column); }
    void addUnique(std::size_t column, const DistinctValueSet::Batch& values);
    // Sizes the uniqueness checks for about `count` records up front (up to a limit), which
    // spares them growing step by step.
    void expectRecords(std::int64_t count);
    void merge(const ContractValidator& part);

private:
    ContractValidator();
    struct Column;
    std::vector<Column> columns_;
    std::vector<std::size_t> uniqueColumns_;
    std::vector<std::size_t> kindChecked_; // columns whose kind only some texts are of
    std::int64_t recordCount_ = 0;

public:
    ~ContractValidator();
    ContractValidator(ContractValidator&&) noexcept;
    ContractValidator& operator=(ContractValidator&&) noexcept;
};

BatchContractValidation validateContract(const std::vector<GeneratedRecord>& records,
                                         const std::vector<FieldMapping>& mappings,
                                         const std::vector<BatchFieldRule>& fieldRules);

// One rule per mapping, in mapping order: rules are carried over by lower-cased
// name, new fields get the default rule: unique when the source declares a primary key or
// UNIQUE (or, where the source declares no keys, for names "id" and "…_id"), nullable when the
// source says so (or, where it is silent, for names holding "company"). The seed is untouched.
void syncFieldRules(BatchDatasetContract& contract, const std::vector<FieldMapping>& mappings);

bool valueMatchesKind(std::string_view value, FieldValueKind kind);

// What the contract cannot give, by name, for the validation card and the command line:
// "Email has 48 distinct values; 1000 unique rows were asked for." for a unique field whose
// provider has too few values, the same for a declared enumeration or integer range, and
// "Email values do not fit code (at most 3 characters)." for a provider chosen by hand whose
// values the declaration refuses. Empty when nothing stands in the way.
std::vector<std::string> contractNotes(const std::vector<FieldMapping>& mappings,
                                       const std::vector<BatchFieldRule>& fieldRules,
                                       std::int64_t rows);

// Today's local date as yyyyMMdd read as a number, e.g. 20260902.
std::uint64_t defaultSeed();

// Keeps only the characters with a Unicode numeric value, at most the first 20.
std::string normalizeSeedText(std::string_view text);

// "6 fields | 4 high confidence | 1 medium | 1 unmapped", or "Waiting for schema".
std::string qualitySummary(const std::vector<FieldMapping>& mappings, std::int64_t fieldCount);

// Parses a whole text as a signed 64-bit decimal integer: optional sign, ASCII
// digits, nothing else, in range.
std::optional<std::int64_t> parseInt64(std::string_view text);

} // namespace pelto
