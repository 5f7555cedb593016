/*
 * Builds RecommendApp objects from a parsed list of dictionaries and checks their addresses before
 * any is used. A missing or non-string field becomes an empty string. schemeURL accepts only a
 * scheme that is well formed, not on a fixed refusal list and not one the app registers itself.
 * The download and icon addresses pass only with a host and an http or https scheme.
 */
#include "app/RecommendApp.h"

#include <algorithm>
#include <cctype>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/Text.h"
#include "ui/Escaped.h"

namespace {

std::optional<pf::Url> webURL(const std::string& text) {
    auto url = Escaped::URLWithUnescapedString(text);
    if (!url || url->host().empty()) return std::nullopt;
    std::string scheme = pf::text::toLower(url->scheme());
    if (scheme != "http" && scheme != "https") return std::nullopt;
    return url;
}

// The schemes this application answers to ("CFBundleURLTypes" of the information list).
std::vector<std::string> ownSchemes() {
    std::vector<std::string> schemes;
    // The info dictionary is read on every call; each isAllowedScheme call rebuilds this list.
    const pf::Value& types = pf::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes");
    if (const pf::Array* list = types.asArray())
        for (const auto& type : *list)
            if (const pf::Array* names = type["CFBundleURLSchemes"].asArray())
                for (const auto& name : *names) schemes.push_back(pf::text::toLower(name.stringValue()));
    return schemes;
}

}  // namespace

std::vector<pf::Ref<RecommendApp>> RecommendApp::appsWithList(const pf::Value& list) {
    std::vector<pf::Ref<RecommendApp>> apps;
    if (const pf::Array* entries = list.asArray())
        for (const auto& entry : *entries)
            if (const pf::Dictionary* d = entry.asDictionary()) apps.push_back(appWithDictionary(*d));
    return apps;
}

pf::Ref<RecommendApp> RecommendApp::appWithDictionary(const pf::Dictionary& dictionary) {
    pf::Value d(dictionary);
    // A number or null under a key reads as "", so a numeric "schema" yields an empty scheme and
    // schemeURL gives none.
    auto text = [&d](const char* key) { return d[key].isString() ? d[key].stringValue() : std::string(); };
    auto app = pf::make<RecommendApp>();
    app->setDisplayName(text("displayName"));
    app->setDetail(text("description"));
    app->setSchema(text("schema"));
    app->setHIconUrl(text("hIconUrl"));
    app->setLIconUrl(text("lIconUrl"));
    app->setDownloadUrl(text("downloadUrl"));
    return app;
}

bool RecommendApp::isAllowedScheme(const std::string& scheme) {
    // A letter first, then letters, digits, '+', '.' or '-': "my-app2" passes, while "2app", "a b"
    // and "" fail.
    if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme.front()))) return false;
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '.' && c != '-') return false;
    const std::string lower = pf::text::toLower(scheme);
    for (const char* refused : {"file", "javascript", "data", "about"})
        if (lower == refused) return false;
    // Both sides are lower case, so "JovaApp" is refused when the app registers "jovaapp".
    auto own = ownSchemes();
    return std::find(own.begin(), own.end(), lower) == own.end();
}

std::optional<pf::Url> RecommendApp::schemeURL() const {
    if (!isAllowedScheme(schema())) return std::nullopt;
    pf::Url url(schema() + "://");
    if (!url.isValid()) return std::nullopt;
    return url;
}

std::optional<pf::Url> RecommendApp::webDownloadURL() const { return webURL(downloadUrl()); }

std::optional<pf::Url> RecommendApp::iconURL(float scale) const {
    // Only exactly 2.0 picks the high-resolution icon; scales 1.0 and 3.0 both get lIconUrl.
    return webURL(scale == 2.0f ? hIconUrl() : lIconUrl());
}
