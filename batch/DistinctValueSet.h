#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// An exact set of texts built for counting distinct values over millions of records:
// one open-addressing table of (hash, place) pairs and an arena of fixed blocks holding
// each distinct text once (blocks are never moved, so growth copies no text). Far smaller
// and faster than a node-based set of strings; texts are still compared byte for byte
// when their hashes match, so no two different texts are ever taken for one.
class DistinctValueSet {
public:
    // True when the text was not in the set yet.
    bool insert(std::string_view text);
    // Inserts texts in order up to the first one already present; true when there was
    // none. Faster than one insert at a time: the table grows once and its slots are
    // fetched ahead of use.
    bool insertAll(std::span<const std::string> texts);
    std::size_t size() const { return size_; }
    void clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t place = 0; // (block + 1) << 32 | offset in the block; 0 marks an empty slot
    };
    void reserve(std::size_t count);
    bool insert(std::string_view text, std::uint64_t hash);
    std::uint64_t store(std::string_view text);
    std::string_view textAt(std::uint64_t place) const;

    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t blockUsed_ = 0;
    std::size_t blockSize_ = 0;
    std::size_t size_ = 0;
};

} // namespace pelto
