/*
 * Maps private anonymous memory, which the kernel hands out zeroed, and unmaps it on destruction;
 * for huge pages the mapping is trimmed to a 2 MiB boundary first.
 */
#include "ZeroedPages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace pelto {

namespace {

constexpr std::size_t hugePage = ZeroedPages::hugePageSize;
constexpr std::size_t page = 4096;

} // namespace

ZeroedPages::ZeroedPages(std::size_t size, Size pages) {
    if (size == 0) {
        return;
    }
    const std::size_t length = (size + page - 1) / page * page;
    const bool huge = pages == Size::huge;
    // A huge page must start on a 2 MiB boundary: map more, then give back both ends.
    const std::size_t mapped = huge ? length + hugePage : length;
    void* start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* bytes = static_cast<unsigned char*>(start);
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(bytes);
        // A 4 MiB request maps 6 MiB; at address 5 MiB the head is 1 MiB and so is the tail. The
        // outer remainder makes the head 0 for an aligned address.
        const std::size_t head = (hugePage - address % hugePage) % hugePage;
        if (head > 0) {
            ::munmap(bytes, head);
        }
        const std::size_t tail = mapped - head - length;
        if (tail > 0) {
            ::munmap(bytes + head + length, tail);
        }
        bytes += head;
        ::madvise(bytes, length, MADV_HUGEPAGE); // advice only: ordinary pages where refused
    }
    data_ = bytes;
    size_ = size;
}

ZeroedPages::~ZeroedPages() {
    // Null after a zero size or a move. munmap() releases whole pages, so the unrounded size_
    // suffices.
    if (data_) {
        ::munmap(data_, size_);
    }
}

} // namespace pelto
