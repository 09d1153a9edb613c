#pragma once

#include "GeneratedRecord.h"
#include "engine/AnyMockProvider.h"
#include "intake/FieldMapping.h"

#include <cstdint>
#include <memory>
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
class RecordGenerator {
public:
    RecordGenerator(const std::vector<FieldMapping>& mappings,
                    const std::vector<AnyMockProvider>& providers, SupportedLocale locale,
                    std::uint64_t seed);

    std::size_t columnCount() const { return columns_.size(); }
    const std::string& columnName(std::size_t column) const { return columns_[column].name; }
    FieldValueKind columnKind(std::size_t column) const { return columns_[column].kind; }

    // Fills `values` with one text per mapping for the record at `recordIndex`.
    void generate(std::int64_t recordIndex, std::vector<std::string>& values) const;
    GeneratedRecord record(std::int64_t recordIndex) const;

    // Whether long runs generate the following records on a second thread while the
    // current ones are written (same values, same order; worth it for the command line's
    // millions of records, not for the window's thousand).
    void setGeneratesAhead(bool ahead) { generatesAhead_ = ahead; }
    bool generatesAhead() const { return generatesAhead_; }

private:
    struct Column {
        std::string name;
        FieldValueKind kind = FieldValueKind::string;
        MockGenerator generator; // empty: no provider, the value is ""
        std::size_t sourceColumn = 0;
    };
    std::vector<Column> columns_;
    SupportedLocale locale_;
    std::uint64_t seed_;
    bool generatesAhead_ = false;
};

// Hands out records 0, 1, 2, … of a generator in order, generating ahead on a second
// thread when the generator asks for it and the run is long enough to gain from it.
class RecordStream {
public:
    RecordStream(const RecordGenerator& generator, std::int64_t count);
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // The next record's values; false once `count` records were handed out.
    bool next(std::vector<std::string>& values);

private:
    struct Ahead;
    const RecordGenerator& generator_;
    std::int64_t count_;
    std::int64_t next_ = 0;
    std::unique_ptr<Ahead> ahead_;
};

std::vector<GeneratedRecord> generateRecords(const std::vector<FieldMapping>& mappings,
                                             const std::vector<AnyMockProvider>& providers,
                                             std::int64_t count, SupportedLocale locale,
                                             std::uint64_t seed);

} // namespace pelto
