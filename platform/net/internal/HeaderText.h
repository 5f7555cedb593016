// Small ASCII helpers for header names and values, which HTTP defines in ASCII: cheaper than
// the Unicode-aware text helpers on the path of every response.
#pragma once

#include <cctype>
#include <optional>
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

// The idle seconds a server's "Keep-Alive" value announces ("timeout=5, max=100"); nullopt when
// it names none or names it unreadably.
inline std::optional<int> keepAliveTimeout(std::string_view value) {
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string param = trimBlanks(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
        const size_t eq = param.find('=');
        if (eq == std::string::npos || asciiLower(trimBlanks(param.substr(0, eq))) != "timeout") continue;
        std::string number = trimBlanks(std::string_view(param).substr(eq + 1));
        if (number.size() >= 2 && number.front() == '"' && number.back() == '"')
            number = number.substr(1, number.size() - 2);
        if (number.empty() || number.size() > 9) return std::nullopt;
        int seconds = 0;
        for (char c : number) {
            if (c < '0' || c > '9') return std::nullopt;
            seconds = seconds * 10 + (c - '0');
        }
        return seconds;
    }
    return std::nullopt;
}

}  // namespace pf::net_internal
