#include "pf/media/internal/ChunkScanner.h"

#include <algorithm>
#include <cstring>

namespace pf::media {

namespace {

uint32_t chunkBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t chunkLe32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

}  // namespace

void ChunkScanner::feed(const uint8_t* bytes, size_t size) {
    if (done_) return;
    bytes_.insert(bytes_.end(), bytes, bytes + std::min(size, kLimit - bytes_.size()));
    scan();
    // A full window that held no data chunk never will.
    if (bytes_.size() == kLimit) done_ = true;
}

void ChunkScanner::scan() {
    while (!done_ && next_ + 8 <= bytes_.size()) {
        const uint8_t* c = bytes_.data() + next_;
        const uint32_t size = wav_ ? chunkLe32(c + 4) : chunkBe32(c + 4);
        if (wav_ && std::memcmp(c, "data", 4) == 0) {
            offset_ = int64_t(next_ + 8);
            count_ = size;
            done_ = true;
            return;
        }
        if (!wav_ && std::memcmp(c, "SSND", 4) == 0) {
            if (next_ + 16 > bytes_.size()) return;
            const uint32_t skip = chunkBe32(c + 8);
            offset_ = int64_t(next_ + 16 + skip);
            count_ = size >= 8 + uint64_t(skip) ? size - 8 - skip : 0;
            done_ = true;
            return;
        }
        // In 64 bits: a declared size near 4 GiB must not wrap the step to nothing.
        const uint64_t step = 8 + uint64_t(size) + (size & 1);
        if (next_ + step + 8 > kLimit) done_ = true;  // the next header lies outside the window
        next_ += step;
    }
}

}  // namespace pf::media
