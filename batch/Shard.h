#pragma once

#include <cstdint>

namespace pelto {

// The I-th of K parts of a run of records (1 ≤ I ≤ K): the records are cut into K
// contiguous ranges, in order, whose sizes differ by at most one.
struct Shard {
    std::int64_t index = 1;
    std::int64_t count = 1;

    bool isFirst() const { return index == 1; }
    bool isLast() const { return index == count; }
};

// Records [begin, end) of a run: positions in the run's output, from 0.
struct RecordRange {
    std::int64_t begin = 0;
    std::int64_t end = 0;

    std::int64_t size() const { return end - begin; }
};

// The records of `shard` among `rows` records: from floor((I-1)·rows/K) to floor(I·rows/K).
RecordRange recordsOf(const Shard& shard, std::int64_t rows);

} // namespace pelto
