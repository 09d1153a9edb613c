/*
 * Works out which records fall to one shard of a run.
 */
#include "Shard.h"

namespace pelto {

RecordRange recordsOf(const Shard& shard, std::int64_t rows) {
    // rows·I needs up to 126 bits.
    __extension__ using Wide = unsigned __int128;
    const auto boundary = [&](std::int64_t i) {
        return static_cast<std::int64_t>(static_cast<Wide>(rows) * static_cast<Wide>(i) /
                                         static_cast<Wide>(shard.count));
    };
    // 10 rows in 3 shards have the boundaries 0, 3, 6 and 10: 3, 3 and 4 records.
    return {boundary(shard.index - 1), boundary(shard.index)};
}

} // namespace pelto
