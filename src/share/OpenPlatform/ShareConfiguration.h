// Configuration values of the share library, each read from the environment, then the standard
// settings store, then its built-in default:
//
//   environment                settings key          used for
//   K5_SHARE_<NAME>            "Share<Name>"         a platform's service base URL or web domain
//
// Tests point a platform's base URLs at the local test server through these.
#pragma once

#include <string>

class ShareConfiguration {
public:
    // `name` like "SinaApiBase": environment K5_SHARE_SINAAPIBASE, then settings "ShareSinaApiBase".
    static std::string value(const std::string& name, const std::string& fallback);
    // The same without a trailing "/", for base URLs that paths are appended to.
    static std::string baseUrl(const std::string& name, const std::string& fallback);
};
