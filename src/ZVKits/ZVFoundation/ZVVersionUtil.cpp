/*
 * Splits each version at its dots and compares the parts in order as integers, so the first
 * unequal part decides and its difference is the result. For example, "5.2.1" against "5.10" gives
 * parts [5,2,1] and [5,10]; index 1 differs, giving 2 - 10 = -8.
 */
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"

#include <string>
#include <vector>

#include "pf/foundation/Value.h"

namespace {
// Every dot ends a part, so "5..1" yields an empty middle part, a trailing dot yields an empty
// last part, and an empty text yields one empty part; a dot-free text is a single part.
std::vector<std::string_view> splitDots(std::string_view s) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = s.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(s.substr(start));
            break;
        }
        parts.push_back(s.substr(start, dot - start));
        start = dot + 1;
    }
    return parts;
}
}  // namespace

int64_t ZVVersionUtil::compare(std::string_view a, std::string_view b) {
    auto pa = splitDots(a);
    auto pb = splitDots(b);
    // The shorter list is padded with zeros, so "5.0" and "5" compare equal.
    size_t n = std::max(pa.size(), pb.size());
    for (size_t i = 0; i < n; ++i) {
        int64_t x = i < pa.size() ? pf::stringIntValue(pa[i]) : 0;
        int64_t y = i < pb.size() ? pf::stringIntValue(pb[i]) : 0;
        if (x != y) return x - y;
    }
    return 0;
}
