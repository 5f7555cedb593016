// One application the maker recommends, as the static host's list gives it ("displayName",
// "description", "schema", "hIconUrl", "lIconUrl", "downloadUrl"), with the checks every source
// of the list (the host, the stored copy, the bundled fallback) passes before anything opens: a
// scheme opens as "<scheme>://" only when it is a plain scheme name other than file, javascript,
// data, about and the application's own; the download address and the icons only over http(s).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/JVProperty.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Url.h"
#include "pf/foundation/Value.h"

class RecommendApp : public pf::Object {
public:
    // The entries of a parsed list; entries that are not objects are skipped.
    static std::vector<pf::Ref<RecommendApp>> appsWithList(const pf::Value& list);
    static pf::Ref<RecommendApp> appWithDictionary(const pf::Dictionary& dictionary);

    // "<schema>://" when the scheme passes the checks; none otherwise.
    std::optional<pf::Url> schemeURL() const;
    // The download address when it is a web address.
    std::optional<pf::Url> webDownloadURL() const;
    // The icon for the screen's scale, when it is a web address.
    std::optional<pf::Url> iconURL(float scale) const;

    static bool isAllowedScheme(const std::string& scheme);

    JV_PROPERTY(std::string, displayName, setDisplayName)
    JV_PROPERTY(std::string, detail, setDetail)
    JV_PROPERTY(std::string, schema, setSchema)
    JV_PROPERTY(std::string, hIconUrl, setHIconUrl)
    JV_PROPERTY(std::string, lIconUrl, setLIconUrl)
    JV_PROPERTY(std::string, downloadUrl, setDownloadUrl)
};
