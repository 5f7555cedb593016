/*
 * Finds the AAC AudioSpecificConfig in a cookie and reads its leading fields. parse first judges
 * the cookie's shape: an esds box body (four zero bytes, then tag 0x03), a bare descriptor, or
 * else the configuration itself. fromDescriptor walks down to the 0x05 payload, which is then read
 * bit by bit through BitReader.
 */
#include "pf/media/internal/AacConfig.h"

#include <vector>

namespace pf::media {

namespace {

constexpr int kRates[13] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};

class BitReader {
public:
    BitReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    // Reads most significant bit first across bytes. It returns false once the data runs out,
    // leaving a partial value in out.
    bool read(int bits, uint32_t& out) {
        out = 0;
        for (int i = 0; i < bits; ++i) {
            if (pos_ >= n_ * 8) return false;
            out = (out << 1) | ((p_[pos_ / 8] >> (7 - pos_ % 8)) & 1);
            ++pos_;
        }
        return true;
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
};

bool readObjectType(BitReader& r, int& type) {
    uint32_t t;
    if (!r.read(5, t)) return false;
    // Escape value: the type is 32 plus the next six bits, so 31 followed by 000001 gives 33.
    if (t == 31) {
        uint32_t ext;
        if (!r.read(6, ext)) return false;
        t = 32 + ext;
    }
    type = int(t);
    return true;
}

bool readRate(BitReader& r, int& rate) {
    uint32_t index;
    if (!r.read(4, index)) return false;
    // 15 means a 24-bit rate follows. 13 and 14 have no table entry and fail.
    if (index == 15) {
        uint32_t explicitRate;
        if (!r.read(24, explicitRate)) return false;
        rate = int(explicitRate);
        return true;
    }
    if (index >= 13) return false;
    rate = kRates[index];
    return true;
}

// The DecoderSpecificInfo inside an ES descriptor: tags 0x03 (ES), 0x04 (decoder config),
// 0x05 (the configuration itself), each with a length of up to four 7-bit bytes.
std::optional<Data> fromDescriptor(const uint8_t* p, size_t n) {
    size_t pos = 0;
    auto length = [&](size_t& out) {
        out = 0;
        for (int i = 0; i < 4 && pos < n; ++i) {
            uint8_t b = p[pos++];
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    while (pos < n) {
        uint8_t tag = p[pos++];
        size_t len = 0;
        if (!length(len)) return std::nullopt;
        // The ES and decoder config descriptors are entered rather than skipped: only their fixed
        // fields are passed, so the walk reaches the nested descriptor. Other tags are skipped by
        // their length.
        if (tag == 0x03) {
            if (pos + 3 > n) return std::nullopt;
            uint8_t flags = p[pos + 2];
            pos += 3;
            if (flags & 0x80) pos += 2;
            if (flags & 0x40) {
                if (pos >= n) return std::nullopt;
                pos += 1 + p[pos];
            }
            if (flags & 0x20) pos += 2;
        } else if (tag == 0x04) {
            pos += 13;
        } else if (tag == 0x05) {
            if (len > n - pos) return std::nullopt;
            return Data(p + pos, len);
        } else {
            pos += len;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<AacConfig> AacConfig::parse(const Data& cookie) {
    const uint8_t* p = cookie.bytes();
    size_t n = cookie.length();
    std::optional<Data> asc;
    if (n >= 5 && p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0 && p[4] == 0x03)
        asc = fromDescriptor(p + 4, n - 4);  // version and flags of an "esds" box
    else if (n >= 1 && p[0] == 0x03) asc = fromDescriptor(p, n);
    else asc = cookie;
    // Type, rate index and channels need at least 13 bits.
    if (!asc || asc->length() < 2) return std::nullopt;

    AacConfig c;
    c.audioSpecificConfig = *asc;
    BitReader r(asc->bytes(), asc->length());
    uint32_t channels;
    // For the bytes 0x12 0x10, the bits 00010 0100 0010 give type 2, kRates[4] = 44100, and 2
    // channels.
    if (!readObjectType(r, c.objectType) || !readRate(r, c.sampleRate) || !r.read(4, channels)) return std::nullopt;
    c.channels = int(channels);
    // After types 5 and 29 come an extension rate and the underlying type, which then replaces
    // objectType.
    if (c.objectType == 5 || c.objectType == 29) {
        c.heAac = true;
        c.psPresent = c.objectType == 29;
        if (!readRate(r, c.extensionSampleRate)) return std::nullopt;
        int inner;
        if (!readObjectType(r, inner)) return std::nullopt;
        c.objectType = inner;
    }
    return c;
}

}  // namespace pf::media
