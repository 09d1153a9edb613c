/*
 * Open addressing with linear probing over zeroed pages, where an all-zero slot ends a search. An
 * insert first makes room, then walks from the slot its hash scales to until it meets the key or
 * an empty slot. Growth moves the keys into a larger table, each placed again by its hash. The
 * all-zero key takes no slot and is kept as a flag.
 */
#include "PackedUuidSet.h"

#include "engine/Random.h"

#include <algorithm>
#include <cstring>

namespace pelto {

namespace {

struct Words {
    std::uint64_t first;
    std::uint64_t second;
};

Words wordsOf(const unsigned char* key) {
    Words words;
    // Copying the bytes lets `key` have any alignment.
    std::memcpy(&words.first, key, sizeof words.first);
    std::memcpy(&words.second, key + sizeof words.first, sizeof words.second);
    return words;
}

bool isEmpty(Words words) {
    return (words.first | words.second) == 0;
}

} // namespace

std::uint64_t PackedUuidSet::hash(const unsigned char* key) {
    const Words words = wordsOf(key);
    return mixHash(words.first ^ mixHash(words.second));
}

// `hash` must equal `hash(key)`: growth places keys by that value, so a key stored under another
// could be missed and inserted twice.
bool PackedUuidSet::insert(const unsigned char* key, std::uint64_t hash) {
    const Words words = wordsOf(key);
    if (isEmpty(words)) {
        if (hasZeroKey_) {
            return false;
        }
        hasZeroKey_ = true;
        ++size_;
        return true;
    }
    // Comes before the search because growth moves the slots. The load limit also leaves an empty
    // slot, so the loop below ends.
    reserve(size_ + 1);
    for (std::size_t slot = home(hash);; slot = slot + 1 == capacity_ ? 0 : slot + 1) {
        unsigned char* at = slotAt(slot);
        const Words held = wordsOf(at);
        if (isEmpty(held)) {
            std::memcpy(at, key, keySize);
            ++size_;
            return true;
        }
        if (held.first == words.first && held.second == words.second) {
            return false;
        }
    }
}

void PackedUuidSet::place(const unsigned char* key, std::uint64_t hash) {
    std::size_t slot = home(hash);
    while (!isEmpty(wordsOf(slotAt(slot)))) {
        slot = slot + 1 == capacity_ ? 0 : slot + 1;
    }
    std::memcpy(slotAt(slot), key, keySize);
}

void PackedUuidSet::reserve(std::size_t count) {
    // At most 7 keys in 10 slots: past that, searches for new keys grow long.
    if (count * 10 <= capacity_ * 7) {
        return;
    }
    // A 45th key in 64 slots: 450 is over 448, so the capacity becomes max(65, 128, 64) = 128.
    const std::size_t capacity = std::max({count * 10 / 7 + 1, capacity_ * 2, std::size_t{64}});
    const std::size_t bytes = capacity * keySize;
    ZeroedPages old = std::exchange(pages_, ZeroedPages(bytes, bytes >= (std::size_t{2} << 20)
                                                                   ? ZeroedPages::Size::huge
                                                                   : ZeroedPages::Size::ordinary));
    // `place` works on the new pages and capacity, so both are swapped in before the loop.
    const std::size_t oldCapacity = std::exchange(capacity_, capacity);
    for (std::size_t slot = 0; slot < oldCapacity; ++slot) {
        const unsigned char* key = old.data() + slot * keySize;
        if (!isEmpty(wordsOf(key))) {
            place(key, hash(key));
        }
    }
}

} // namespace pelto
