// The storage of pixels: bitmaps of images and of drawing contexts. A buffer of 2 MiB or more (a
// full-screen picture is 2.8 MiB) gets pages of its own, aligned so that the kernel can back it
// with transparent huge pages: filling it then takes one fault per 2 MiB instead of one per
// 4 KiB, which is most of the cost of decoding such a picture. Nothing is rounded up, so the
// tail below the last 2 MiB boundary keeps small pages and no memory is wasted. Smaller buffers
// come from the allocator as any vector's do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace pf {

namespace pixel_detail {
inline constexpr size_t kHugePage = size_t(2) << 20;
void* mapHuge(size_t bytes);            // aligned to kHugePage; throws std::bad_alloc
void unmapHuge(void* p, size_t bytes);
}  // namespace pixel_detail

template <class T>
struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <class U>
    PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n * sizeof(T) >= pixel_detail::kHugePage) return static_cast<T*>(pixel_detail::mapHuge(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) >= pixel_detail::kHugePage) pixel_detail::unmapHuge(p, n * sizeof(T));
        else std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

using PixelBytes = std::vector<uint8_t, PixelAllocator<uint8_t>>;

}  // namespace pf
