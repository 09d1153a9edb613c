#include "RecordGenerator.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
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
        if (mapping.providerID) {
            if (const auto found = byID.find(*mapping.providerID); found != byID.end()) {
                column.generator = found->second->generator;
            }
        }
        column.sourceColumn = firstColumnByName.emplace(mapping.field.name, i).first->second;
        columns_.push_back(std::move(column));
    }
}

void RecordGenerator::generate(std::int64_t recordIndex, std::vector<std::string>& values) const {
    values.resize(columns_.size());
    GenerationContext context;
    context.locale = locale_;
    context.seed = seed_;
    context.recordIndex = recordIndex;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const auto& column = columns_[i];
        if (column.sourceColumn != i) {
            values[i] = values[column.sourceColumn];
        } else if (column.generator) {
            context.fieldIndex = static_cast<std::int64_t>(i);
            values[i] = column.generator(context);
        } else {
            values[i].clear();
        }
    }
}

GeneratedRecord RecordGenerator::record(std::int64_t recordIndex) const {
    std::vector<std::string> values;
    generate(recordIndex, values);
    GeneratedRecord record;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        record.values.emplace(columns_[i].name, std::move(values[i]));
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

// Chunks of records travel from the generating thread to the writing one through a
// small bounded queue; emptied chunks travel back, so their strings are reused.
struct RecordStream::Ahead {
    static constexpr std::int64_t chunkSize = 512;
    static constexpr std::size_t queueLimit = 4;

    using Chunk = std::vector<std::vector<std::string>>;

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Chunk> ready;
    std::vector<Chunk> spare;
    bool stopping = false;
    Chunk current;
    std::size_t position = 0;
    std::thread worker;

    Ahead(const RecordGenerator& generator, std::int64_t count) {
        worker = std::thread([this, &generator, count] {
            for (std::int64_t start = 0; start < count; start += chunkSize) {
                Chunk chunk;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [this] { return stopping || ready.size() < queueLimit; });
                    if (stopping) {
                        return;
                    }
                    if (!spare.empty()) {
                        chunk = std::move(spare.back());
                        spare.pop_back();
                    }
                }
                const std::int64_t size = std::min(chunkSize, count - start);
                chunk.resize(static_cast<std::size_t>(size));
                for (std::int64_t i = 0; i < size; ++i) {
                    generator.generate(start + i, chunk[static_cast<std::size_t>(i)]);
                }
                {
                    std::lock_guard lock(mutex);
                    ready.push_back(std::move(chunk));
                }
                changed.notify_all();
            }
        });
    }

    ~Ahead() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }

    void take(std::vector<std::string>& values) {
        if (position == current.size()) {
            std::unique_lock lock(mutex);
            if (!current.empty()) {
                spare.push_back(std::move(current));
            }
            changed.wait(lock, [this] { return !ready.empty(); });
            current = std::move(ready.front());
            ready.pop_front();
            position = 0;
            lock.unlock();
            changed.notify_all();
        }
        std::swap(values, current[position++]);
    }
};

RecordStream::RecordStream(const RecordGenerator& generator, std::int64_t count)
    : generator_(generator)
    , count_(std::max<std::int64_t>(count, 0)) {
    if (generator.generatesAhead() && count_ > 4 * Ahead::chunkSize) {
        ahead_ = std::make_unique<Ahead>(generator, count_);
    }
}

RecordStream::~RecordStream() = default;

bool RecordStream::next(std::vector<std::string>& values) {
    if (next_ >= count_) {
        return false;
    }
    if (ahead_) {
        ahead_->take(values);
    } else {
        generator_.generate(next_, values);
    }
    ++next_;
    return true;
}

} // namespace pelto
