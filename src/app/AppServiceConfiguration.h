// The configuration values of the application shell's outside services, each read from the
// environment, then the standard settings store, then its built-in default:
//
//   value                    environment            settings key
//   feedback service origin  K5_FEEDBACK_URL        "FeedbackServiceURL"
//   push service origin      K5_PUSH_URL            "PushServiceURL"
//   push token key string    K5_PUSH_TOKEN_KEY      "PushTokenKey"
//   crash-report key string  K5_CRASH_REPORT_KEY    "CrashReportKey"
//   store identifier         K5_APP_STORE_ID        "AppStoreId"
//
// Tests point the origins at the local test server.
#pragma once

#include <string>

class AppServiceConfiguration {
public:
    static constexpr const char* kDefaultFeedbackServiceURL = "https://feedback.k5community.example";
    static constexpr const char* kDefaultPushServiceURL = "https://pns.k5community.example";
    static constexpr const char* kDefaultPushTokenKey = "#$%&*+-=?@^_~";
    static constexpr const char* kDefaultCrashReportKey = "lkhgjdfsap";
    static constexpr const char* kDefaultAppStoreId = "1000000001";

    static std::string feedbackServiceURL();  // without a trailing slash
    static std::string pushServiceURL();      // without a trailing slash
    static std::string pushTokenKey();
    static std::string crashReportKey();
    // The application's numeric identifier in the store (rating prompt, "评分" row).
    static std::string appStoreId();
};
