#pragma once

#include <cstddef>
#include <utility>

namespace pelto {

// Zeroed memory straight from the kernel, for tables of millions of entries, optionally in
// 2 MiB pages where the system offers them: touching 4 KiB pages one fault at a time costs
// more than the work done in them. Ordinary pages only take memory once used, so small tables
// stay on them.
class ZeroedPages {
public:
    enum class Size { ordinary, huge };
    static constexpr std::size_t hugePageSize = std::size_t{2} << 20;

    // 2 MiB pages for a table of at least one such page; a smaller one would hold a whole page
    // for part of it.
    static Size sizeFor(std::size_t bytes) {
        return bytes >= hugePageSize ? Size::huge : Size::ordinary;
    }

    ZeroedPages() = default;
    // Throws std::bad_alloc when the system has no memory to give.
    ZeroedPages(std::size_t size, Size pages);
    ~ZeroedPages();
    ZeroedPages(ZeroedPages&& other) noexcept
        : data_(std::exchange(other.data_, nullptr))
        , size_(std::exchange(other.size_, 0)) {}
    ZeroedPages& operator=(ZeroedPages&& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace pelto
