// One cookie as a browser keeps it (RFC 6265): where it applies (domain, host-only, path), when
// it ends (none for a session cookie), and whether it travels over TLS only or is hidden from
// scripts.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Date.h"

namespace pf {

struct HttpCookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case, no leading dot
    std::string path = "/";
    std::optional<Date> expires;  // nullopt: ends with the session, never written to disk
    bool hostOnly = true;         // sent to exactly `domain`, not to its subdomains
    bool secure = false;
    bool httpOnly = false;
    Date created;

    bool isSessionOnly() const { return !expires.has_value(); }
    bool isExpired(Date now) const { return expires && *expires <= now; }

    // Reads one Set-Cookie field value received from `url` at `now`, applying the browser rules
    // (a Domain the host does not belong to or that is a public suffix, or a Secure cookie over
    // plain HTTP, is refused; a Domain equal to a public-suffix host makes a host-only cookie).
    static std::optional<HttpCookie> parse(const std::string& setCookie, const std::string& url, Date now);
    // Whether a domain is a public suffix ("com", "com.cn", "github.io"...), from the system's
    // public suffix list; an unknown top-level name counts as one.
    static bool isPublicSuffix(const std::string& domain);
    // Whether `newer`, received over plain HTTP, would shadow this Secure cookie: same name, one
    // domain within the other, and its path inside this one's. Such a cookie is not taken.
    bool isShadowedOverPlainHttpBy(const HttpCookie& newer) const;
    // True when the cookie is to be sent with a request to `url` (expiry aside).
    bool appliesTo(const std::string& url) const;
    // The same for a URL already split by the host, path and scheme.
    bool appliesTo(const std::string& host, const std::string& path, bool secureScheme) const;
};

}  // namespace pf
