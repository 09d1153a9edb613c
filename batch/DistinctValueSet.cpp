#include "DistinctValueSet.h"

#include "engine/Random.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <new>

namespace pelto {

namespace {

// Arena places are (block << blockBits) | offset, 40 bits in all.
constexpr unsigned blockBits = 21;
constexpr std::size_t blockSize = std::size_t{1} << blockBits;
constexpr unsigned placeBits = 40;
constexpr std::uint64_t placeMask = (std::uint64_t{1} << placeBits) - 1;
constexpr std::size_t lookAhead = 8;

// Entry tags: below `longTag` the tag is the text's length and the bytes follow; `longTag`
// is followed by a 4-byte length and the bytes; `largeTag` by an 8-byte index into large_;
// the UUID tags by the 16 bytes of a canonical 8-4-4-4-12 hex text with upper- or lower-case
// letters (other texts of that shape are stored as they are).
constexpr unsigned char longTag = 0xF0;
constexpr unsigned char lowerUuidTag = 0xFD;
constexpr unsigned char upperUuidTag = 0xFE;
constexpr unsigned char largeTag = 0xFF;
constexpr std::size_t largeSize = blockSize / 4;

// Per byte: its hex digit value in the low nibble; 0x10 for an upper-case letter, 0x20 for a
// lower-case one, 0x40 for anything that is no hex digit. Table look-ups, because branching on
// random digits and letters mispredicts half the time.
constexpr auto hexTable = [] {
    std::array<unsigned char, 256> table{};
    table.fill(0x40);
    for (int c = '0'; c <= '9'; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
    }
    for (int c = 'A'; c <= 'F'; ++c) {
        table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(0x10 | (c - 'A' + 10));
        table[static_cast<std::size_t>(c - 'A' + 'a')] =
            static_cast<unsigned char>(0x20 | (c - 'A' + 10));
    }
    return table;
}();

// Where the 32 hex digits of a canonical UUID text are.
constexpr auto uuidDigits = [] {
    std::array<unsigned char, 32> positions{};
    std::size_t n = 0;
    for (unsigned char i = 0; i < 36; ++i) {
        if (i != 8 && i != 13 && i != 18 && i != 23) {
            positions[n++] = i;
        }
    }
    return positions;
}();

// Spreads the bits so that both the low bits (slot index) and the top bits (the slot's hash
// fragment) depend on all of them.
std::uint64_t mixed(std::uint64_t h) {
    return mixHash(h);
}

} // namespace

// A text as the set keeps it: a tag and the bytes after it (a packed UUID's 16 bytes, or the
// text itself). Different texts always have different keys.
struct DistinctValueSet::Key {
    unsigned char tag = 0;
    std::string_view stored; // the bytes, unless they are in `packed`
    bool isPacked = false;
    unsigned char packed[16] = {};

    std::string_view bytes() const {
        return isPacked ? std::string_view(reinterpret_cast<const char*>(packed), sizeof(packed))
                        : stored;
    }

    static Key of(std::string_view text) {
        Key key;
        key.stored = text;
        key.tag = text.size() >= largeSize ? largeTag
                  : text.size() >= longTag ? longTag
                                           : static_cast<unsigned char>(text.size());
        if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' ||
            text[23] != '-') {
            return key;
        }
        unsigned char flags = 0;
        for (std::size_t n = 0; n < 16; ++n) {
            const unsigned char high =
                hexTable[static_cast<unsigned char>(text[uuidDigits[2 * n]])];
            const unsigned char low =
                hexTable[static_cast<unsigned char>(text[uuidDigits[2 * n + 1]])];
            flags |= high | low;
            key.packed[n] = static_cast<unsigned char>((high & 0x0F) << 4 | (low & 0x0F));
        }
        // Only all-digit texts or texts whose letters share one case are packed.
        if ((flags & 0x40) == 0 && (flags & 0x30) != 0x30) {
            key.tag = (flags & 0x20) != 0 ? lowerUuidTag : upperUuidTag;
            key.isPacked = true;
        }
        return key;
    }

    std::uint64_t hash() const {
        return mixed(std::hash<std::string_view>{}(bytes()) ^ (std::uint64_t{tag} << 56));
    }

    bool operator==(const Key& other) const { return tag == other.tag && bytes() == other.bytes(); }
};

DistinctValueSet::DistinctValueSet() = default;
DistinctValueSet::~DistinctValueSet() = default;
DistinctValueSet::DistinctValueSet(DistinctValueSet&&) noexcept = default;
DistinctValueSet& DistinctValueSet::operator=(DistinctValueSet&&) noexcept = default;

DistinctValueSet::Key DistinctValueSet::keyAt(std::uint64_t place) const {
    const unsigned char* at = blocks_[place >> blockBits].data() + (place & (blockSize - 1));
    Key key;
    key.tag = at[0];
    if (key.tag == largeTag) {
        std::uint64_t index = 0;
        std::memcpy(&index, at + 1, sizeof(index));
        key.stored = large_[index];
    } else if (key.tag == upperUuidTag || key.tag == lowerUuidTag) {
        key.stored = std::string_view(reinterpret_cast<const char*>(at + 1), 16);
    } else if (key.tag == longTag) {
        std::uint32_t length = 0;
        std::memcpy(&length, at + 1, sizeof(length));
        key.stored =
            std::string_view(reinterpret_cast<const char*>(at + 1 + sizeof(length)), length);
    } else {
        key.stored = std::string_view(reinterpret_cast<const char*>(at + 1), key.tag);
    }
    return key;
}

std::uint64_t DistinctValueSet::store(const Key& key) {
    std::string_view bytes = key.bytes();
    std::uint64_t index = 0;
    std::uint32_t length = 0;
    std::size_t needed = 1;
    if (key.tag == largeTag) {
        index = large_.size();
        large_.emplace_back(key.stored);
        bytes = std::string_view(reinterpret_cast<const char*>(&index), sizeof(index));
    } else if (key.tag == longTag) {
        length = static_cast<std::uint32_t>(bytes.size());
        needed += sizeof(length);
    }
    needed += bytes.size();
    if (blocks_.empty() || blockUsed_.back() + needed > blockSize) {
        if (blocks_.size() >= (std::size_t{1} << (placeBits - blockBits))) {
            throw std::bad_alloc(); // a terabyte of distinct values
        }
        // The first block stays on ordinary pages, which a small job only partly touches.
        blocks_.emplace_back(blockSize, blocks_.empty() ? ZeroedPages::Size::ordinary
                                                        : ZeroedPages::Size::huge);
        blockUsed_.push_back(0);
    }
    unsigned char* at = blocks_.back().data() + blockUsed_.back();
    const std::uint64_t place = ((blocks_.size() - 1) << blockBits) | blockUsed_.back();
    *at++ = key.tag;
    if (key.tag == longTag) {
        std::memcpy(at, &length, sizeof(length));
        at += sizeof(length);
    }
    std::memcpy(at, bytes.data(), bytes.size());
    blockUsed_.back() += needed;
    return place;
}

bool DistinctValueSet::insert(const Key& key, std::uint64_t hash) {
    const std::span<std::uint64_t> slots = this->slots();
    const std::size_t mask = slots.size() - 1;
    const std::uint64_t fragment = hash & ~placeMask;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots[i];
        if (slot == 0) {
            slots[i] = fragment | (store(key) + 1);
            ++size_;
            return true;
        }
        if ((slot & ~placeMask) == fragment && keyAt((slot & placeMask) - 1) == key) {
            return false;
        }
    }
}

bool DistinctValueSet::insert(std::string_view text) {
    reserve(size_ + 1);
    const Key key = Key::of(text);
    return insert(key, key.hash());
}

bool DistinctValueSet::insertAll(std::span<const std::string> texts) {
    reserve(size_ + texts.size());
    const std::span<std::uint64_t> slots = this->slots();
    const std::size_t mask = slots.size() - 1;
    Key keys[lookAhead];
    std::uint64_t hashes[lookAhead];
    for (std::size_t i = 0; i < texts.size() + lookAhead; ++i) {
        const std::size_t at = i % lookAhead;
        if (i >= lookAhead && !insert(keys[at], hashes[at])) {
            return false;
        }
        if (i < texts.size()) {
            keys[at] = Key::of(texts[i]);
            hashes[at] = keys[at].hash();
            __builtin_prefetch(&slots[hashes[at] & mask]);
        }
    }
    return true;
}

void DistinctValueSet::place(std::uint64_t slot, std::uint64_t hash) {
    const std::span<std::uint64_t> slots = this->slots();
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i] != 0) {
        i = (i + 1) & mask;
    }
    slots[i] = slot;
}

void DistinctValueSet::reserve(std::size_t count) {
    std::size_t capacity = std::max<std::size_t>(slots().size(), 64);
    while (count * 4 > capacity * 3) {
        capacity *= 2;
    }
    if (capacity == slots().size()) {
        return;
    }
    // Slots keep only part of each hash: walk the arena in order (no random reads) and
    // hash every entry again.
    constexpr std::size_t hugeTable = std::size_t{2} << 20;
    const std::size_t bytes = capacity * sizeof(std::uint64_t);
    slotPages_ = {};
    slotPages_ = ZeroedPages(bytes, bytes >= hugeTable ? ZeroedPages::Size::huge
                                                       : ZeroedPages::Size::ordinary);
    for (std::size_t block = 0; block < blocks_.size(); ++block) {
        for (std::size_t offset = 0; offset < blockUsed_[block];) {
            const std::uint64_t at = (std::uint64_t{block} << blockBits) | offset;
            const Key key = keyAt(at);
            const std::uint64_t hash = key.hash();
            place((hash & ~placeMask) | (at + 1), hash);
            offset += 1 + (key.tag == largeTag  ? sizeof(std::uint64_t)
                           : key.tag == longTag ? sizeof(std::uint32_t) + key.stored.size()
                                                : key.stored.size());
        }
    }
}

void DistinctValueSet::clear() {
    slotPages_ = {};
    blocks_.clear();
    blocks_.shrink_to_fit();
    blockUsed_ = {};
    large_ = {};
    size_ = 0;
}

} // namespace pelto
