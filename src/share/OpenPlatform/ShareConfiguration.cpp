#include "share/OpenPlatform/ShareConfiguration.h"

#include <cctype>
#include <cstdlib>

#include "pf/foundation/UserDefaults.h"

std::string ShareConfiguration::value(const std::string& name, const std::string& fallback) {
    std::string env = "K5_SHARE_";
    for (char c : name) env += char(std::toupper(static_cast<unsigned char>(c)));
    if (const char* e = std::getenv(env.c_str()); e && *e) return e;
    if (auto v = pf::UserDefaults::standard().stringForKey("Share" + name); v && !v->empty()) return *v;
    return fallback;
}

std::string ShareConfiguration::baseUrl(const std::string& name, const std::string& fallback) {
    std::string url = value(name, fallback);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}
