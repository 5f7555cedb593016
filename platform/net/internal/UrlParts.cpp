/*
 * Fills UrlParts from libcurl's URL API. parse hands the whole URL to a CURLU handle, reads each
 * piece back through part(), and frees the handle whatever the outcome. parseHttpDate leaves date
 * reading to curl_getdate.
 */
#include "pf/net/internal/UrlParts.h"
#include "pf/net/internal/HeaderText.h"

#include <cctype>
#include <cstdlib>

#include <curl/curl.h>

namespace pf::net {
namespace {

// Returns "" when the piece is absent or cannot be read. The string libcurl allocates is copied,
// then freed with curl_free.
std::string part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* s = nullptr;
    if (curl_url_get(u, which, &s, flags) != CURLUE_OK || !s) return {};
    std::string out(s);
    curl_free(s);
    return out;
}

}  // namespace

std::optional<UrlParts> UrlParts::parse(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return std::nullopt;
    std::optional<UrlParts> out;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        UrlParts p;
        p.scheme = net_internal::asciiLower(part(u, CURLUPART_SCHEME));
        p.host = net_internal::asciiLower(part(u, CURLUPART_HOST));
        if (p.host.size() > 2 && p.host.front() == '[' && p.host.back() == ']')
            p.host = p.host.substr(1, p.host.size() - 2);
        p.port = std::atoi(part(u, CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str());
        p.path = part(u, CURLUPART_PATH);
        if (p.path.empty()) p.path.push_back('/');
        p.query = part(u, CURLUPART_QUERY);
        // A URL libcurl rejects, or one without a host, yields nullopt.
        if (!p.host.empty()) out = std::move(p);
    }
    curl_url_cleanup(u);
    return out;
}

std::optional<double> parseHttpDate(const std::string& text) {
    if (text.empty()) return std::nullopt;
    time_t t = curl_getdate(text.c_str(), nullptr);
    if (t == -1) return std::nullopt;
    return double(t);
}

}  // namespace pf::net
