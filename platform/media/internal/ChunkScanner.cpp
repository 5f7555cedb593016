/*
 * Finds where the audio data of a WAV or AIFF file starts by walking its chunk headers as pieces
 * of the file arrive, keeping positions absolute so that a header or the AIFF COMM fields split
 * across pieces are put together in head_ and comm_. Each feed counts the piece into seen_, copies
 * any COMM field bytes it holds, then handles every header that starts within the bytes seen so
 * far. After each header it moves next_ past that chunk's body and pad byte. The walk stops at the
 * data or SSND chunk with an offset and byte count, or stops as damaged with neither.
 */
#include "pf/media/internal/ChunkScanner.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf::media {

namespace {

uint32_t chunkBe32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t chunkLe32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The end of the largest RIFF or FORM container: its own header and a 32-bit size.
constexpr uint64_t kContainerEnd = 8 + uint64_t(UINT32_MAX);

// Laid out as channels in bytes 0-1, frames in 2-5, bits in 6-7 and the rate in 8-17, which is
// what commHoldable reads.
constexpr size_t kCommFields = 18;  // channels, frames, bits, and the rate as an 80-bit float

bool commHoldable(const uint8_t* f) {
    const int channels = f[0] << 8 | f[1], bits = f[6] << 8 | f[7];
    const int exponent = (f[8] & 0x7F) << 8 | f[9];
    const uint64_t mantissa = uint64_t(chunkBe32(f + 10)) << 32 | chunkBe32(f + 14);
    // The rate's 15-bit exponent carries a bias of 16383, and the 64-bit mantissa is read as an
    // integer, hence 63 more; for 44100 Hz the exponent is 16398 and the mantissa 44100 << 48,
    // giving 2^-48 scaling back to 44100. The clamp keeps ldexp's exponent in int range for any
    // bytes.
    const double rate = std::ldexp(double(mantissa), std::clamp(exponent - 16383 - 63, -2000, 2000));
    // A set top bit of byte 8 is a negative rate and is refused, as is any channel, bit or rate
    // count outside the ranges the walk can hand on.
    return channels >= 1 && channels <= 64 && bits >= 1 && bits <= 32 && !(f[8] & 0x80) && rate >= 1 &&
           rate <= double(INT32_MAX);
}

}  // namespace

void ChunkScanner::takeComm(const uint8_t* bytes, uint64_t start) {
    // Nothing to copy before a COMM header has been seen, or once all its fields are in.
    if (!commAt_ || comm_.size() == kCommFields) return;
    const uint64_t from = std::max(start, commAt_ + comm_.size());
    if (from >= seen_) return;
    // The copy is bounded both by what is still missing and by what this piece holds: with COMM
    // fields at 20 and a first piece of 30 bytes, 10 bytes are taken, and the other 8 come from
    // the next piece starting at 30.
    const size_t take = size_t(std::min<uint64_t>(kCommFields - comm_.size(), seen_ - from));
    comm_.insert(comm_.end(), bytes + (from - start), bytes + (from - start) + take);
    // The fields are judged once, when the last of them arrives; a failure ends the walk as
    // damaged.
    if (comm_.size() == kCommFields && !commHoldable(comm_.data())) {
        damaged_ = true;
        done_ = true;
    }
}

void ChunkScanner::feed(const uint8_t* bytes, size_t size) {
    const uint64_t start = seen_;
    seen_ += size;
    // Runs before the header loop because a COMM header found in an earlier piece may have its
    // fields in this one.
    takeComm(bytes, start);
    // Only headers that begin within the bytes seen so far can be read; a later one waits for a
    // later feed.
    while (!done_ && next_ < seen_) {
        // The header's bytes from this piece: 8, and 8 more of an SSND chunk for its offset field.
        const size_t want = wav_ ? 8 : 16;
        // The first byte of the header not yet held; bytes of earlier pieces are not read again.
        const uint64_t from = std::max(start, next_ + head_.size());
        const size_t take = size_t(std::min<uint64_t>(want - head_.size(), seen_ - from));
        head_.insert(head_.end(), bytes + (from - start), bytes + (from - start) + take);
        // A partial header stays in head_, and the next feed continues it from where it stopped.
        if (head_.size() < 8) return;
        const uint8_t* c = head_.data();
        const uint32_t length = wav_ ? chunkLe32(c + 4) : chunkBe32(c + 4);
        if (wav_ && std::memcmp(c, "data", 4) == 0) {
            // The body of a WAV data chunk starts right after its 8-byte header, and its length is
            // the byte count.
            offset_ = int64_t(next_ + 8);
            count_ = length;
            done_ = true;
            return;
        }
        if (!wav_ && std::memcmp(c, "SSND", 4) == 0) {
            // An SSND header waits for its offset field and, once a COMM has been seen, for all
            // COMM fields, so the walk does not end before they are judged.
            if (head_.size() < 16 || (commAt_ && comm_.size() < kCommFields)) return;
            const uint32_t skip = chunkBe32(c + 8);
            // For an SSND header at 54 with an offset of 0 and length 1008, the audio starts at 70
            // and holds 1000 bytes.
            offset_ = int64_t(next_ + 16 + skip);
            // A length shorter than its own offset fields gives a count of 0 rather than a wrapped
            // one.
            count_ = length >= 8 + uint64_t(skip) ? length - 8 - skip : 0;
            done_ = true;
            return;
        }
        // Only the first COMM chunk is recorded; a later one is stepped over like any other.
        if (!wav_ && std::memcmp(c, "COMM", 4) == 0 && !commAt_) {
            commAt_ = next_ + 8;
            // Its fields may begin within the current piece, so they are copied from it at once.
            takeComm(bytes, start);
            if (done_) return;
        }
        // In 64 bits, so that a size near 4 GiB cannot wrap the step to nothing.
        next_ += 8 + uint64_t(length) + (length & 1);
        // An odd length is followed by a pad byte, counted in the step above: a 9-byte chunk whose
        // header is at 12 moves next_ to 30.
        head_.clear();
        // A step past the largest container a 32-bit size allows ends the walk without an offset.
        if (next_ > kContainerEnd) {
            damaged_ = true;
            done_ = true;
        }
    }
}

}  // namespace pf::media
