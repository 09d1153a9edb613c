#pragma once

#include "PackedUuidBag.h"
#include "ZeroedPages.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pelto {

// Tells exactly whether any text came twice over millions of records, in about a third of
// the memory of a node-based set: UUID texts packed into 16 bytes and checked at the end (one
// bag per letter case), other texts as they come in an open-addressing table of 8-byte slots
// and an arena of fixed blocks that holds each distinct text once. Texts are compared byte for
// byte when their hashes match, so no two different texts are ever taken for one.
class DistinctValueSet {
public:
    DistinctValueSet();
    ~DistinctValueSet();
    DistinctValueSet(DistinctValueSet&&) noexcept;
    DistinctValueSet& operator=(DistinctValueSet&&) noexcept;

    // Texts made ready on any thread for `addAll` on the set's own: UUID texts packed with
    // their hash, others copied one after the other.
    class Batch {
    public:
        void push(std::string_view text);
        void clear();

    private:
        friend class DistinctValueSet;
        struct Packed {
            PackedUuid key;
            std::uint64_t hash;
        };
        std::vector<Packed> packed_[2]; // as in uuids_
        std::string otherBytes_;
        std::vector<std::size_t> otherEnds_;
    };

    void add(std::string_view text);
    // As `add` for each text, faster: the UUID texts come packed, the table grows once and its
    // slots are fetched ahead of use.
    void addAll(const Batch& texts);
    // Whether some text was added twice. Once one has been seen, texts are no longer kept.
    bool hasRepeat() const;
    void clear();
    // Makes room for `count` texts of each kind, so that the tables need not grow until then.
    void reserve(std::size_t count);

private:
    struct Key;
    // False when the text is already in the set.
    bool insert(const Key& key, std::uint64_t hash);
    void repeatSeen();
    std::uint64_t store(const Key& key);
    Key keyAt(std::uint64_t place) const;
    void place(std::uint64_t slot, std::uint64_t hash);
    void makeRoom(std::size_t more);
    void reserveTable(std::size_t count);

    // Each slot: the top 24 bits of the text's hash, then its arena place plus one (0: empty).
    std::span<std::uint64_t> tableSlots() const {
        return {reinterpret_cast<std::uint64_t*>(slotPages_.data()),
                slotPages_.size() / sizeof(std::uint64_t)};
    }

    ZeroedPages slotPages_;
    std::vector<ZeroedPages> blocks_;
    std::vector<std::size_t> blockUsed_;
    std::vector<std::string> large_; // texts too long for a block
    std::size_t size_ = 0;           // distinct texts in the arena
    PackedUuidBag uuids_[2];         // upper-case (and all-digit), lower-case
    bool repeatSeen_ = false;
};

} // namespace pelto
