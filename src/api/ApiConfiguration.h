// The configuration values of the API layer, each read from the environment, then the standard
// settings store, then its built-in default:
//
//   value                      environment               settings key
//   server base URL            K5_API_BASE_URL           "APIBaseURL"
//   user-records key           K5_USER_RECORDS_KEY       "UserRecordsKey"
//   store page (update)        K5_APP_STORE_URL          "AppStoreURL"
//   recommended-apps server    K5_MORE_APPS_URL          "MoreAppsURL"
//   share platform keys        K5_SNS_<id>_APPKEY ...    "SNS<id>AppKey" ...
//
// Tests and the demo point the base URL at the local test server or portal.
#pragma once

#include <cstdint>
#include <string>

class ApiConfiguration {
public:
    static constexpr const char* kDefaultAPIBaseURL = "https://api.k5community.example";
    // The key string of the stored account records ("kKeyOfCurrentUser", "kKeyOfUserList",
    // "kKeyOfGuestUser"); existing records are enciphered under it.
    static constexpr const char* kDefaultUserRecordsKey = "mPlumeRiverSalt42";
    static constexpr const char* kDefaultAppStoreURL = "https://apps.k5community.example/jova";
    static constexpr const char* kDefaultMoreAppsURL = "https://dma.k5community.example";

    static std::string apiBaseURL();  // without a trailing slash
    static std::string userRecordsKey();
    static std::string appStoreURL();
    static std::string moreAppsURL();
    // A share platform's OAuth value ("AppKey", "AppSecret" or "RedirectUri"): environment
    // K5_SNS_<id>_<field in upper case>, then the settings key "SNS<id><field>"; "" by default.
    static std::string sharePlatformValue(int32_t platformId, const std::string& field);
};

// The server's base URL: an origin without a trailing slash; every API URL is it followed by the path.
std::string APIBaseURL();
