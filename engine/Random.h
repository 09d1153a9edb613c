#pragma once

#include "GenerationContext.h"
#include "Uuid.h"

#include <cstddef>
#include <cstdint>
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

// 64-bit FNV-1a of "<recordIndex>:<fieldIndex>:<key>" with the seed folded into
// the offset basis. An absent seed counts as 0.
std::uint64_t stableHash(const GenerationContext& context, std::string_view key);

// The running hash after "<recordIndex>:<fieldIndex>:"; appending a key to it
// gives stableHash. Lets generators that draw many keys in one cell hash the
// shared prefix once.
std::uint64_t stableHashPrefix(const GenerationContext& context);
std::uint64_t stableHashAppend(std::uint64_t hash, std::string_view text);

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
inline std::uint64_t seededHash(const GenerationContext& context, std::string_view key) {
    return mixHash(stableHash(context, key));
}

// A value in the closed range [lower, upper]; requires lower <= upper. Ranges
// wider than int64_t are reduced with unsigned width arithmetic; the full 64-bit
// range returns the hash (or random bits) unchanged.
std::int64_t randomInt(const GenerationContext& context, std::string_view key, std::int64_t lower,
                       std::int64_t upper);

// Index into a list of `count` elements (count > 0), as randomElement picks it.
std::size_t randomIndex(const GenerationContext& context, std::string_view key, std::size_t count);

template <class T>
const T& randomElement(const GenerationContext& context, std::string_view key,
                       const std::vector<T>& list) {
    return list[randomIndex(context, key, list.size())];
}

// A version-4 identifier: seeded, the mixed hashes of key + ".high" and key + ".low"
// with the version and variant bits set; unseeded, fresh random bits.
Uuid randomUUID(const GenerationContext& context, std::string_view key);

// A number in [0, 1): seeded, a multiple of one millionth; unseeded, 53 random bits.
double randomFraction(const GenerationContext& context, std::string_view key);

bool randomBit(const GenerationContext& context, std::string_view key);

// 64 bits from the kernel's secure random source (getrandom), buffered per thread.
std::uint64_t secureRandom64();

// Uniform in [0, n) for n > 0 by multiply-and-reject, from the secure source.
std::uint64_t secureRandomBelow(std::uint64_t n);

} // namespace pelto
