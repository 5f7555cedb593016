// Compares dotted version texts ("5.2.1" against "5.10") part by part as integers, as the
// version check and the rating prompt need.
#pragma once

#include <cstdint>
#include <string_view>

#include "pf/foundation/Object.h"

class ZVVersionUtil : public pf::Object {
public:
    // Negative when `a` is older than `b`, 0 when equal, positive when newer: the difference of
    // the first unequal parts; a missing part counts as 0, a part reads by its leading integer.
    static int64_t compare(std::string_view a, std::string_view b);
};
