#include "DistinctValueSet.h"

#include "engine/Random.h"

#include <algorithm>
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
// is followed by a 4-byte length and the bytes; `largeTag` by an 8-byte index into large_.
constexpr unsigned char longTag = 0xF0;
constexpr unsigned char largeTag = 0xFF;
constexpr std::size_t largeSize = blockSize / 4;

// Byte-wise arithmetic on 64-bit words (the text's first byte in the lowest).
constexpr std::uint64_t ones = 0x0101010101010101ULL;
constexpr std::uint64_t high = ones * 0x80;

// The top bit of each byte that lies in [low, top]; for bytes below 0x80, where adding less
// than 0x80 carries nothing into the next byte.
constexpr std::uint64_t inRange(std::uint64_t word, unsigned char low, unsigned char top) {
    const std::uint64_t atLeastLow = word + ones * (0x80 - low);
    const std::uint64_t aboveTop = word + ones * (0x7F - top);
    return atLeastLow & ~aboveTop & high;
}

// Spreads the bits so that both the low bits (slot index) and the top bits (the slot's hash
// fragment) depend on all of them.
std::uint64_t mixed(std::uint64_t h) {
    return mixHash(h);
}

} // namespace

// A text as the set keeps it: a canonical 8-4-4-4-12 hex text whose letters share one case
// as its 16 bytes (`isPacked`, with the case), any other as a tag and the text itself.
// Different texts always have different keys.
struct DistinctValueSet::Key {
    unsigned char tag = 0;
    std::string_view stored; // the text, unless it is packed
    bool isPacked = false;
    bool isLowerCase = false;
    PackedUuid packed;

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
        // The 32 digits eight at a time in a 64-bit word, straight from the text: per byte
        // whether it is a digit or a hex letter (and its case), and its value.
        const auto load = [&text](std::size_t at, std::size_t bytes) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + at, bytes);
            return word;
        };
        const std::uint64_t words[4] = {load(0, 8), load(9, 4) | load(14, 4) << 32,
                                        load(19, 4) | load(24, 4) << 32, load(28, 8)};
        std::uint64_t notHex = 0;
        std::uint64_t upper = 0;
        std::uint64_t lower = 0;
        std::uint64_t halves[4];
        for (std::size_t n = 0; n < 4; ++n) {
            const std::uint64_t word = words[n];
            const std::uint64_t letter = inRange(word | ones * 0x20, 'a', 'f');
            notHex |= (word & high) | (~(inRange(word, '0', '9') | letter) & high);
            const std::uint64_t lowerCase = (word << 2) & high; // the 0x20 bit, moved up
            upper |= letter & ~lowerCase;
            lower |= letter & lowerCase;
            // '0'-'9' and 'A'-'F' / 'a'-'f' end in their value's low bits, letters less 9.
            const std::uint64_t value = (word & ones * 0x0F) + (letter >> 7) * 9;
            // Digit pairs into bytes, then the four bytes together.
            std::uint64_t packed = ((value << 4) | (value >> 8)) & 0x00FF00FF00FF00FFULL;
            packed = (packed | packed >> 8) & 0x0000FFFF0000FFFFULL;
            halves[n] = (packed | packed >> 16) & 0xFFFFFFFFULL;
        }
        key.packed = {halves[0] | halves[1] << 32, halves[2] | halves[3] << 32};
        // Only all-digit texts or texts whose letters share one case are packed.
        if (notHex == 0 && (upper == 0 || lower == 0)) {
            key.isPacked = true;
            key.isLowerCase = lower != 0;
        }
        return key;
    }

    std::uint64_t hash() const {
        if (isPacked) {
            return PackedUuidBag::hash(packed);
        }
        return mixed(std::hash<std::string_view>{}(stored) ^ (std::uint64_t{tag} << 56));
    }

    // Of arena entries.
    bool operator==(const Key& other) const { return tag == other.tag && stored == other.stored; }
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
    std::string_view bytes = key.stored;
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
    if (key.isPacked) {
        uuids_[key.isLowerCase].add(key.packed, hash);
        return true;
    }
    const std::span<std::uint64_t> slots = this->tableSlots();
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

void DistinctValueSet::repeatSeen() {
    clear();
    repeatSeen_ = true;
}

void DistinctValueSet::add(std::string_view text) {
    if (repeatSeen_) {
        return;
    }
    const Key key = Key::of(text);
    if (!key.isPacked) {
        makeRoom(1);
    }
    if (!insert(key, key.hash())) {
        repeatSeen();
    }
}

void DistinctValueSet::Batch::push(std::string_view text) {
    const Key key = Key::of(text);
    if (key.isPacked) {
        Packed& packed = packed_[key.isLowerCase].emplace_back();
        packed.key = key.packed;
        packed.hash = key.hash();
    } else {
        otherBytes_.append(text);
        otherEnds_.push_back(otherBytes_.size());
    }
}

void DistinctValueSet::Batch::clear() {
    packed_[0].clear();
    packed_[1].clear();
    otherBytes_.clear();
    otherEnds_.clear();
}

void DistinctValueSet::addAll(const Batch& texts) {
    if (repeatSeen_) {
        return;
    }
    for (const bool lowerCase : {false, true}) {
        for (const Batch::Packed& packed : texts.packed_[lowerCase]) {
            uuids_[lowerCase].add(packed.key, packed.hash);
        }
    }
    const std::size_t count = texts.otherEnds_.size();
    if (count == 0) {
        return;
    }
    makeRoom(count);
    const std::span<std::uint64_t> slots = this->tableSlots();
    const std::size_t mask = slots.size() - 1;
    Key keys[lookAhead];
    std::uint64_t hashes[lookAhead];
    for (std::size_t i = 0; i < count + lookAhead; ++i) {
        const std::size_t at = i % lookAhead;
        if (i >= lookAhead && !insert(keys[at], hashes[at])) {
            repeatSeen();
            return;
        }
        if (i < count) {
            const std::size_t start = i > 0 ? texts.otherEnds_[i - 1] : 0;
            keys[at] = Key::of(
                std::string_view(texts.otherBytes_).substr(start, texts.otherEnds_[i] - start));
            hashes[at] = keys[at].hash();
            __builtin_prefetch(&slots[hashes[at] & mask]);
        }
    }
}

bool DistinctValueSet::hasRepeat() const {
    return repeatSeen_ || uuids_[0].hasRepeat() || uuids_[1].hasRepeat();
}

void DistinctValueSet::makeRoom(std::size_t more) {
    reserveTable(size_ + more);
}

void DistinctValueSet::place(std::uint64_t slot, std::uint64_t hash) {
    const std::span<std::uint64_t> slots = this->tableSlots();
    const std::size_t mask = slots.size() - 1;
    std::size_t i = hash & mask;
    while (slots[i] != 0) {
        i = (i + 1) & mask;
    }
    slots[i] = slot;
}

void DistinctValueSet::reserve(std::size_t count) {
    // Room for `count` of each kind: a table that no text reaches takes no memory.
    reserveTable(count);
    uuids_[0].expect(count);
    uuids_[1].expect(count);
}

void DistinctValueSet::reserveTable(std::size_t count) {
    std::size_t capacity = std::max<std::size_t>(tableSlots().size(), 64);
    while (count * 4 > capacity * 3) {
        capacity *= 2;
    }
    if (capacity == tableSlots().size()) {
        return;
    }
    // Slots keep only part of each hash: walk the arena in order (no random reads) and
    // hash every entry again.
    const std::size_t bytes = capacity * sizeof(std::uint64_t);
    slotPages_ = {};
    slotPages_ = ZeroedPages(bytes, ZeroedPages::sizeFor(bytes));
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
    uuids_[0] = {};
    uuids_[1] = {};
    size_ = 0;
    repeatSeen_ = false;
}

} // namespace pelto
