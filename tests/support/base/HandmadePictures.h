// Pictures written byte by byte for the image tests, in forms our own encoder never writes: PNGs
// of every colour type and bit depth, interlaced or not (their image data stored uncompressed),
// and GIFs whose one frame, of one colour, lies anywhere on its screen or past it. A frame of
// one colour is written as LZW's longest runs, so an 8192 x 8192 frame takes some 46 KB.
//
//   auto png = pftest::handmadePNG({64, 64, pftest::PngColour::Palette, 8}, [](int x, int y) {
//       return std::vector<uint16_t>{uint16_t(x < 32 ? 0 : 1)};             // palette indexes
//   }, {255, 0, 0, 0, 0, 255});
//   auto gif = pftest::handmadeGIF({1, 1}, {0, 0, 8192, 8192});
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pf/foundation/Data.h"

namespace pftest {

namespace handmade_detail {

inline uint32_t crc32(const uint8_t* bytes, size_t length) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

inline void putBigEndian32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift : {24, 16, 8, 0}) out.push_back(uint8_t(v >> shift));
}

inline void putChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    putBigEndian32(out, uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    putBigEndian32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks: no compression, so any bytes take this form.
inline std::vector<uint8_t> storedZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out{0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + n == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(uint8_t(n)), out.push_back(uint8_t(n >> 8));
        out.push_back(uint8_t(~n)), out.push_back(uint8_t(~n >> 8));
        out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    putBigEndian32(out, b << 16 | a);
    return out;
}

}  // namespace handmade_detail

enum class PngColour : uint8_t { Gray = 0, RGB = 2, Palette = 3, GrayAlpha = 4, RGBA = 6 };

struct PngForm {
    int width = 1;
    int height = 1;
    PngColour colour = PngColour::RGBA;
    int depth = 8;
    bool interlaced = false;
};

// The samples of each pixel come from `samples` (one a channel, each within the bit depth);
// a palette is RGB triples, `transparency` the tRNS chunk's body when not empty.
inline pf::Data handmadePNG(const PngForm& form, const std::function<std::vector<uint16_t>(int x, int y)>& samples,
                            const std::vector<uint8_t>& palette = {}, const std::vector<uint8_t>& transparency = {}) {
    using namespace handmade_detail;
    const int channels = form.colour == PngColour::RGB         ? 3
                         : form.colour == PngColour::RGBA      ? 4
                         : form.colour == PngColour::GrayAlpha ? 2
                                                               : 1;
    // One row of the (sub-)image: its filter byte (none), then the samples packed as PNG packs.
    std::vector<uint8_t> raw;
    auto putRow = [&](int y, int x0, int dx) {
        raw.push_back(0);
        uint32_t bits = 0;
        int held = 0;
        for (int x = x0; x < form.width; x += dx) {
            const std::vector<uint16_t> s = samples(x, y);
            for (int c = 0; c < channels; ++c) {
                if (form.depth == 16) {
                    raw.push_back(uint8_t(s[size_t(c)] >> 8)), raw.push_back(uint8_t(s[size_t(c)]));
                    continue;
                }
                bits = bits << form.depth | s[size_t(c)];
                held += form.depth;
                if (held == 8) raw.push_back(uint8_t(bits)), bits = 0, held = 0;
            }
        }
        if (held) raw.push_back(uint8_t(bits << (8 - held)));
    };
    if (!form.interlaced) {
        for (int y = 0; y < form.height; ++y) putRow(y, 0, 1);
    } else {
        // Adam7: seven passes, each a smaller picture of every so many pixels.
        const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : pass)
            if (p[0] < form.width)
                for (int y = p[1]; y < form.height; y += p[3]) putRow(y, p[0], p[2]);
    }
    std::vector<uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    putBigEndian32(header, uint32_t(form.width));
    putBigEndian32(header, uint32_t(form.height));
    header.insert(header.end(), {uint8_t(form.depth), uint8_t(form.colour), 0, 0, uint8_t(form.interlaced ? 1 : 0)});
    putChunk(out, "IHDR", header);
    if (!palette.empty()) putChunk(out, "PLTE", palette);
    if (!transparency.empty()) putChunk(out, "tRNS", transparency);
    putChunk(out, "IDAT", storedZlib(raw));
    putChunk(out, "IEND", {});
    return pf::Data(out.data(), out.size());
}

struct GifSize {
    int width = 1;
    int height = 1;
};
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    bool interlaced = false;
};

// A GIF89a whose screen's colour table is red and blue, with one frame all red (index 0). The
// LZW codes are written as giflib's decoder reads them: 8-bit pixels, the code width growing at
// each power of two, a clear code when the table is full.
inline pf::Data handmadeGIF(GifSize screen, GifFrame frame) {
    std::vector<uint8_t> out{'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&out](int v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    put16(screen.width), put16(screen.height);
    out.insert(out.end(), {0x80, 0, 0, 255, 0, 0, 0, 0, 255});  // a table of two colours
    out.push_back(0x2C);
    put16(frame.left), put16(frame.top), put16(frame.width), put16(frame.height);
    out.push_back(frame.interlaced ? 0x40 : 0);
    out.push_back(8);

    std::vector<uint8_t> codes;
    uint32_t bits = 0;
    int held = 0, width = 9, next = 258, limit = 512;
    auto emit = [&](int code) {
        bits |= uint32_t(code) << held;
        held += width;
        while (held >= 8) codes.push_back(uint8_t(bits)), bits >>= 8, held -= 8;
        if (next >= limit && code <= 4095 && width < 12) limit <<= 1, ++width;
    };
    emit(256);
    // A run of n zeros is the code of the longest string of zeros the table holds, and adds one
    // longer: code 258 + k stands for k + 2 zeros.
    int64_t left = int64_t(frame.width) * frame.height;
    int longest = 1;
    while (left > 0) {
        const int run = int(std::min<int64_t>(longest, left));
        emit(run == 1 ? 0 : 258 + run - 2);
        left -= run;
        if (next >= 4095) {
            emit(256);
            next = 258, width = 9, limit = 512, longest = 1;
        } else {
            ++next;
            longest = std::min(longest + 1, next - 258 + 1);
        }
    }
    emit(257);
    if (held) codes.push_back(uint8_t(bits));
    for (size_t at = 0; at < codes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, codes.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), codes.begin() + long(at), codes.begin() + long(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return pf::Data(out.data(), out.size());
}

}  // namespace pftest
