#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// An exact set of texts built for counting distinct values over millions of records:
// one open-addressing table of (hash, offset) pairs and one arena holding each distinct
// text once. Far smaller and faster than a node-based set of strings; texts are still
// compared byte for byte when their hashes match, so no two different texts are ever
// taken for one.
class DistinctValueSet {
public:
    // True when the text was not in the set yet.
    bool insert(std::string_view text);
    std::size_t size() const { return size_; }
    void clear();

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t offset = 0; // into arena_, plus one; 0 marks an empty slot
    };
    void grow();
    std::string_view textAt(std::uint64_t offset) const;

    std::vector<Slot> slots_;
    std::string arena_;
    std::size_t size_ = 0;
};

} // namespace pelto
