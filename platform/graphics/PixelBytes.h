// The storage of pixels: the bitmaps of images and of drawing contexts. A decoded picture of
// two thirds of 2 MiB or more (a full-screen picture is 2.8 MiB, the home's background 1.8 MiB)
// gets pages of its own, aligned so that the kernel can back it with transparent huge pages:
// filling it then takes one fault per 2 MiB instead of one per 4 KiB, which was most of the cost
// of decoding such a picture on a fresh start.
// Drawing contexts, made and dropped frame after frame, keep the allocator's buffers, which it
// hands out again already faulted in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace pf {

namespace pixel_detail {
inline constexpr size_t kHugePage = size_t(2) << 20;
// Two thirds of a huge page, rounded up: the smallest buffer whose whole huge page is at most
// half unused.
inline constexpr size_t kOwnPagesFrom = (2 * kHugePage + 2) / 3;
void* mapHuge(size_t bytes);  // aligned to kHugePage; throws std::bad_alloc
void unmapHuge(void* p, size_t bytes);
}  // namespace pixel_detail

template <class T>
struct PixelAllocator {
    using value_type = T;
    // A buffer goes back the way it came, so the choice travels with it.
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    bool ownPages = false;  // large buffers mapped on their own

    PixelAllocator() = default;
    explicit PixelAllocator(bool own) noexcept : ownPages(own) {}
    template <class U>
    PixelAllocator(const PixelAllocator<U>& other) noexcept : ownPages(other.ownPages) {}

    T* allocate(size_t n) {
        if (mapped(n)) return static_cast<T*>(pixel_detail::mapHuge(n * sizeof(T)));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (mapped(n)) pixel_detail::unmapHuge(p, n * sizeof(T));
        else std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const PixelAllocator<U>& other) const noexcept {
        return ownPages == other.ownPages;
    }

private:
    bool mapped(size_t n) const { return ownPages && n * sizeof(T) >= pixel_detail::kOwnPagesFrom; }
};

using PixelBytes = std::vector<uint8_t, PixelAllocator<uint8_t>>;

// A decoded picture's bytes, zeroed.
inline PixelBytes decodedPixelBytes(size_t size) { return PixelBytes(size, 0, PixelAllocator<uint8_t>(true)); }

}  // namespace pf
