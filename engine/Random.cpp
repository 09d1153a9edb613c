#include "Random.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>

namespace pelto {

namespace {

constexpr std::uint64_t fnvOffsetBasis = 0xcbf29ce484222325ULL;
using detail::fnvPrime;

inline std::uint64_t fnvByte(std::uint64_t h, unsigned char byte) {
    return (h ^ byte) * fnvPrime;
}

std::uint64_t fnvText(std::uint64_t h, std::string_view text) {
    for (char c : text) {
        h = fnvByte(h, static_cast<unsigned char>(c));
    }
    return h;
}

// Feeds the decimal rendering of value (minus sign for negatives) into the hash.
std::uint64_t fnvDecimal(std::uint64_t h, std::int64_t value) {
    if (value < 0) {
        h = fnvByte(h, '-');
    }
    char digits[20];
    const auto end = std::to_chars(digits, digits + sizeof digits,
                                   value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                             : static_cast<std::uint64_t>(value))
                         .ptr;
    return fnvText(h, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

// A per-thread buffer of kernel randomness: one getrandom call serves 64 draws.
// Every draw consumes fresh bytes; nothing is reused.
struct SecureBuffer {
    std::array<std::uint64_t, 64> words{};
    std::size_t next = words.size();

    std::uint64_t draw() {
        if (next == words.size()) {
            refill();
        }
        return words[next++];
    }

    void refill() {
        auto* bytes = reinterpret_cast<unsigned char*>(words.data());
        std::size_t filled = 0;
        const std::size_t wanted = sizeof(words);
        while (filled < wanted) {
            const ssize_t got = getrandom(bytes + filled, wanted - filled, 0);
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                // Without a secure source there is no honest way to go on.
                std::abort();
            }
            filled += static_cast<std::size_t>(got);
        }
        next = 0;
    }
};

thread_local SecureBuffer secureBuffer;

__extension__ using UInt128 = unsigned __int128;

// Width of [lower, upper] as an unsigned count; 0 means all 2^64 values.
std::uint64_t rangeWidth(std::int64_t lower, std::int64_t upper) {
    return static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower) + 1;
}

std::int64_t offsetFrom(std::int64_t lower, std::uint64_t offset) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lower) + offset);
}

Uuid versionFour(std::uint64_t high, std::uint64_t low) {
    high = (high & ~0xF000ULL) | 0x4000ULL;           // version 4
    low = (low & ~(0xC0ULL << 56)) | (0x80ULL << 56); // RFC 4122 variant
    return Uuid::fromHalves(high, low);
}

} // namespace

StableKey::StableKey(std::string text)
    : text_(std::move(text)) {
    for (std::size_t i = 0; i < text_.size(); ++i) {
        power_ *= fnvPrime;
    }
}

StableKey::~StableKey() {
    delete[] tails_.load();
}

std::uint64_t StableKey::fillTail(std::uint64_t low) const {
    auto* tails = tails_.load(std::memory_order_acquire);
    if (tails == nullptr) {
        auto* made = new std::atomic<std::uint64_t>[256]();
        // Whoever publishes first wins; the other thread's table goes.
        if (tails_.compare_exchange_strong(tails, made, std::memory_order_acq_rel)) {
            tails = made;
        } else {
            delete[] made;
        }
    }
    const std::uint64_t tail = fnvText(low, text_);
    tails[low].store(tail, std::memory_order_relaxed);
    return tail;
}

std::uint64_t stableRecordHash(std::uint64_t seed, std::int64_t recordIndex) {
    if (recordIndex < 10) {
        return stableHashAppendIndex(seed ^ fnvOffsetBasis, recordIndex);
    }
    // A batch asks for consecutive records, which share every digit but the last: keep the
    // hash before the last digit, per thread.
    struct Tens {
        std::uint64_t seed = 0;
        std::int64_t tens = -1;
        std::uint64_t hash = 0;
    };
    thread_local Tens last;
    const std::int64_t tens = recordIndex / 10;
    if (last.tens != tens || last.seed != seed) {
        last = {seed, tens, fnvDecimal(seed ^ fnvOffsetBasis, tens)};
    }
    return stableHashAppendIndex(last.hash, recordIndex % 10);
}

std::uint64_t detail::appendIndexDigits(std::uint64_t hash, std::int64_t index) {
    return fnvByte(fnvDecimal(hash, index), ':');
}

std::uint64_t stableHashAppend(std::uint64_t hash, std::string_view text) {
    return fnvText(hash, text);
}

std::uint64_t secureRandom64() {
    return secureBuffer.draw();
}

std::uint64_t secureRandomBelow(std::uint64_t n) {
    // Lemire's multiply-and-reject: unbiased for every n.
    const std::uint64_t threshold = (0 - n) % n;
    for (;;) {
        const UInt128 product = static_cast<UInt128>(secureRandom64()) * static_cast<UInt128>(n);
        if (static_cast<std::uint64_t>(product) >= threshold) {
            return static_cast<std::uint64_t>(product >> 64);
        }
    }
}

std::int64_t randomInt(const GenerationContext& context, HashKey key, std::int64_t lower,
                       std::int64_t upper) {
    const std::uint64_t width = rangeWidth(lower, upper);
    if (width == 0) {
        // The full 64-bit range: the hash (or the random bits) unchanged.
        return static_cast<std::int64_t>(context.seed ? seededHash(context, key)
                                                      : secureRandom64());
    }
    if (context.seed) {
        return offsetFrom(lower, seededHash(context, key) % width);
    }
    return offsetFrom(lower, secureRandomBelow(width));
}

Uuid randomUUID(const GenerationContext& context, HashKey key) {
    if (context.seed) {
        // Both halves share the hash up to the key; only the suffix differs.
        const std::uint64_t prefix = stableHash(context, key);
        static const StableKey high(".high");
        static const StableKey low(".low");
        return versionFour(mixHash(high.appendedTo(prefix)), mixHash(low.appendedTo(prefix)));
    }
    return versionFour(secureRandom64(), secureRandom64());
}

double randomFraction(const GenerationContext& context, HashKey key) {
    if (context.seed) {
        return static_cast<double>(seededHash(context, key) % 1000000) / 1000000.0;
    }
    for (;;) {
        const double value =
            static_cast<double>(secureRandom64() & ((1ULL << 53) - 1)) * 1.1102230246251565e-16;
        if (value < 1.0) {
            return value;
        }
    }
}

} // namespace pelto
