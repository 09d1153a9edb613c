#include "PackedUuidBag.h"

#include "engine/Random.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <bit>
#include <span>
#include <system_error>
#include <thread>

namespace pelto {

namespace {

// Keys per bucket that the check's table of twice as many slots keeps within a core's cache.
constexpr std::size_t keysPerBucket = 4096;
constexpr std::size_t mostBuckets = 4096;

// Writes a whole cache line with non-temporal stores, which neither read the line first nor
// keep it in the cache.
void writeLine(const PackedUuid* from, PackedUuid* to) {
    static_assert(sizeof(PackedUuid) * 4 == 64);
#ifdef __SSE2__
    for (std::size_t k = 0; k < 4; ++k) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + k),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(from + k)));
    }
#else
    std::copy(from, from + 4, to);
#endif
}

} // namespace

void PackedUuidBag::flush() {
#ifdef __SSE2__
    _mm_sfence();
#endif
}

std::uint64_t PackedUuidBag::hash(PackedUuid key) {
    return mixHash(key.first ^ mixHash(key.second));
}

void PackedUuidBag::expect(std::size_t count) {
    if (size_ > 0) {
        return;
    }
    const std::size_t buckets =
        std::clamp<std::size_t>(std::bit_ceil(count / keysPerBucket + 1), 1, mostBuckets);
    buckets_.assign(buckets, {});
    // A little more than each bucket's share, so that few overflow.
    room_ =
        count > 0 ? (count / buckets + count / buckets / 8 + 16) / keysPerLine * keysPerLine : 0;
    const std::size_t bytes = buckets * room_ * sizeof(Key);
    pages_ = {};
    pages_ = ZeroedPages(bytes, ZeroedPages::sizeFor(bytes));
}

void PackedUuidBag::add(PackedUuid key, std::uint64_t hash) {
    if (buckets_.empty()) {
        expect(0);
    }
    const std::size_t b = bucketOf(hash);
    Bucket& bucket = buckets_[b];
    if (bucket.size < room_) {
        bucket.line[bucket.size % keysPerLine] = key;
        if (bucket.size % keysPerLine == keysPerLine - 1) {
            writeLine(bucket.line, keysOf(b) + bucket.size + 1 - keysPerLine);
        }
    } else {
        bucket.overflow.push_back(key);
    }
    ++bucket.size;
    ++size_;
}

bool PackedUuidBag::hasRepeat() const {
    // Buckets are independent: with many keys, a second thread takes half of them.
    if (size_ < (std::size_t{1} << 15) || buckets_.size() < 2) {
        return hasRepeatIn(0, buckets_.size());
    }
    const std::size_t half = buckets_.size() / 2;
    bool repeatInFirstHalf = false;
    std::thread firstHalf;
    try {
        firstHalf = std::thread([&] { repeatInFirstHalf = hasRepeatIn(0, half); });
    } catch (const std::system_error&) {
        return hasRepeatIn(0, buckets_.size()); // no thread to be had: all on this one
    }
    const bool repeatInSecondHalf = hasRepeatIn(half, buckets_.size());
    firstHalf.join();
    return repeatInFirstHalf || repeatInSecondHalf;
}

bool PackedUuidBag::hasRepeatIn(std::size_t firstBucket, std::size_t endBucket) const {
    // One open-addressing table, cleared for each bucket; the all-zero key marks an empty slot
    // and so is counted aside.
    std::vector<Key> slots;
    for (std::size_t b = firstBucket; b < endBucket; ++b) {
        const Bucket& bucket = buckets_[b];
        const std::size_t capacity = std::bit_ceil(2 * bucket.size + 2);
        slots.assign(capacity, Key{0, 0});
        const std::size_t mask = capacity - 1;
        bool zeroSeen = false;
        const std::size_t kept = std::min(bucket.size, room_);
        const std::size_t written = kept / keysPerLine * keysPerLine;
        const std::span<const Key> parts[] = {
            {keysOf(b), written}, {bucket.line, kept - written}, bucket.overflow};
        for (const auto part : parts) {
            for (const Key& key : part) {
                if ((key.first | key.second) == 0) {
                    if (zeroSeen) {
                        return true;
                    }
                    zeroSeen = true;
                    continue;
                }
                for (std::size_t slot = hash(key) & mask;; slot = (slot + 1) & mask) {
                    Key& held = slots[slot];
                    if ((held.first | held.second) == 0) {
                        held = key;
                        break;
                    }
                    if (held == key) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

} // namespace pelto
