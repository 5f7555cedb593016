#include "pf/graphics/PixelBytes.h"

#include <sys/mman.h>

#include <new>

namespace pf::pixel_detail {

namespace {
// Whole huge pages when that adds at most half the size: a tail in small pages would still be
// filled one fault at a time (a full-screen picture's last 0.8 MiB, about 200 faults). A buffer
// just over a huge page keeps its tail in small pages rather than doubling.
size_t mappedLength(size_t bytes) {
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (whole * 2 <= bytes * 3) return whole;
    const size_t page = 4096;
    return (bytes + page - 1) / page * page;
}
}  // namespace

void* mapHuge(size_t bytes) {
    // Mapped one huge page longer than needed, then trimmed to a 2 MiB-aligned start.
    const size_t length = mappedLength(bytes);
    void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t(kHugePage) - 1);
    if (aligned > start) ::munmap(raw, aligned - start);
    const uintptr_t end = start + length + kHugePage;
    if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    // Advice only: where transparent huge pages are off, the buffer has small pages.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void unmapHuge(void* p, size_t bytes) { ::munmap(p, mappedLength(bytes)); }

}  // namespace pf::pixel_detail
