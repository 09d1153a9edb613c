#include "DistinctValueSet.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace pelto {

namespace {

constexpr std::size_t arenaBlockSize = std::size_t{1} << 20;
constexpr std::size_t lookAhead = 8;

std::uint64_t hashOf(std::string_view text) {
    // The standard library's byte hash, with the bits mixed so that the low bits used
    // for the slot index depend on all of them.
    std::uint64_t h = std::hash<std::string_view>{}(text);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

} // namespace

std::string_view DistinctValueSet::textAt(std::uint64_t place) const {
    // Each text is stored as a 4-byte length followed by its bytes.
    const char* at = blocks_[(place >> 32) - 1].get() + (place & 0xFFFFFFFFU);
    std::uint32_t length = 0;
    std::memcpy(&length, at, sizeof(length));
    return std::string_view(at + sizeof(length), length);
}

std::uint64_t DistinctValueSet::store(std::string_view text) {
    const auto length = static_cast<std::uint32_t>(text.size());
    const std::size_t needed = sizeof(length) + text.size();
    if (blocks_.empty() || blockUsed_ + needed > blockSize_) {
        // A text longer than a block gets a block of its own.
        blockSize_ = std::max(arenaBlockSize, needed);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize_));
        blockUsed_ = 0;
    }
    char* at = blocks_.back().get() + blockUsed_;
    std::memcpy(at, &length, sizeof(length));
    std::memcpy(at + sizeof(length), text.data(), text.size());
    const std::uint64_t place = (static_cast<std::uint64_t>(blocks_.size()) << 32) | blockUsed_;
    blockUsed_ += needed;
    return place;
}

bool DistinctValueSet::insert(std::string_view text, std::uint64_t hash) {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.place == 0) {
            slot.hash = hash;
            slot.place = store(text);
            ++size_;
            return true;
        }
        if (slot.hash == hash && textAt(slot.place) == text) {
            return false;
        }
    }
}

bool DistinctValueSet::insert(std::string_view text) {
    reserve(size_ + 1);
    return insert(text, hashOf(text));
}

bool DistinctValueSet::insertAll(std::span<const std::string> texts) {
    reserve(size_ + texts.size());
    const std::size_t mask = slots_.size() - 1;
    std::uint64_t hashes[lookAhead];
    for (std::size_t i = 0; i < texts.size() + lookAhead; ++i) {
        if (i >= lookAhead && !insert(texts[i - lookAhead], hashes[i % lookAhead])) {
            return false;
        }
        if (i < texts.size()) {
            hashes[i % lookAhead] = hashOf(texts[i]);
            __builtin_prefetch(&slots_[hashes[i % lookAhead] & mask]);
        }
    }
    return true;
}

void DistinctValueSet::reserve(std::size_t count) {
    std::size_t capacity = std::max<std::size_t>(slots_.size(), 64);
    while (count * 4 > capacity * 3) {
        capacity *= 2;
    }
    if (capacity == slots_.size()) {
        return;
    }
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.place == 0) {
            continue;
        }
        std::size_t i = slot.hash & mask;
        while (slots_[i].place != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = slot;
    }
}

void DistinctValueSet::clear() {
    slots_ = {};
    blocks_.clear();
    blockUsed_ = 0;
    blockSize_ = 0;
    size_ = 0;
}

} // namespace pelto
