// A range of UTF-16 code units (location, length), as the phone counted text; also used for
// ranges of array indexes. notFound marks a search that found nothing.
#pragma once

#include <cstdint>

namespace pf {

struct Range {
    static constexpr int64_t notFound = INT64_MAX;

    int64_t location = 0;
    int64_t length = 0;

    constexpr Range() = default;
    constexpr Range(int64_t loc, int64_t len) : location(loc), length(len) {}

    constexpr int64_t end() const { return location + length; }
    constexpr bool found() const { return location != notFound; }
    constexpr bool contains(int64_t index) const { return index >= location && index < end(); }
    constexpr bool operator==(const Range&) const = default;

    static constexpr Range none() { return {notFound, 0}; }
    // The overlap of two ranges, or a zero-length range at 0 when they do not meet.
    static constexpr Range intersection(Range a, Range b) {
        int64_t lo = a.location > b.location ? a.location : b.location;
        int64_t hi = a.end() < b.end() ? a.end() : b.end();
        return hi > lo ? Range(lo, hi - lo) : Range(0, 0);
    }
    static constexpr Range unionOf(Range a, Range b) {
        int64_t lo = a.location < b.location ? a.location : b.location;
        int64_t hi = a.end() > b.end() ? a.end() : b.end();
        return Range(lo, hi - lo);
    }
};

}  // namespace pf
