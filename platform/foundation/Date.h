// A point in time: seconds since 1970-01-01 00:00 UTC, as a double. "Now" comes from pf::Clock
// (runtime module), so tests can move it by hand; calendar work and formatting are in
// DateFormat.h.
#pragma once

#include <cmath>
#include <compare>
#include <cstdint>

namespace pf {

struct Date {
    double secondsSince1970 = 0;

    constexpr Date() = default;
    constexpr explicit Date(double seconds) : secondsSince1970(seconds) {}

    static constexpr Date fromMilliseconds(int64_t ms) { return Date(double(ms) / 1000.0); }
    static constexpr Date distantFuture() { return Date(64092211200.0); }  // year 4001
    static constexpr Date distantPast() { return Date(-62135769600.0); }   // year 1

    constexpr double timeIntervalSince1970() const { return secondsSince1970; }
    constexpr int64_t milliseconds() const { return int64_t(secondsSince1970 * 1000.0); }
    constexpr double timeIntervalSince(Date other) const { return secondsSince1970 - other.secondsSince1970; }
    constexpr Date byAdding(double seconds) const { return Date(secondsSince1970 + seconds); }

    constexpr auto operator<=>(const Date&) const = default;
};

}  // namespace pf
