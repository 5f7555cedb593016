/*
 * Reads a CAF file piece by piece. parse appends each piece to pending_ and calls step until it
 * stalls or fails, so a chunk split across pieces waits for more bytes. step walks the file
 * header, chunk headers and bodies: desc, kuki and pakt fill format_, cookie_ and the packet
 * tables, and other chunks are dropped. The data chunk announces the properties once and then
 * hands whole packets to the output. position_ counts every byte consumed, which yields the data
 * offset.
 */
#include "pf/media/internal/CafReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pf::media {

namespace {

uint32_t cafBe32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint64_t cafBe64(const uint8_t* p) { return uint64_t(cafBe32(p)) << 32 | cafBe32(p + 4); }

}  // namespace

AudioStatus CafReader::parse(const uint8_t* bytes, size_t size, bool discontinuity, int64_t) {
    // Buffered bytes are dropped only inside the data chunk. In header states the new piece is
    // appended to what is kept.
    if (discontinuity && state_ == State::Data) pending_.clear();
    pending_.insert(pending_.end(), bytes, bytes + size);
    for (;;) {
        AudioStatus status = AudioError::None;
        bool progressed = step(&status);
        if (status != AudioError::None) return status;
        if (!progressed) return AudioError::None;
    }
}

AudioStatus CafReader::finish() {
    pending_.clear();
    return AudioError::None;
}

// All or nothing: with fewer than n bytes buffered, nothing is removed, so the step can retry
// after the next piece. A null out discards the bytes.
bool CafReader::take(size_t n, std::vector<uint8_t>* out) {
    if (pending_.size() < n) return false;
    if (out) out->assign(pending_.begin(), pending_.begin() + long(n));
    pending_.erase(pending_.begin(), pending_.begin() + long(n));
    position_ += int64_t(n);
    return true;
}

bool CafReader::step(AudioStatus* status) {
    std::vector<uint8_t> b;
    switch (state_) {
        case State::FileHeader:
            if (!take(8, &b)) return false;
            if (std::memcmp(b.data(), "caff", 4) != 0) {
                *status = AudioError::InvalidFile;
                return false;
            }
            state_ = State::ChunkHeader;
            return true;
        case State::ChunkHeader:
            if (!take(12, &b)) return false;
            std::memcpy(chunkType_, b.data(), 4);
            // The 64-bit size is read as signed, so a size with the top bit set (such as all ones)
            // comes out negative and counts as unknown.
            chunkSize_ = int64_t(cafBe64(b.data() + 4));
            if (std::memcmp(chunkType_, "data", 4) == 0) {
                state_ = State::DataEditCount;
            } else if (chunkSize_ < 0 || chunkSize_ > (int64_t(1) << 24)) {
                // Only the data chunk may run to the end; other big chunks are not ours to keep.
                state_ = State::Skip;
                // An unknown length skips to the end of the stream.
                skipLeft_ = chunkSize_ < 0 ? INT64_MAX : chunkSize_;
            } else {
                state_ = State::ChunkBody;
            }
            return true;
        case State::ChunkBody:
            // The whole body must be buffered, which the 1 << 24 cap above bounds.
            if (!take(size_t(chunkSize_), &b)) return false;
            readChunk(b, status);
            state_ = State::ChunkHeader;
            return *status == AudioError::None;
        case State::Skip: {
            size_t n = size_t(std::min<int64_t>(skipLeft_, int64_t(pending_.size())));
            take(n, nullptr);
            skipLeft_ -= int64_t(n);
            if (skipLeft_ > 0) return false;
            state_ = State::ChunkHeader;
            return true;
        }
        case State::DataEditCount:
            if (!take(4, nullptr)) return false;
            // The data chunk needs an earlier desc chunk.
            if (!format_) {
                *status = AudioError::InvalidFile;
                return false;
            }
            // The four bytes just taken count toward the chunk size. An unknown size leaves the
            // data unbounded.
            dataLeft_ = chunkSize_ < 0 ? INT64_MAX : chunkSize_ - 4;
            announce();
            state_ = State::Data;
            return true;
        case State::Data: return emitData(status);
    }
    return false;
}

void CafReader::readChunk(const std::vector<uint8_t>& b, AudioStatus* status) {
    if (std::memcmp(chunkType_, "desc", 4) == 0) {
        if (b.size() < 32) {
            *status = AudioError::InvalidFile;
            return;
        }
        uint64_t rateBits = cafBe64(b.data());
        AudioStreamDescription f;
        std::memcpy(&f.sampleRate, &rateBits, 8);
        f.formatId = cafBe32(b.data() + 8);
        const uint32_t cafFlags = cafBe32(b.data() + 12);
        f.bytesPerPacket = cafBe32(b.data() + 16);
        f.framesPerPacket = cafBe32(b.data() + 20);
        f.channelsPerFrame = cafBe32(b.data() + 24);
        f.bitsPerChannel = cafBe32(b.data() + 28);
        // The rate is a raw double of the file's: not a number or infinite, it is no rate.
        if (!std::isfinite(f.sampleRate)) {
            *status = AudioError::UnsupportedDataFormat;
            return;
        }
        if (f.isPCM()) {
            // CAF marks little-endian samples; a stream description marks big-endian ones.
            f.formatFlags = (cafFlags & 1 ? AudioFormatFlag::IsFloat : AudioFormatFlag::IsSignedInteger) |
                            AudioFormatFlag::IsPacked | (cafFlags & 2 ? 0 : AudioFormatFlag::IsBigEndian);
            f.bytesPerFrame = f.bytesPerPacket;
            // Zero bytes per frame would divide by zero in emitData.
            if (!f.bytesPerFrame || !f.channelsPerFrame || f.sampleRate <= 0) {
                *status = AudioError::UnsupportedDataFormat;
                return;
            }
        }
        format_ = f;
    } else if (std::memcmp(chunkType_, "kuki", 4) == 0) {
        cookie_ = Data(b.data(), b.size());
    } else if (std::memcmp(chunkType_, "pakt", 4) == 0) {
        readPacketTable(b);
    }
}

// Each byte gives seven bits and its high bit means more follow. It returns false after ten bytes
// or at the end of the chunk.
bool CafReader::varint(const std::vector<uint8_t>& b, size_t& pos, uint64_t& out) {
    out = 0;
    for (int i = 0; i < 10 && pos < b.size(); ++i) {
        uint8_t byte = b[pos++];
        out = (out << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) return true;
    }
    return false;
}

void CafReader::readPacketTable(const std::vector<uint8_t>& b) {
    // Packets of one size and length need no table, and nothing but its count would bound a
    // walk through it; otherwise every entry takes at least a byte of the chunk.
    if (b.size() < 24 || !format_ || (format_->bytesPerPacket && format_->framesPerPacket)) return;
    // Only the count is read from the 24-byte header, and entries start right after it. A
    // truncated entry ends the table early.
    const int64_t count = int64_t(cafBe64(b.data()));
    size_t pos = 24;
    sizes_.clear();
    frames_.clear();
    for (int64_t i = 0; i < count; ++i) {
        uint64_t size = format_->bytesPerPacket, frames = format_->framesPerPacket;
        if (!format_->bytesPerPacket && !varint(b, pos, size)) break;
        if (!format_->framesPerPacket && !varint(b, pos, frames)) break;
        sizes_.push_back(uint32_t(size));
        frames_.push_back(uint32_t(frames));
    }
}

void CafReader::announce() {
    StreamProperties p;
    p.format = format_;
    if (cookie_) p.cookie = cookie_;
    p.dataOffset = position_;
    if (chunkSize_ >= 4) p.byteCount = uint64_t(chunkSize_ - 4);
    if (!format_->isPCM()) {
        uint32_t largest = format_->bytesPerPacket;
        for (uint32_t s : sizes_) largest = std::max(largest, s);
        if (largest) {
            p.upperBound = largest;
            p.maxPacket = largest;
        }
    } else if (const double bits = format_->sampleRate * format_->bytesPerFrame * 8; bits <= UINT32_MAX) {
        p.bitRate = uint32_t(bits);
    }
    s_.announce(std::move(p));
}

bool CafReader::emitData(AudioStatus* status) {
    // Once the data chunk is used up, parsing returns to chunk headers for whatever follows.
    if (dataLeft_ <= 0) {
        state_ = State::ChunkHeader;
        return true;
    }
    const size_t available = size_t(std::min<int64_t>(dataLeft_, int64_t(pending_.size())));
    const AudioStreamDescription& f = *format_;
    size_t used = 0;
    descs_.clear();
    if (f.isPCM()) {
        // Whole frames only: 1027 bytes with 4-byte frames deliver 1024 bytes as 256 packets, and
        // 3 bytes wait for the next piece.
        used = available / f.bytesPerFrame * f.bytesPerFrame;
        if (used) s_.deliver(pending_.data(), uint32_t(used), uint32_t(used / f.bytesPerFrame), nullptr);
    } else {
        while (used < available) {
            uint32_t size = f.bytesPerPacket, frames = 0;
            if (!size) {
                if (nextPacket_ >= sizes_.size()) {
                    // Packets of different sizes need the packet table before the data.
                    *status = AudioError::UnsupportedDataFormat;
                    return false;
                }
                size = sizes_[nextPacket_];
                frames = f.framesPerPacket ? 0 : frames_[nextPacket_];
            }
            // A packet not yet fully buffered ends this batch. Offsets in descs_ point into
            // pending_, so delivery must come before take.
            if (!size || available - used < size) break;
            descs_.push_back({int64_t(used), frames, size});
            used += size;
            ++nextPacket_;
        }
        if (!descs_.empty()) s_.deliver(pending_.data(), uint32_t(used), uint32_t(descs_.size()), descs_.data());
    }
    // Using nothing makes parse stop and wait for more bytes.
    if (!used) return false;
    take(used, nullptr);
    dataLeft_ -= int64_t(used);
    return true;
}

}  // namespace pf::media
