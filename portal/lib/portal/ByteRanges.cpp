/*
 * Turns a Range header into one answer for a file of known size: the whole file, one 206 range, or
 * 416. parse checks the bytes unit without regard to case, splits on commas and reads each spec as
 * first-last, first- or -suffix; one malformed spec voids the whole header. answer then clips each
 * spec to the file and keeps the satisfiable ones. httpDate formats seconds as an IMF-fixdate.
 */
#include "portal/ByteRanges.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

namespace portal {

namespace {

// Strips only spaces and tabs, the whitespace allowed around header list items.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Digits only, at most what fits; nothing otherwise.
std::optional<uint64_t> position(std::string_view s) {
    // Eighteen digits stay below 10^18, so v * 10 + digit cannot overflow; a 19-digit position is
    // refused, and with it the whole header.
    if (s.empty() || s.size() > 18) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        v = v * 10 + uint64_t(c - '0');
    }
    return v;
}

struct Spec {
    std::optional<uint64_t> first, last;  // a suffix has no first; an open range no last
};

// The byte-range-specs of "bytes=...", or nothing when the field is not one.
std::optional<std::vector<Spec>> parse(std::string_view range) {
    range = trim(range);
    const std::string_view unit = "bytes=";
    // The unit is matched without regard to case, so "Bytes=0-9" is accepted.
    if (range.size() < unit.size()) return std::nullopt;
    for (size_t i = 0; i < unit.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(range[i])) != unit[i]) return std::nullopt;
    range.remove_prefix(unit.size());
    std::vector<Spec> specs;
    while (true) {
        // "bytes=0-9, 20-29" splits into "0-9" and "20-29"; a trailing comma leaves an empty spec
        // with no dash, which rejects the header.
        const size_t comma = range.find(',');
        std::string_view one = trim(range.substr(0, comma));
        const size_t dash = one.find('-');
        if (dash == std::string_view::npos) return std::nullopt;
        Spec spec;
        const std::string_view a = trim(one.substr(0, dash)), b = trim(one.substr(dash + 1));
        if (!a.empty() && !(spec.first = position(a))) return std::nullopt;
        if (!b.empty() && !(spec.last = position(b))) return std::nullopt;
        // A lone "-" names no bytes and is refused.
        if (!spec.first && !spec.last) return std::nullopt;
        // A last position before the first makes the spec invalid.
        if (spec.first && spec.last && *spec.last < *spec.first) return std::nullopt;
        specs.push_back(spec);
        if (comma == std::string_view::npos) break;
        range.remove_prefix(comma + 1);
    }
    return specs;
}

}  // namespace

ByteRanges::Answer ByteRanges::answer(const std::string& range, const std::string& ifRange, uint64_t size,
                                      const std::string& etag, const std::string& lastModified) {
    Answer whole{200, 0, size, {}};
    if (trim(range).empty()) return whole;
    // A range asked of another version of the file is not a range of this one.
    if (!trim(ifRange).empty() && trim(ifRange) != etag && trim(ifRange) != lastModified) return whole;
    auto specs = parse(range);
    if (!specs) return whole;
    std::vector<Answer> satisfiable;
    for (const auto& s : *specs) {
        if (s.first) {
            // A spec starting at or past the end is dropped, not fatal: the answer is 416 only
            // when none remain.
            if (*s.first >= size) continue;
            // Size 1000, "bytes=900-2000": last is clipped to 999, giving 100 bytes from offset
            // 900 and "bytes 900-999/1000".
            const uint64_t last = s.last ? std::min(*s.last, size - 1) : size - 1;
            satisfiable.push_back({206, *s.first, last - *s.first + 1, {}});
        } else if (*s.last > 0 && size > 0) {
            // Size 300, "bytes=-500": 300 bytes from offset 0. "-0", or any suffix of an empty
            // file, adds nothing.
            const uint64_t length = std::min(*s.last, size);
            satisfiable.push_back({206, size - length, length, {}});
        }
    }
    if (satisfiable.empty()) return {416, 0, 0, "bytes */" + std::to_string(size)};
    // Several ranges would need a multipart reply; the whole file answers them all.
    if (satisfiable.size() > 1) return whole;
    Answer a = satisfiable.front();
    a.contentRange = "bytes " + std::to_string(a.offset) + "-" + std::to_string(a.offset + a.length - 1) + "/" +
                     std::to_string(size);
    return a;
}

std::string ByteRanges::httpDate(int64_t seconds) {
    const std::time_t t = std::time_t(seconds);
    std::tm tm{};
    // gmtime_r fills a local tm, so concurrent calls share no state; the result is 29 characters
    // and fits the buffer.
    gmtime_r(&t, &tm);
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[40];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                  months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return text;
}

}  // namespace portal
