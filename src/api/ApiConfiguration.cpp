/*
 * Reads each API setting through pf::Configuration, which takes an environment name, a settings
 * key and a default. The base and recommended-apps addresses go through url; the records key and
 * store page go through value.
 */
#include "api/ApiConfiguration.h"

#include <cctype>

#include "pf/foundation/Configuration.h"

std::string ApiConfiguration::apiBaseURL() {
    return pf::Configuration::url("K5_API_BASE_URL", "APIBaseURL", kDefaultAPIBaseURL);
}

std::string ApiConfiguration::userRecordsKey() {
    return pf::Configuration::value("K5_USER_RECORDS_KEY", "UserRecordsKey", kDefaultUserRecordsKey);
}

std::string ApiConfiguration::appStoreURL() {
    return pf::Configuration::value("K5_APP_STORE_URL", "AppStoreURL", kDefaultAppStoreURL);
}

std::string ApiConfiguration::moreAppsURL() {
    return pf::Configuration::url("K5_MORE_APPS_URL", "MoreAppsURL", kDefaultMoreAppsURL);
}

std::string APIBaseURL() { return ApiConfiguration::apiBaseURL(); }

std::string ApiConfiguration::sharePlatformValue(int32_t platformId, const std::string& field) {
    std::string upper;
    // Passing each byte through unsigned char keeps std::toupper defined for non-ASCII bytes. For
    // example, platform 2 with field "AppKey" gives K5_SNS_2_APPKEY and SNS2AppKey.
    for (char c : field) upper.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    std::string env = "K5_SNS_" + std::to_string(platformId) + "_" + upper;
    std::string key = "SNS" + std::to_string(platformId) + field;
    return pf::Configuration::value(env, key, "");
}
