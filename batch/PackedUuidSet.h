#pragma once

#include "ZeroedPages.h"

#include <cstddef>
#include <cstdint>

namespace pelto {

// A set of 16-byte keys (UUIDs packed from their text) kept in the table's own slots: a
// million of them take 16 bytes each at a load of at most 0.7, with no second place to look.
class PackedUuidSet {
public:
    static constexpr std::size_t keySize = 16;

    static std::uint64_t hash(const unsigned char* key);

    // True when the key was not in the set yet. Makes room first when the table is full.
    bool insert(const unsigned char* key, std::uint64_t hash);
    // Fetches the key's first slot ahead of its insert.
    void prefetch(std::uint64_t hash) const {
        if (capacity_ > 0) {
            __builtin_prefetch(slotAt(home(hash)));
        }
    }
    // Makes room for `count` keys in all.
    void reserve(std::size_t count);
    std::size_t size() const { return size_; }

private:
    // The slot that a key's search starts at: the hash scaled to the capacity, which need not
    // be a power of two.
    std::size_t home(std::uint64_t hash) const {
        __extension__ using UInt128 = unsigned __int128;
        return static_cast<std::size_t>((static_cast<UInt128>(hash) * capacity_) >> 64);
    }
    unsigned char* slotAt(std::size_t slot) const { return pages_.data() + slot * keySize; }
    void place(const unsigned char* key, std::uint64_t hash);

    ZeroedPages pages_; // capacity_ slots; all-zero bytes mark an empty one
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    bool hasZeroKey_ = false; // the all-zero key, which cannot sit in a slot
};

} // namespace pelto
