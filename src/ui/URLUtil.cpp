/*
 * Splits URL texts into base, query and fragment so that name=value pairs can be merged in, and
 * reads such pairs back out. The list form of appendQuery2Url does the merging, and collect parses
 * each pair into a pf::Dictionary.
 */
#include "ui/URLUtil.h"

#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"

namespace {
void collect(pf::Dictionary& into, const std::string& item) {
    auto eq = item.find('=');
    // Only the name is trimmed and the value keeps its spaces. An item without "=" gets an empty
    // value, so "x" becomes "x=".
    std::string name = pf::text::trimWhitespace(item.substr(0, eq));
    if (name.empty()) return;
    into.set(name, eq == std::string::npos ? std::string() : item.substr(eq + 1));
}
}  // namespace

std::optional<std::string> URLUtil::appendQuery2Url(const std::optional<std::string>& url, const std::string& query) {
    if (query.empty()) return url;
    // For example, "a=1&b=2" becomes the two items "a=1" and "b=2".
    return appendQuery2Url(url, pf::text::componentsSeparatedBy(query, "&"));
}

std::optional<std::string> URLUtil::appendQuery2Url(const std::optional<std::string>& url,
                                                    const std::vector<std::string>& queryArray) {
    if (!url) return std::nullopt;
    if (queryArray.empty()) return url;
    const std::string& text = *url;
    std::string fragment;
    std::string rest = text;
    // The fragment is cut at the first "#" and appended again at the end, so a "?" inside it is
    // never taken as the query.
    if (auto hash = rest.find('#'); hash != std::string::npos) {
        fragment = rest.substr(hash);
        rest = rest.substr(0, hash);
    }
    // Validity is judged on the full text, fragment included.
    pf::Url parsed(text);
    if (parsed.isValid() && !parsed.isRelative()) {
        std::string base = rest;
        std::string query;
        if (auto q = rest.find('?'); q != std::string::npos) {
            base = rest.substr(0, q);
            query = rest.substr(q + 1);
        }
        pf::Dictionary params;
        if (!query.empty())
            for (const auto& item : pf::text::componentsSeparatedBy(query, "&")) collect(params, item);
        for (const auto& item : queryArray) collect(params, item);
        std::vector<std::string> parts;
        for (const auto& [name, value] : params) parts.push_back(name + "=" + value.stringValue());
        // When no pair is left because every name was empty, the "?" is dropped as well.
        return base + (parts.empty() ? std::string() : "?" + pf::text::join(parts, "&")) + fragment;
    }
    // Not a URL: treated as text.
    std::string joined = pf::text::join(queryArray, "&");
    // Nothing is merged or deduplicated on this path: "page?x=1" with {"x=2"} gives
    // "page?x=1&x=2".
    return rest + (rest.find('?') == std::string::npos ? "?" : "&") + joined + fragment;
}

pf::Dictionary URLUtil::getUrlParams(const std::string& url) {
    pf::Dictionary params;
    auto q = url.find('?');
    if (q == std::string::npos) return params;
    std::string query = url.substr(q + 1);
    // The fragment is cut so that the last value does not carry it.
    if (auto hash = query.find('#'); hash != std::string::npos) query = query.substr(0, hash);
    for (const auto& part : pf::text::componentsSeparatedBy(query, "&")) {
        auto kv = pf::text::componentsSeparatedBy(part, "=");
        if (kv.size() == 2) params.set(kv[0], kv[1]);
    }
    return params;
}
