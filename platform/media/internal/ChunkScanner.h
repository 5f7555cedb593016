// Inside pf_media: where the audio data of a WAV or AIFF file lies, found by walking the chunks
// at the head of the file as its bytes arrive, in pieces of any size; only the chunk headers on
// the way are kept. A chunk that reaches past the largest container a 32-bit size allows ends
// the walk without an offset, and marks the head damaged: such a size wraps the 32-bit step of
// a walker that adds it up in 32 bits, which then never moves on. So does an AIFF "COMM" chunk
// outside 1 to 64 channels, 1 to 32 bits or a rate of 1 Hz to 2^31 - 1, which GStreamer's AIFF
// parser cannot hold.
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
    bool damaged() const { return damaged_; }

private:
    void takeComm(const uint8_t* bytes, uint64_t start);

    bool wav_;                   // RIFF little-endian "data", else AIFF big-endian "SSND"
    uint64_t seen_ = 0;          // bytes fed so far
    uint64_t next_ = 12;         // the next chunk header, after the container's own
    std::vector<uint8_t> head_;  // the bytes of that header seen so far
    uint64_t commAt_ = 0;        // where an AIFF "COMM" chunk's fields start, 0 before one
    std::vector<uint8_t> comm_;  // its fields seen so far
    bool done_ = false;
    bool damaged_ = false;
    std::optional<int64_t> offset_;
    std::optional<uint64_t> count_;
};

}  // namespace pf::media
