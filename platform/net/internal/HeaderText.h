// Small ASCII helpers for header names and values, which HTTP defines in ASCII: cheaper than
// the Unicode-aware text helpers on the path of every response.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace pf::net_internal {

// s without leading and trailing blanks (space, tab; and CR LF, which end raw header lines).
inline std::string trimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

inline std::string asciiLower(std::string s) {
    for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace pf::net_internal
