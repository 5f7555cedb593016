/*
 * Looks up share settings by deriving an upper-cased environment name and a "Share"-prefixed
 * settings key from one name.
 */
#include "share/OpenPlatform/ShareConfiguration.h"

#include <cctype>

#include "pf/foundation/Configuration.h"

std::string ShareConfiguration::value(const std::string& name, const std::string& fallback) {
    std::string env = "K5_SHARE_";
    // Example: "SinaApiBase" gives K5_SHARE_SINAAPIBASE and "ShareSinaApiBase".
    for (char c : name) env += char(std::toupper(static_cast<unsigned char>(c)));
    return pf::Configuration::value(env, "Share" + name, fallback);
}

std::string ShareConfiguration::baseUrl(const std::string& name, const std::string& fallback) {
    std::string env = "K5_SHARE_";
    for (char c : name) env += char(std::toupper(static_cast<unsigned char>(c)));
    return pf::Configuration::url(env, "Share" + name, fallback);
}
