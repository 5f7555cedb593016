// Inside pf_media: where the audio data of a WAV or AIFF file lies, found from the chunks at the
// head of the file as its bytes arrive. Only the first 64 KiB are looked at: a file whose data
// chunk starts later, or a chunk that declares itself longer than that window, reports no offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pf::media {

class ChunkScanner {
public:
    explicit ChunkScanner(bool wav) : wav_(wav) {}

    void feed(const uint8_t* bytes, size_t size);
    std::optional<int64_t> dataOffset() const { return offset_; }
    std::optional<uint64_t> byteCount() const { return count_; }

private:
    static constexpr size_t kLimit = 1 << 16;

    void scan();

    bool wav_;  // RIFF little-endian "data", else AIFF big-endian "SSND"
    std::vector<uint8_t> bytes_;
    uint64_t next_ = 12;  // the next chunk header, after the container's own
    bool done_ = false;
    std::optional<int64_t> offset_;
    std::optional<uint64_t> count_;
};

}  // namespace pf::media
