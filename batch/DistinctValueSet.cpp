#include "DistinctValueSet.h"

#include <cstring>
#include <functional>

namespace pelto {

namespace {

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

std::string_view DistinctValueSet::textAt(std::uint64_t offset) const {
    // Each text is stored as a 4-byte length followed by its bytes.
    std::uint32_t length = 0;
    std::memcpy(&length, arena_.data() + offset - 1, sizeof(length));
    return std::string_view(arena_.data() + offset - 1 + sizeof(length), length);
}

bool DistinctValueSet::insert(std::string_view text) {
    if ((size_ + 1) * 4 > slots_.size() * 3) {
        grow();
    }
    const std::uint64_t hash = hashOf(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.offset == 0) {
            slot.hash = hash;
            slot.offset = arena_.size() + 1;
            const auto length = static_cast<std::uint32_t>(text.size());
            arena_.append(reinterpret_cast<const char*>(&length), sizeof(length));
            arena_.append(text);
            ++size_;
            return true;
        }
        if (slot.hash == hash && textAt(slot.offset) == text) {
            return false;
        }
    }
}

void DistinctValueSet::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.offset == 0) {
            continue;
        }
        std::size_t i = slot.hash & mask;
        while (slots_[i].offset != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = slot;
    }
}

void DistinctValueSet::clear() {
    slots_ = {};
    arena_ = {};
    size_ = 0;
}

} // namespace pelto
