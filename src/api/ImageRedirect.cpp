/*
 * Copies the redirected URL's query onto a redirect target that has none. The whole query is
 * copied when both URLs share an origin; otherwise only the image parameters are. The origin
 * comparison treats an absent port as the scheme's default.
 */
#include "api/ImageRedirect.h"

#include <vector>

#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"

namespace {

int effectivePort(const pf::Url& url) {
    if (url.port() >= 0) return url.port();
    return url.scheme() == "https" ? 443 : url.scheme() == "http" ? 80 : -1;
}

bool sameOrigin(const std::string& a, const std::string& b) {
    pf::Url x(a), y(b);
    return x.isValid() && y.isValid() && x.scheme() == y.scheme() && x.host() == y.host() &&
           effectivePort(x) == effectivePort(y);
}

bool isImageParameter(const std::string& item) {
    // A parameter without "=" is taken whole as its name, so a bare "resize" still matches.
    std::string name = item.substr(0, item.find('='));
    return pf::text::hasPrefix(name, "k5_") || name == "resize";
}

}  // namespace

namespace ImageRedirect {

std::string carryQuery(const std::string& from, const std::string& target) {
    return carryQuery(from, target, sameOrigin(from, target));
}

std::string carryQuery(const std::string& from, const std::string& target, bool sameService) {
    // A target that already has its own query keeps it and receives nothing.
    if (target.find('?') != std::string::npos) return target;
    size_t mark = from.find('?');
    if (mark == std::string::npos) return target;
    // Only the text between the first "?" and any second "?" counts as the query. For example,
    // "a?x=1?y=2" yields "x=1".
    size_t next = from.find('?', mark + 1);
    std::string query = from.substr(mark + 1, next == std::string::npos ? std::string::npos : next - mark - 1);
    if (!sameService) {
        std::vector<std::string> kept;
        for (const auto& item : pf::text::componentsSeparatedBy(query, "&"))
            if (isImageParameter(item)) kept.push_back(item);
        query = pf::text::join(kept, "&");
    }
    // When filtering removed every parameter, the target is returned as is, with no trailing "?".
    if (query.empty()) return target;
    return target + "?" + query;
}

}  // namespace ImageRedirect
