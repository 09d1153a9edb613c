#pragma once

#include "GenerationContext.h"
#include "Uuid.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Deterministic primitives shared by every generator. Seeded contexts draw from
// seededHash = mixHash(stableHash(record index, field index, key)); unseeded ones
// ignore the key and draw fresh bits from the kernel's secure source.
//
// The seeded stream is fixed: every pinned value, saved recipe and shard relies on
// it. The mixer is there because FNV-1a's low bits depend only on the low bits of
// the hashed text, so `hash % n` and `hash & 1` of keys that differ in one digit
// moved in lockstep. Change it only with a reason that outweighs every stored seed.

// A key that a generator hashes again and again, once per cell of a batch. FNV-1a's low byte
// evolves on its own (an xor with a byte and a multiplication carry nothing into it from
// above), so appending the key to a running hash h gives
//     (h - low) * prime^length + (the key appended to low alone),    low = h & 0xFF,
// and the second term comes from a table of 256 entries, each worked out the first time it is
// needed: one multiplication instead of one per byte of the key. Safe to share between threads.
class StableKey {
public:
    explicit StableKey(std::string text);
    ~StableKey();
    StableKey(const StableKey&) = delete;
    StableKey& operator=(const StableKey&) = delete;

    // The same as stableHashAppend(hash, the key's text).
    std::uint64_t appendedTo(std::uint64_t hash) const {
        const std::uint64_t low = hash & 0xFF;
        const auto* tails = tails_.load(std::memory_order_acquire);
        std::uint64_t tail = tails != nullptr ? tails[low].load(std::memory_order_relaxed) : 0;
        if (tail == 0) {
            tail = fillTail(low);
        }
        return (hash - low) * power_ + tail;
    }

private:
    std::uint64_t fillTail(std::uint64_t low) const;

    std::string text_;
    std::uint64_t power_ = 1;
    // 0: not worked out yet (a tail that is 0 is then worked out each time, which is harmless).
    mutable std::atomic<std::atomic<std::uint64_t>*> tails_{nullptr};
};

// What the draws take as their key: a text, or a StableKey for one hashed in every cell. Two
// words, so that it is passed in registers.
class HashKey {
public:
    HashKey() = default;
    HashKey(const char* text)
        : HashKey(std::string_view(text)) {}
    HashKey(std::string_view text)
        : data_(text.data())
        , size_(text.size()) {}
    HashKey(const std::string& text)
        : HashKey(std::string_view(text)) {}
    HashKey(const StableKey& key)
        : data_(&key)
        , size_(stable) {}

    std::uint64_t appendedTo(std::uint64_t hash) const;

private:
    static constexpr std::size_t stable = ~std::size_t{0}; // data_ is a StableKey

    const void* data_ = "";
    std::size_t size_ = 0;
};

// 64-bit FNV-1a of "<recordIndex>:<fieldIndex>:<key>" with the seed folded into
// the offset basis. An absent seed counts as 0.
inline std::uint64_t stableHash(const GenerationContext& context, HashKey key);

namespace detail {
inline constexpr std::uint64_t fnvPrime = 0x100000001b3ULL;
std::uint64_t appendIndexDigits(std::uint64_t hash, std::int64_t index);
} // namespace detail

// The running hash with "<index>:" appended: the step of the record index and of the field
// index. One digit, nearly every field, without a call.
inline std::uint64_t stableHashAppendIndex(std::uint64_t hash, std::int64_t index) {
    if (index >= 0 && index < 10) {
        const auto digit = static_cast<std::uint64_t>('0' + index);
        return (((hash ^ digit) * detail::fnvPrime) ^ std::uint64_t{':'}) * detail::fnvPrime;
    }
    return detail::appendIndexDigits(hash, index);
}

// The running hash after "<recordIndex>:", and from it the one after
// "<recordIndex>:<fieldIndex>:" (what GenerationContext::cellHash holds).
std::uint64_t stableRecordHash(std::uint64_t seed, std::int64_t recordIndex);
inline std::uint64_t stableCellHash(std::uint64_t recordHash, std::int64_t fieldIndex) {
    return stableHashAppendIndex(recordHash, fieldIndex);
}

// The running hash after "<recordIndex>:<fieldIndex>:"; appending a key to it
// gives stableHash. Lets generators that draw many keys in one cell hash the
// shared prefix once.
inline std::uint64_t stableHashPrefix(const GenerationContext& context) {
    if (context.cellHash != 0) {
        return context.cellHash;
    }
    return stableCellHash(stableRecordHash(context.seed.value_or(0), context.recordIndex),
                          context.fieldIndex);
}
std::uint64_t stableHashAppend(std::uint64_t hash, std::string_view text);

inline std::uint64_t HashKey::appendedTo(std::uint64_t hash) const {
    return size_ == stable ? static_cast<const StableKey*>(data_)->appendedTo(hash)
                           : stableHashAppend(hash, {static_cast<const char*>(data_), size_});
}

inline std::uint64_t stableHash(const GenerationContext& context, HashKey key) {
    return key.appendedTo(stableHashPrefix(context));
}

// The 64-bit finaliser (xor-shift 33, multiply, three times) that spreads every
// input bit over every output bit.
constexpr std::uint64_t mixHash(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// What every seeded draw reads: the mixed stable hash.
inline std::uint64_t seededHash(const GenerationContext& context, HashKey key) {
    return mixHash(stableHash(context, key));
}

// A value in the closed range [lower, upper]; requires lower <= upper. Ranges
// wider than int64_t are reduced with unsigned width arithmetic; the full 64-bit
// range returns the hash (or random bits) unchanged.
std::int64_t randomInt(const GenerationContext& context, HashKey key, std::int64_t lower,
                       std::int64_t upper);

// 64 bits from the kernel's secure random source (getrandom), buffered per thread.
std::uint64_t secureRandom64();

// Uniform in [0, n) for n > 0 by multiply-and-reject, from the secure source.
std::uint64_t secureRandomBelow(std::uint64_t n);

// Index into a list of `count` elements (count > 0), as randomElement picks it.
inline std::size_t randomIndex(const GenerationContext& context, HashKey key, std::size_t count) {
    if (context.seed) {
        return static_cast<std::size_t>(seededHash(context, key) % count);
    }
    return static_cast<std::size_t>(secureRandomBelow(count));
}

template <class T>
const T& randomElement(const GenerationContext& context, HashKey key, const std::vector<T>& list) {
    return list[randomIndex(context, key, list.size())];
}

// A version-4 identifier: seeded, the mixed hashes of key + ".high" and key + ".low"
// with the version and variant bits set; unseeded, fresh random bits.
Uuid randomUUID(const GenerationContext& context, HashKey key);

// A number in [0, 1): seeded, a multiple of one millionth; unseeded, 53 random bits.
double randomFraction(const GenerationContext& context, HashKey key);

inline bool randomBit(const GenerationContext& context, HashKey key) {
    if (context.seed) {
        return (seededHash(context, key) & 1) == 1;
    }
    return secureRandomBelow(2) == 1;
}

} // namespace pelto
