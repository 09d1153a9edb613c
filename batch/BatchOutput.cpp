#include "BatchOutput.h"

#include "OutputText.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace pelto {

namespace {

// Records go out in blocks of consecutive records. Workers take blocks in turn, generate
// them, check what can be checked one record at a time and format them into the block's text;
// the calling thread writes the blocks in order and runs the uniqueness checks, which need
// every value in one place, and while the next block is not ready it makes one itself rather
// than wait: `workers` workers keep `workers + 1` cores busy, and with none the calling thread
// does everything. A ring of a few blocks per thread bounds the memory whatever the count.
// Each change wakes only the thread it concerns (a freed slot one worker, a finished block the
// writer): with many workers, waking them all for every block cost more than the records.
class BlockPipeline {
public:
    BlockPipeline(OutputSink& sink, const output::RecordLayout& layout,
                  const RecordGenerator& generator, RecordRange range, std::int64_t blockSize,
                  unsigned workers, const WriteOptions& options)
        : sink_(sink)
        , layout_(layout)
        , generator_(generator)
        , range_(range)
        , count_(range.size())
        , blockSize_(blockSize)
        , workers_(workers)
        , options_(options)
        , blockCount_(count_ > 0 ? (count_ + blockSize - 1) / blockSize : 0)
        , blocks_(2 * workers + 4) {
        if (options.validator) {
            uniqueColumns_ = options.validator->uniqueColumns();
        }
    }

    // An exception on any thread stops every thread and is thrown again here.
    void run() {
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < workers_; ++w) {
            workers.emplace_back([this] {
                try {
                    work();
                } catch (...) {
                    fail(std::current_exception());
                }
            });
        }
        try {
            writeBlocks();
        } catch (...) {
            fail(std::current_exception());
        }
        stop();
        for (auto& worker : workers) {
            worker.join();
        }
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

private:
    // Apart on their own cache lines: different threads fill neighbouring blocks.
    struct alignas(64) Block {
        std::int64_t ready = -1; // the block number whose text this slot holds
        std::string text;
        std::vector<DistinctValueSet::Batch> uniqueValues; // per unique column
    };

    // What one thread needs to make blocks. Each thread has its own copies of what every
    // record reads: shared ones would sit on cache lines that other threads keep writing.
    struct Maker {
        explicit Maker(const BlockPipeline& pipeline)
            : generator(pipeline.generator_)
            , layout(pipeline.layout_)
            , uniqueColumns(pipeline.uniqueColumns_)
            , firstRecord(pipeline.options_.firstRecord) {
            if (pipeline.options_.validator) {
                checks = pipeline.options_.validator->withoutUniqueChecks();
            }
        }

        // Records at positions [first, first + records) of the output.
        void make(Block& block, std::int64_t first, std::int64_t records) {
            block.text.clear();
            block.uniqueValues.resize(uniqueColumns.size());
            for (auto& batch : block.uniqueValues) {
                batch.clear();
            }
            for (std::int64_t r = first; r < first + records; ++r) {
                generator.generate(firstRecord + r, values);
                if (checks) {
                    checks->add(values);
                }
                // Nulls never repeat a value: a unique column may hold any number of them.
                for (std::size_t u = 0; u < uniqueColumns.size(); ++u) {
                    if (!values.isNull(uniqueColumns[u])) {
                        block.uniqueValues[u].push(values[uniqueColumns[u]]);
                    }
                }
                layout.appendRecord(block.text, r, values);
            }
        }

        const RecordGenerator generator;
        const output::RecordLayout layout;
        const std::vector<std::size_t> uniqueColumns;
        const std::int64_t firstRecord;
        std::optional<ContractValidator> checks;
        RecordValues values;
    };

    // With the lock held: whether another block may be started now.
    bool canClaim() const {
        return next_ < blockCount_ && next_ < written_ + static_cast<std::int64_t>(blocks_.size());
    }

    // Claims the next block, makes it without the lock and publishes it.
    void makeNext(Maker& maker, std::unique_lock<std::mutex>& lock) {
        const std::int64_t k = next_++;
        // The slot's previous block has been written, so nobody else touches it now.
        Block& block = blocks_[static_cast<std::size_t>(k) % blocks_.size()];
        lock.unlock();
        maker.make(block, range_.begin + k * blockSize_,
                   std::min(blockSize_, count_ - k * blockSize_));
        lock.lock();
        block.ready = k;
        if (writerWaiting_) {
            blockMade_.notify_one();
        }
    }

    void work() {
        Maker maker(*this);
        std::unique_lock lock(mutex_);
        for (;;) {
            slotFreed_.wait(lock, [&] { return stopping_ || next_ >= blockCount_ || canClaim(); });
            if (stopping_ || next_ >= blockCount_) {
                break;
            }
            makeNext(maker, lock);
        }
        // The last block is claimed: nothing more for the others either.
        slotFreed_.notify_all();
        if (maker.checks) {
            options_.validator->merge(*maker.checks);
        }
    }

    void writeBlocks() {
        Maker maker(*this);
        for (std::int64_t k = 0; k < blockCount_ && !sink_.failed(); ++k) {
            Block& block = blocks_[static_cast<std::size_t>(k) % blocks_.size()];
            {
                std::unique_lock lock(mutex_);
                while (block.ready != k && !failure_) {
                    if (canClaim()) {
                        makeNext(maker, lock);
                    } else {
                        writerWaiting_ = true;
                        blockMade_.wait(lock);
                        writerWaiting_ = false;
                    }
                }
                if (failure_) {
                    return;
                }
            }
            sink_.write(block.text);
            for (std::size_t u = 0; u < uniqueColumns_.size(); ++u) {
                options_.validator->addUnique(uniqueColumns_[u], block.uniqueValues[u]);
            }
            if (options_.progress) {
                options_.progress(std::min(count_, (k + 1) * blockSize_));
            }
            {
                std::lock_guard lock(mutex_);
                written_ = k + 1;
            }
            slotFreed_.notify_one();
        }
        if (maker.checks) {
            std::lock_guard lock(mutex_);
            options_.validator->merge(*maker.checks);
        }
    }

    void fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) {
                failure_ = failure;
            }
        }
        stop();
    }

    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wakeAll();
    }

    void wakeAll() {
        slotFreed_.notify_all();
        blockMade_.notify_all();
    }

    OutputSink& sink_;
    const output::RecordLayout& layout_;
    const RecordGenerator& generator_;
    const RecordRange range_;
    const std::int64_t count_;
    const std::int64_t blockSize_;
    const unsigned workers_;
    const WriteOptions& options_;
    const std::int64_t blockCount_;
    std::vector<std::size_t> uniqueColumns_;
    std::vector<Block> blocks_;
    std::mutex mutex_;
    std::condition_variable slotFreed_; // workers wait for a block to claim
    std::condition_variable blockMade_; // the writer waits for the next block in order
    bool writerWaiting_ = false;
    std::int64_t next_ = 0;
    std::int64_t written_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

output::RecordLayout layoutOf(OutputFormat format, const std::optional<std::string>& tableName,
                              const RecordGenerator& generator, std::int64_t count,
                              const WriteOptions& options) {
    switch (format) {
    case OutputFormat::json:
        return output::jsonLayout(generator, count);
    case OutputFormat::jsonLines:
        return output::jsonLinesLayout(generator);
    case OutputFormat::sql:
        return output::sqlLayout(tableName, generator, count, options.sql);
    case OutputFormat::typescript:
        return output::typeScriptLayout(options.typeScriptTypeName ? *options.typeScriptTypeName
                                                                   : typeNameFromTable(tableName),
                                        generator, count, options.firstRecord);
    case OutputFormat::csv:
        break;
    }
    return output::csvLayout(generator, options.csvHeader, options.csvFormulaGuard, count);
}

} // namespace

void writeOutput(OutputSink& sink, OutputFormat format, const std::optional<std::string>& tableName,
                 const RecordGenerator& generator, std::int64_t count,
                 const WriteOptions& options) {
    const auto layout = layoutOf(format, tableName, generator, count, options);
    const Shard shard = options.shard.value_or(Shard{});
    const RecordRange range = recordsOf(shard, std::max<std::int64_t>(count, 0));
    if (options.validator) {
        for (std::size_t c = 0; c < generator.columnCount(); ++c) {
            if (generator.columnIsDistinct(c, options.firstRecord + range.begin, range.size())) {
                options.validator->skipUniqueCheck(c);
            }
        }
        options.validator->expectRecords(range.size());
    }
    if (shard.isFirst()) {
        sink.write(layout.head);
    }
    // Blocks of up to 1,024 records and about 256 KiB of text (judged by the first record:
    // custom providers can make values of a megabyte), so memory stays small.
    std::int64_t blockSize = 1024;
    if (range.size() > 0) {
        RecordValues values;
        std::string text;
        generator.generate(options.firstRecord + range.begin, values);
        layout.appendRecord(text, range.begin, values);
        blockSize = std::clamp<std::int64_t>(
            static_cast<std::int64_t>((256 << 10) / std::max<std::size_t>(text.size(), 1)), 1,
            blockSize);
    }
    // Below a few blocks, starting threads costs more than it saves.
    const unsigned workers = range.size() > 4 * blockSize ? options.workerThreads : 0;
    BlockPipeline(sink, layout, generator, range, blockSize, workers, options).run();
    if (!sink.failed() && shard.isLast()) {
        sink.write(layout.tail);
    }
}

namespace {

std::string render(OutputFormat format, const std::optional<std::string>& tableName,
                   const std::vector<FieldMapping>& mappings,
                   const std::vector<AnyMockProvider>& providers, std::int64_t count,
                   SupportedLocale locale, std::uint64_t seed, const SQLWriteOptions& sql = {}) {
    StringSink sink;
    WriteOptions options;
    options.sql = sql;
    writeOutput(sink, format, tableName, RecordGenerator(mappings, providers, locale, seed), count,
                options);
    return sink.take();
}

} // namespace

std::string renderJSON(const std::vector<FieldMapping>& mappings,
                       const std::vector<AnyMockProvider>& providers, std::int64_t count,
                       SupportedLocale locale, std::uint64_t seed) {
    return render(OutputFormat::json, std::nullopt, mappings, providers, count, locale, seed);
}

std::string renderCSV(const std::vector<FieldMapping>& mappings,
                      const std::vector<AnyMockProvider>& providers, std::int64_t count,
                      SupportedLocale locale, std::uint64_t seed) {
    return render(OutputFormat::csv, std::nullopt, mappings, providers, count, locale, seed);
}

std::string renderSQL(const std::optional<std::string>& tableName,
                      const std::vector<FieldMapping>& mappings,
                      const std::vector<AnyMockProvider>& providers, std::int64_t count,
                      SupportedLocale locale, std::uint64_t seed, const SQLWriteOptions& sql) {
    return render(OutputFormat::sql, tableName, mappings, providers, count, locale, seed, sql);
}

std::string renderTypeScript(const std::optional<std::string>& tableName,
                             const std::vector<FieldMapping>& mappings,
                             const std::vector<AnyMockProvider>& providers, std::int64_t count,
                             SupportedLocale locale, std::uint64_t seed) {
    return render(OutputFormat::typescript, tableName, mappings, providers, count, locale, seed);
}

} // namespace pelto
