/*
 * Parses Set-Cookie values into HttpCookie records and decides which requests a cookie is sent
 * with, using RFC 6265 domain and path matching. parse splits off the name=value pair and the
 * attributes, then checks the Domain against the request host and the public suffix list. That
 * list is loaded once and shared by every call. appliesTo and isShadowedOverPlainHttpBy reuse the
 * same host and path helpers.
 */
#include "pf/net/HttpCookie.h"

#include <arpa/inet.h>
#include <libpsl.h>
#include <cctype>
#include <cstdlib>

#include "pf/net/internal/UrlParts.h"
#include "pf/net/internal/HeaderText.h"

namespace pf {
namespace {

bool isIpAddress(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// Matches on the exact host, or a non-IP host ending in "." plus the domain. For "a.example.com"
// against "example.com" the char at 13-11-1=1 is a dot, so it matches; "badexample.com" fails that
// check.
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    return !isIpAddress(host) && host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// The cookie path must prefix the request path at a '/' boundary: "/docs" covers "/docs/a" but not
// "/docsx", while "/docs/" covers "/docs/x".
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.rfind(cookiePath, 0) != 0) return false;
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

// Takes the request path's directory: "/a/b" gives "/a", while "/a", "" or a path without a
// leading '/' give "/".
std::string defaultPath(const std::string& requestPath) {
    if (requestPath.empty() || requestPath[0] != '/') return "/";
    size_t last = requestPath.rfind('/');
    return last == 0 ? "/" : requestPath.substr(0, last);
}

bool hasControl(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

const psl_ctx_t* publicSuffixes() {
    // The newest of the library's built-in list and the system's list file.
    static const psl_ctx_t* list = [] {
        // psl_latest may return null when nothing loads, and the builtin list then stands in. That
        // list may itself be null, which isPublicSuffix handles. The static initialiser makes this
        // choice once for all threads.
        const psl_ctx_t* latest = psl_latest(nullptr);
        return latest ? latest : psl_builtin();
    }();
    return list;
}

}  // namespace

bool HttpCookie::isPublicSuffix(const std::string& domain) {
    // An empty domain counts as a suffix, so it never passes as a Domain; an IP address is never a
    // suffix.
    if (domain.empty()) return true;
    if (isIpAddress(domain)) return false;
    if (const psl_ctx_t* list = publicSuffixes()) return psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY) != 0;
    return domain.find('.') == std::string::npos;  // no list: at least a bare top-level name
}

bool HttpCookie::isShadowedOverPlainHttpBy(const HttpCookie& newer) const {
    // Only Secure cookies are guarded, and only against a newer cookie of the same name.
    if (!secure || newer.name != name) return false;
    if (!domainMatches(domain, newer.domain) && !domainMatches(newer.domain, domain)) return false;
    return pathMatches(newer.path, path);
}

std::optional<HttpCookie> HttpCookie::parse(const std::string& setCookie, const std::string& url, Date now) {
    auto parts = net::UrlParts::parse(url);
    if (!parts) return std::nullopt;
    std::string_view rest(setCookie);
    size_t semi = rest.find(';');
    std::string_view pair = rest.substr(0, semi);
    size_t eq = pair.find('=');
    // A first segment without '=' invalidates the whole header.
    if (eq == std::string_view::npos) return std::nullopt;
    HttpCookie c;
    c.name = net_internal::trimBlanks(pair.substr(0, eq));
    c.value = net_internal::trimBlanks(pair.substr(eq + 1));
    if (c.name.empty() || hasControl(c.name) || hasControl(c.value)) return std::nullopt;
    c.created = now;

    std::optional<Date> maxAgeExpiry, expiresAttr;
    std::string domainAttr, pathAttr;
    // Each further ';' segment is one attribute. Unknown keys are skipped, and a repeated key
    // overrides its earlier value.
    while (semi != std::string_view::npos) {
        rest = rest.substr(semi + 1);
        semi = rest.find(';');
        std::string_view av = rest.substr(0, semi);
        size_t aeq = av.find('=');
        std::string key = net_internal::asciiLower(net_internal::trimBlanks(av.substr(0, aeq)));
        std::string val = aeq == std::string_view::npos ? std::string() : net_internal::trimBlanks(av.substr(aeq + 1));
        if (key == "expires") {
            if (auto t = net::parseHttpDate(val)) expiresAttr = Date(*t);
        } else if (key == "max-age") {
            // Max-Age must be an optional '-' followed by digits only, else it is ignored. Zero or
            // less expires the cookie at once through distantPast.
            if (val.empty() || !(std::isdigit(static_cast<unsigned char>(val[0])) || val[0] == '-')) continue;
            char* end = nullptr;
            long long secs = std::strtoll(val.c_str(), &end, 10);
            if (*end != '\0') continue;
            maxAgeExpiry = secs <= 0 ? Date::distantPast() : now.byAdding(double(secs));
        } else if (key == "domain") {
            std::string d = net_internal::asciiLower(val);
            if (!d.empty() && d[0] == '.') d.erase(0, 1);
            if (!d.empty()) domainAttr = d;
        } else if (key == "path") {
            if (!val.empty() && val[0] == '/') pathAttr = val;
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "httponly") {
            c.httpOnly = true;
        }
    }
    // Max-Age wins over Expires whatever their order in the header.
    c.expires = maxAgeExpiry ? maxAgeExpiry : expiresAttr;

    // For example, host "github.io" sending Domain=github.io gets a host-only cookie rather than a
    // refusal.
    if (!domainAttr.empty() && domainAttr == parts->host && isPublicSuffix(domainAttr))
        domainAttr.clear();  // a public suffix may set a cookie for itself alone
    if (!domainAttr.empty()) {
        // A public suffix ("com", "com.cn") would reach every site under it.
        if (!domainMatches(parts->host, domainAttr) || isPublicSuffix(domainAttr)) return std::nullopt;
        c.domain = domainAttr;
        // A Domain naming the request host itself reaches its subdomains too. An IP host can only
        // match exactly, so it stays host-only.
        c.hostOnly = domainAttr == parts->host && isIpAddress(parts->host);
    } else {
        c.domain = parts->host;
        c.hostOnly = true;
    }
    c.path = pathAttr.empty() ? defaultPath(parts->path) : pathAttr;
    // A Secure cookie set from a plain http URL is refused.
    if (c.secure && !parts->isSecure()) return std::nullopt;
    return c;
}

bool HttpCookie::appliesTo(const std::string& url) const {
    auto parts = net::UrlParts::parse(url);
    return parts && appliesTo(parts->host, parts->path, parts->isSecure());
}

bool HttpCookie::appliesTo(const std::string& host, const std::string& requestPath, bool secureScheme) const {
    // Host-only cookies need the exact host; others also match subdomains.
    if (hostOnly ? host != domain : !domainMatches(host, domain)) return false;
    if (!pathMatches(requestPath, path)) return false;
    return !secure || secureScheme;
}

}  // namespace pf
