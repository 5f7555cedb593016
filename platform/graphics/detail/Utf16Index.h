// Internal to pf_graphics: UTF-8 byte offsets <-> UTF-16 code-unit indexes for one string, since
// attributed-string ranges count UTF-16 units, as the phone did, while pango counts bytes.
// The foundation text helpers will take this over.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf::detail {

// Decodes one code point at s[i], advancing i; malformed bytes give U+FFFD, one byte each.
inline uint32_t decodeUtf8(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return uint8_t(s[k]); };
    uint8_t c = b(i);
    if (c < 0x80) return ++i, c;
    int n = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (n < 0 || i + size_t(n) > s.size() - 1) return ++i, 0xFFFD;
    uint32_t cp = c & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        uint8_t x = b(i + k);
        if ((x & 0xC0) != 0x80) return ++i, 0xFFFD;
        cp = (cp << 6) | (x & 0x3F);
    }
    if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp < 0xE000))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
        return ++i, 0xFFFD;
    i += n + 1;
    return cp;
}

inline void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) out += char(0xC0 | cp >> 6), out += char(0x80 | (cp & 0x3F));
    else if (cp < 0x10000)
        out += char(0xE0 | cp >> 12), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    else
        out += char(0xF0 | cp >> 18), out += char(0x80 | ((cp >> 12) & 0x3F)), out += char(0x80 | ((cp >> 6) & 0x3F)),
            out += char(0x80 | (cp & 0x3F));
}

// The text with every malformed byte replaced by U+FFFD.
inline std::string validUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t at = i;
        uint32_t cp = decodeUtf8(s, i);
        if (cp == 0xFFFD && !(i - at == 3 && s.substr(at, 3) == "\xEF\xBF\xBD")) appendUtf8(out, cp);
        else out.append(s.substr(at, i - at));
    }
    return out;
}

inline int64_t utf16Length(std::string_view s) {
    int64_t n = 0;
    for (size_t i = 0; i < s.size();) n += decodeUtf8(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

class Utf16Index {
public:
    explicit Utf16Index(std::string_view utf8) {
        byteOf_.reserve(utf8.size() + 1);
        unitOf_.assign(utf8.size() + 1, 0);
        for (size_t i = 0; i < utf8.size();) {
            size_t at = i;
            uint32_t cp = decodeUtf8(utf8, i);
            int64_t unit = int64_t(byteOf_.size());
            for (size_t k = at; k < i; ++k) unitOf_[k] = unit;
            byteOf_.push_back(uint32_t(at));
            // The second unit of a pair points into the middle of its character.
            if (cp >= 0x10000) byteOf_.push_back(uint32_t(at) | kTrail);
        }
        unitOf_[utf8.size()] = int64_t(byteOf_.size());
        byteOf_.push_back(uint32_t(utf8.size()));
    }

    int64_t length() const { return int64_t(byteOf_.size()) - 1; }
    int64_t unitAtByte(size_t byte) const { return byte < unitOf_.size() ? unitOf_[byte] : length(); }
    // The byte offset of a UTF-16 index; an index inside a surrogate pair moves to the start of
    // its character, or past it when roundUp.
    size_t byteAtUnit(int64_t unit, bool roundUp = false) const {
        if (unit <= 0) return 0;
        if (unit >= length()) return byteOf_.back();
        uint32_t b = byteOf_[size_t(unit)];
        if (b & kTrail) return roundUp ? (byteOf_[size_t(unit) + 1] & ~kTrail) : (b & ~kTrail);
        return b;
    }
    bool isInsidePair(int64_t unit) const {
        return unit > 0 && unit < length() && (byteOf_[size_t(unit)] & kTrail);
    }

private:
    static constexpr uint32_t kTrail = 0x80000000u;
    std::vector<uint32_t> byteOf_;
    std::vector<int64_t> unitOf_;
};

}  // namespace pf::detail
