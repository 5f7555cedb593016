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
    if (done_ || bytes_.size() > kLimit) return;
    bytes_.insert(bytes_.end(), bytes, bytes + std::min(size, kLimit));
    scan();
}

void ChunkScanner::scan() {
    size_t pos = 12;
    while (pos + 8 <= bytes_.size()) {
        const uint8_t* c = bytes_.data() + pos;
        const uint32_t size = wav_ ? chunkLe32(c + 4) : chunkBe32(c + 4);
        if (wav_ && std::memcmp(c, "data", 4) == 0) {
            offset_ = int64_t(pos + 8);
            count_ = size;
            done_ = true;
            return;
        }
        if (!wav_ && std::memcmp(c, "SSND", 4) == 0) {
            if (pos + 16 > bytes_.size()) return;
            const uint32_t skip = chunkBe32(c + 8);
            offset_ = int64_t(pos + 16 + skip);
            count_ = size >= 8 + skip ? size - 8 - skip : 0;
            done_ = true;
            return;
        }
        pos += 8 + size + (size & 1);
    }
}

}  // namespace pf::media
