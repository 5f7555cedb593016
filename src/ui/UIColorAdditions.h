// The colour helpers the theme tables are read with: a colour from a 0xRRGGBB number, from
// hexadecimal text, and from a theme colour entry ({"rgb" | "r","g","b", "a", "shadow"}).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/foundation/Value.h"
#include "pf/graphics/Color.h"

namespace RGB {
// Red is the value shifted right by 16 without a mask, so values above 0xFFFFFF saturate red.
pf::Color colorWithRGB(uint32_t rgb, float alpha);
}  // namespace RGB

namespace String {
// "#" removed anywhere, three digits widened to six; text that scans as no number is black.
pf::Color colorFromHexString(const std::string& hex, float alpha);
}  // namespace String

namespace Dic {
// A theme colour entry; nothing (and an error line) when there is no entry. The key only
// names the entry in the log.
std::optional<pf::Color> colorWithDic(const pf::Value& entry, const std::string& colorKey);
}  // namespace Dic
