#pragma once

#include "BatchDatasetContract.h"
#include "GeneratedRecord.h"
#include "RecordValues.h"
#include "engine/AnyMockProvider.h"
#include "intake/FieldMapping.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelto {

// Generates records one at a time, as a pure function of the mappings, providers,
// locale, seed and record index. Each value comes from its provider with a context
// that carries the seed, the record index and the mapping's position.
//
// Values are positional (one per mapping). A record keyed by field name keeps one
// value per name, so mappings that repeat a name all show the value of the first
// mapping with that name — the same in every output format and in validation.
// How a column's values are written in JSON: as strings, or as JSON numbers, booleans or
// documents (objects, arrays) themselves.
enum class JSONValueType { string, number, boolean, document };

class RecordGenerator {
public:
    // `rules` (by field name) steer the values: unique fields get distinct values where
    // they can be made so, nullable ones their share of nulls.
    RecordGenerator(const std::vector<FieldMapping>& mappings,
                    const std::vector<AnyMockProvider>& providers, SupportedLocale locale,
                    std::uint64_t seed, const std::vector<BatchFieldRule>& rules = {});

    std::size_t columnCount() const { return columns_.size(); }
    const std::string& columnName(std::size_t column) const { return columns_[column].name; }
    FieldValueKind columnKind(std::size_t column) const { return columns_[column].kind; }
    // What the column's values are made of, when its provider says (a column without a
    // provider: of the empty text alone).
    const std::optional<ValueAlphabet>& columnAlphabet(std::size_t column) const {
        return columns_[column].alphabet;
    }

    // Whether the column's values of records [first, first + count) are distinct by
    // construction (sequences, texts with the record's number), so that no check has to keep
    // them.
    bool columnIsDistinct(std::size_t column, std::int64_t first, std::int64_t count) const {
        const std::int64_t limit = columns_[column].distinctRecords;
        return limit > 0 && count <= limit &&
               (first >= 0 ? first <= limit - count : count <= limit);
    }
    // Whether some of the column's values are null.
    bool columnMayBeNull(std::size_t column) const { return columns_[column].nullShare > 0; }
    // How the column's values are written in JSON.
    JSONValueType columnJSONType(std::size_t column) const { return columns_[column].jsonType; }

    // The type text the source gave the column's field, as written ("VARCHAR(8)", "Date").
    const std::optional<std::string>& columnSourceType(std::size_t column) const {
        return columns_[column].sourceType;
    }
    // What the column's field declares (its source's type, keys, limits).
    const FieldDeclaration& columnDeclaration(std::size_t column) const {
        return columns_[column].declaration;
    }

    // Makes a column's value for a record; returns false for a null value (`out` untouched).
    // Must be a pure function of the record index, safe on any thread.
    using ColumnSource = std::function<bool(std::int64_t recordIndex, std::string& out)>;
    // Replaces a column's values, e.g. with keys of a parent table for a foreign key.
    void setColumnSource(std::size_t column, ColumnSource source) {
        columns_[column].source = std::move(source);
        columns_[column].alphabet.reset();
    }

    // Fills `values` with one text per mapping for the record at `recordIndex`.
    void generate(std::int64_t recordIndex, RecordValues& values) const;
    GeneratedRecord record(std::int64_t recordIndex) const;

private:
    struct Column {
        std::string name;
        FieldValueKind kind = FieldValueKind::string;
        // The provider's appender when its generator has one (values then need no text of
        // their own), else its generator; neither: no provider, the value is "".
        MockAppender appender;
        MockGenerator generator;
        std::optional<ValueAlphabet> alphabet;
        std::size_t sourceColumn = 0;
        FieldDeclaration declaration;
        std::optional<std::string> sourceType;
        ColumnSource source;
        // Values are cut to this many characters; 0: no limit.
        std::int64_t maxLength = 0;
        // Millionths of the values that are null.
        std::int64_t nullShare = 0;
        // Each value gets the record's number, to be distinct.
        bool uniquify = false;
        // Date-times of a column without a time zone lose the provider's offset.
        bool dropOffset = false;
        // Values that are too long lose letters of their name, not their number or domain.
        bool shortenName = false;
        // Records from 0 on whose values are distinct by construction; 0: none.
        std::int64_t distinctRecords = 0;
        JSONValueType jsonType = JSONValueType::string;
    };
    // The limits a value is brought into once made: the record's number for uniqueness, the
    // length cut.
    static void finish(const Column& column, std::string& out, std::size_t start,
                       std::int64_t recordIndex);

    std::vector<Column> columns_;
    SupportedLocale locale_;
    std::uint64_t seed_;
};

std::vector<GeneratedRecord> generateRecords(const std::vector<FieldMapping>& mappings,
                                             const std::vector<AnyMockProvider>& providers,
                                             std::int64_t count, SupportedLocale locale,
                                             std::uint64_t seed);

} // namespace pelto
