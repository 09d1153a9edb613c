#pragma once

#include "ZeroedPages.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelto {

// The 32 digits of a UUID text as 16 bytes, in two words.
struct PackedUuid {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    friend bool operator==(PackedUuid, PackedUuid) = default;
};

// 16-byte keys (UUIDs packed from their text), repeats allowed, that can tell whether any key
// came twice. Checking each key on arrival against a table of millions misses the cache every
// time; here keys are only appended, to one of many buckets by their hash, and the check
// looks at one bucket at a time in a table small enough to stay in the cache.
class PackedUuidBag {
public:
    static std::uint64_t hash(PackedUuid key);

    void add(PackedUuid key, std::uint64_t hash);
    // Makes the keys added so far visible to other threads; after a run of `add`s.
    static void flush();
    // Plans the buckets for about `count` keys; only before the first key.
    void expect(std::size_t count);
    bool hasRepeat() const;

private:
    using Key = PackedUuid;
    // The bucket from the hash's top bits; the check's table uses its low ones.
    std::size_t bucketOf(std::uint64_t hash) const {
        __extension__ using UInt128 = unsigned __int128;
        return static_cast<std::size_t>((static_cast<UInt128>(hash) * buckets_.size()) >> 64);
    }

    // Bucket b's first keys fill `room_` slots at b·room_ in `pages_`, in 2 MiB pages where
    // they are large (a million keys in 4 KiB pages cost four thousand faults); the rest
    // go to its overflow. Keys for `pages_` wait in `line` until it is full and then go out
    // past the cache: a million keys would otherwise push out what the generators read.
    static constexpr std::size_t keysPerLine = 4;
    struct alignas(64) Bucket {
        Key line[keysPerLine];
        std::size_t size = 0;
        std::vector<Key> overflow;
    };
    bool hasRepeatIn(std::size_t firstBucket, std::size_t endBucket) const;
    Key* keysOf(std::size_t bucket) const {
        return reinterpret_cast<Key*>(pages_.data()) + bucket * room_;
    }

    std::vector<Bucket> buckets_;
    ZeroedPages pages_;
    std::size_t room_ = 0;
    std::size_t size_ = 0;
};

} // namespace pelto
