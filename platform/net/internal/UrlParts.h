// The pieces of an http(s) URL the cookie store and the cache need, parsed by libcurl's URL
// parser so they agree with what the transfer itself connects to. Internal to pf_net.
#pragma once

#include <optional>
#include <string>

namespace pf::net {

struct UrlParts {
    std::string scheme;  // lower case
    std::string host;    // lower case, without brackets
    int port = 0;        // the scheme's default when the URL names none
    std::string path;    // "/" when empty; not decoded
    std::string query;

    static std::optional<UrlParts> parse(const std::string& url);
    bool isSecure() const { return scheme == "https"; }
    // Scheme, host and port all equal: what the browsers' same-origin rule compares.
    bool sameOrigin(const UrlParts& other) const {
        return scheme == other.scheme && host == other.host && port == other.port;
    }
};

// Seconds since 1970 for an HTTP date (RFC 1123, RFC 850 or asctime form), nullopt when unreadable.
std::optional<double> parseHttpDate(const std::string& text);

}  // namespace pf::net
