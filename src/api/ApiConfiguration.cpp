#include "api/ApiConfiguration.h"

#include <cctype>
#include <cstdlib>

#include "pf/foundation/UserDefaults.h"

namespace {

std::string configured(const char* env, const char* settingsKey, const char* fallback) {
    if (const char* e = std::getenv(env); e && *e) return e;
    if (auto v = pf::UserDefaults::standard().stringForKey(settingsKey); v && !v->empty()) return *v;
    return fallback;
}

std::string withoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace

std::string ApiConfiguration::apiBaseURL() {
    return withoutTrailingSlash(configured("K5_API_BASE_URL", "APIBaseURL", kDefaultAPIBaseURL));
}

std::string ApiConfiguration::userRecordsKey() {
    return configured("K5_USER_RECORDS_KEY", "UserRecordsKey", kDefaultUserRecordsKey);
}

std::string ApiConfiguration::appStoreURL() { return configured("K5_APP_STORE_URL", "AppStoreURL", kDefaultAppStoreURL); }

std::string ApiConfiguration::moreAppsURL() {
    return withoutTrailingSlash(configured("K5_MORE_APPS_URL", "MoreAppsURL", kDefaultMoreAppsURL));
}

std::string APIBaseURL() { return ApiConfiguration::apiBaseURL(); }

std::string ApiConfiguration::sharePlatformValue(int32_t platformId, const std::string& field) {
    std::string upper;
    for (char c : field) upper.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    std::string env = "K5_SNS_" + std::to_string(platformId) + "_" + upper;
    std::string key = "SNS" + std::to_string(platformId) + field;
    return configured(env.c_str(), key.c_str(), "");
}
