/*
 * Helpers the API handlers share. Exchange::reply wraps data in the result envelope. The others
 * read raw query values, cookies and client versions, sort header and parameter names for the
 * request log, give today's UTC date, and tell loopback peers. None keeps state; each works only
 * on the strings it is given.
 */
#include "portal/PortalRequest.h"

#include <strings.h>

#include <cctype>
#include <ctime>
#include <string_view>

#include "pf/foundation/Json.h"
#include "portal/ResultCode.h"

namespace portal {

// The code is recorded on the exchange as well as written into the body, so later steps can read
// resCode without parsing the reply. The reason text comes from ResultCode for that code.
void Exchange::reply(int code, pf::Value data) {
    pf::Value envelope;
    envelope.set("resCode", code);
    envelope.set("resReason", ResultCode::reason(code));
    envelope.set("data", std::move(data));
    resCode = code;
    res.set_content(pf::Json::write(envelope), "application/json; charset=utf-8");
}

// Splits only at "&" and at the first "=" of a pair, so "data=ab==&x=1" gives "ab==". Percent
// escapes are decoded, but "+" stays a plus.
std::string rawQueryValue(const std::string& target, const std::string& name) {
    size_t query = target.find('?');
    if (query == std::string::npos) return {};
    size_t pos = query + 1;
    // <= so that an empty last pair after a trailing "&" is still looked at; once pos is past the
    // end, the loop stops.
    while (pos <= target.size()) {
        size_t end = target.find('&', pos);
        if (end == std::string::npos) end = target.size();
        std::string_view pair(target.data() + pos, end - pos);
        // A prefix match on the name plus "=": a bare "name" with no "=" does not count, and the
        // first matching pair wins.
        if (pair.substr(0, name.size() + 1) == name + "=") {
            auto hex = [](char c) {
                if (c >= '0' && c <= '9') return c - '0';
                if (c >= 'a' && c <= 'f') return c - 'a' + 10;
                if (c >= 'A' && c <= 'F') return c - 'A' + 10;
                return -1;
            };
            std::string out;
            for (size_t i = name.size() + 1; i < pair.size(); ++i) {
                // A "%" without two hex digits after it is kept as it came, so "%zz" stays
                // literal.
                if (pair[i] == '%' && i + 2 < pair.size() && hex(pair[i + 1]) >= 0 && hex(pair[i + 2]) >= 0) {
                    out.push_back(char(hex(pair[i + 1]) << 4 | hex(pair[i + 2])));
                    i += 2;
                } else {
                    out.push_back(pair[i]);
                }
            }
            return out;
        }
        pos = end + 1;
    }
    return {};
}

bool isCredentialHeader(const std::string& name) {
    // Compared without regard to case, as header names are.
    for (const char* credential : {"Cookie", "K5-Authorization", "X-AntiCsrf", "Authorization", "Proxy-Authorization"})
        if (strcasecmp(name.c_str(), credential) == 0) return true;
    return false;
}

bool isSecretParam(const std::string& name) { return name == "verifyCode"; }

bool isServerHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Pairs are split at ";" with leading spaces trimmed. The first pair whose name matches exactly
// gives its value, and "" comes back when none does. Quotes around a value are kept.
std::string cookieValue(const httplib::Request& req, const std::string& name) {
    std::string header = req.get_header_value("Cookie");
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string::npos) end = header.size();
        std::string_view part(header.data() + start, end - start);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        size_t eq = part.find('=');
        if (eq != std::string_view::npos && part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
        start = end + 1;
    }
    return {};
}

int compareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    // A missing field counts as 0, so "1.0" equals "1", and "2.10" is after "2.9" because 10 > 9.
    while (i < a.size() || j < b.size()) {
        // Reads one field up to the next "." and steps past it. Non-digits are skipped, so "2a"
        // reads as 2. Digits stop adding once the value reaches 100000000, which keeps a very long
        // field from overflowing long.
        auto field = [](const std::string& s, size_t& k) {
            long v = 0;
            for (; k < s.size() && s[k] != '.'; ++k)
                if (std::isdigit(static_cast<unsigned char>(s[k])) && v < 100000000) v = v * 10 + (s[k] - '0');
            ++k;
            return v;
        };
        long x = field(a, i), y = field(b, j);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::string clientVersion(const std::string& userAgent) {
    // Only an agent that starts with the prefix has a version: the prefix followed by "3.2.1 (x)"
    // gives "3.2.1", and with no space after it the rest of the header is taken.
    if (userAgent.rfind("Jova/", 0) != 0) return {};
    size_t end = userAgent.find(' ', 5);
    return userAgent.substr(5, end == std::string::npos ? std::string::npos : end - 5);
}

std::string today() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would return a buffer shared between threads.
    gmtime_r(&t, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

bool isLoopback(const std::string& address) {
    // Any 127.x address counts, plain or IPv4-mapped IPv6, and so does ::1. The first test is
    // already covered by the last.
    return address == "127.0.0.1" || address == "::1" || address.rfind("::ffff:127.", 0) == 0 ||
           address.rfind("127.", 0) == 0;
}

}  // namespace portal
