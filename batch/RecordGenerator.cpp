#include "RecordGenerator.h"

#include "engine/Random.h"

#include <algorithm>
#include <unordered_map>

namespace pelto {

RecordGenerator::RecordGenerator(const std::vector<FieldMapping>& mappings,
                                 const std::vector<AnyMockProvider>& providers,
                                 SupportedLocale locale, std::uint64_t seed)
    : locale_(locale)
    , seed_(seed) {
    std::unordered_map<Uuid, const AnyMockProvider*> byID;
    for (const auto& provider : providers) {
        byID.emplace(provider.id, &provider);
    }
    std::unordered_map<std::string_view, std::size_t> firstColumnByName;
    columns_.reserve(mappings.size());
    for (std::size_t i = 0; i < mappings.size(); ++i) {
        const auto& mapping = mappings[i];
        Column column;
        column.name = mapping.field.name;
        column.kind = mapping.field.valueKind;
        column.declaration = mapping.field.declaration;
        column.alphabet = ValueAlphabet::of({""});
        if (mapping.providerID) {
            if (const auto found = byID.find(*mapping.providerID); found != byID.end()) {
                const auto& generator = found->second->generator;
                column.alphabet.reset();
                if (const auto* appending = generator.target<AppendingGenerator>()) {
                    column.appender = appending->append;
                    if (appending->alphabet) {
                        column.alphabet = appending->alphabet(locale);
                    }
                } else {
                    column.generator = generator;
                }
            }
        }
        column.sourceColumn = firstColumnByName.emplace(mapping.field.name, i).first->second;
        if (column.sourceColumn != i) {
            column.alphabet = columns_[column.sourceColumn].alphabet;
        }
        columns_.push_back(std::move(column));
    }
}

void RecordGenerator::generate(std::int64_t recordIndex, RecordValues& values) const {
    values.clear();
    GenerationContext context;
    context.locale = locale_;
    context.seed = seed_;
    context.recordIndex = recordIndex;
    // Every draw of a cell hashes its key after "<record>:<field>:"; work that out once.
    const std::uint64_t recordHash = stableRecordHash(seed_, recordIndex);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const auto& column = columns_[i];
        context.fieldIndex = static_cast<std::int64_t>(i);
        context.cellHash = stableCellHash(recordHash, context.fieldIndex);
        if (column.sourceColumn != i) {
            values.pushCopyOf(column.sourceColumn);
        } else if (column.source) {
            if (column.source(recordIndex, values.open())) {
                values.endValue();
            } else {
                values.pushNull();
            }
        } else if (column.appender) {
            column.appender(context, values.open());
            values.endValue();
        } else if (column.generator) {
            values.push(column.generator(context));
        } else {
            values.endValue();
        }
    }
}

GeneratedRecord RecordGenerator::record(std::int64_t recordIndex) const {
    RecordValues values;
    generate(recordIndex, values);
    GeneratedRecord record;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        record.values.emplace(columns_[i].name, values[i]);
    }
    return record;
}

std::vector<GeneratedRecord> generateRecords(const std::vector<FieldMapping>& mappings,
                                             const std::vector<AnyMockProvider>& providers,
                                             std::int64_t count, SupportedLocale locale,
                                             std::uint64_t seed) {
    std::vector<GeneratedRecord> records;
    if (count < 1) {
        return records;
    }
    const RecordGenerator generator(mappings, providers, locale, seed);
    records.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, 4096)));
    for (std::int64_t r = 0; r < count; ++r) {
        records.push_back(generator.record(r));
    }
    return records;
}

} // namespace pelto
