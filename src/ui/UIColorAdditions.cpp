/*
 * Turns theme colour descriptions into pf::Color values: packed 0xRRGGBB numbers, hexadecimal text
 * and dictionary entries, with each channel divided by 255. The dictionary reader passes its "rgb"
 * case to the number reader.
 */
#include "ui/UIColorAdditions.h"

#include <cctype>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/Text.h"

namespace RGB {
pf::Color colorWithRGB(uint32_t rgb, float alpha) {
    float r = float(rgb >> 16) / 255.0f;
    float g = float((rgb >> 8) & 0xFF) / 255.0f;
    float b = float(rgb & 0xFF) / 255.0f;
    // Only red can go above 1, since green and blue are masked to a byte. For example, 0x1FF8000
    // gives red 511/255, which is clamped to 1, and green 0x80/255.
    return {r > 1 ? 1.0f : r, g, b, alpha};
}
}  // namespace RGB

namespace String {
pf::Color colorFromHexString(const std::string& hex, float alpha) {
    std::string digits = pf::text::replaceOccurrences(hex, "#", "");
    // A three-digit shorthand has each digit doubled, so "#fa0" is read as "ffaa00".
    if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    // Scanned as a hexadecimal integer: leading blanks and an optional "0x" are taken, the scan
    // stops at the first character that is not a digit.
    size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i]))) ++i;
    if (i + 1 < digits.size() && digits[i] == '0' && (digits[i + 1] == 'x' || digits[i + 1] == 'X')) i += 2;
    uint64_t value = 0;
    for (; i < digits.size() && std::isxdigit(static_cast<unsigned char>(digits[i])); ++i) {
        char c = char(std::tolower(static_cast<unsigned char>(digits[i])));
        value = (value << 4) | uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;  // the phone's scanner saturated
    }
    // Only the low three bytes are used, so an "AARRGGBB" text loses its alpha byte and a
    // saturated value comes out white.
    return {float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f, float(value & 0xFF) / 255.0f,
            alpha};
}
}  // namespace String

namespace Dic {
std::optional<pf::Color> colorWithDic(const pf::Value& entry, const std::string& colorKey) {
    if (!entry.isDictionary()) {
        ZVLogError("error: 颜色值key %s 缺失", colorKey.c_str());
        return std::nullopt;
    }
    float alpha = entry["a"].floatValue();
    // An "rgb" number takes precedence over separate channels, and "a" is read the same way in
    // both cases.
    if (entry.has("rgb")) return RGB::colorWithRGB(uint32_t(entry["rgb"].longLongValue()), alpha);
    if (!entry.has("r") && !entry.has("g") && !entry.has("b"))
        ZVLogError("error: 颜色值key%s 格式错误", colorKey.c_str());
    // An entry that has none of the channels is logged but still yields a colour built from
    // whatever the missing keys read as.
    return pf::Color(entry["r"].intValue() / 255.0f, entry["g"].intValue() / 255.0f, entry["b"].intValue() / 255.0f,
                     alpha);
}
}  // namespace Dic
