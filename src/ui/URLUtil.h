// Merging query parameters into URL texts, and reading them back without decoding.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"

class URLUtil {
public:
    // query is "a=1&b=2"; an empty query returns the URL unchanged.
    static std::optional<std::string> appendQuery2Url(const std::optional<std::string>& url, const std::string& query);
    // Each entry "name=value"; the URL's own parameters come first, later names replace earlier
    // ones in place. Nothing for no URL.
    static std::optional<std::string> appendQuery2Url(const std::optional<std::string>& url,
                                                      const std::vector<std::string>& queryArray);
    // Every "&"-separated part that splits at "=" into exactly two, undecoded.
    static pf::Dictionary getUrlParams(const std::string& url);
};
