/*
 * Parses and prints hex colour strings and builds pattern colours. fromHex accepts one optional
 * '#', then exactly six or eight hex digits read in pairs, and fails on any other length or
 * character. hexString goes the other way through the rounded 0-255 accessors.
 */
#include "pf/graphics/Color.h"

#include <cstdio>

#include "pf/graphics/Image.h"

namespace pf {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Alpha starts at 255, so six digits give an opaque colour. Each pair i/2 fills the next slot, so
// "FF6600" gives v = {255, 102, 0, 255}. A single non-hex character anywhere rejects the whole
// string.
std::optional<Color> Color::fromHex(std::string_view hex) {
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i / 2] = hi * 16 + lo;
    }
    return rgba(v[0], v[1], v[2], v[3]);
}

Color Color::fromHex(std::string_view hex, Color fallback) {
    auto c = fromHex(hex);
    return c ? *c : fallback;
}

Color Color::patternWithImage(Ref<const Image> image) {
    Color c(0, 0, 0, 1);
    c.pattern = std::move(image);
    return c;
}

std::string Color::hexString() const {
    char buf[16];
    if (alpha8() == 255) std::snprintf(buf, sizeof buf, "#%02X%02X%02X", red8(), green8(), blue8());
    else std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", red8(), green8(), blue8(), alpha8());
    return buf;
}

}  // namespace pf
