/*
 * Each getter asks pf::Configuration with an environment name, a settings key and a built-in
 * default. The two service origins are read through url; the push token key, the crash-report key
 * and the store identifier are read through value.
 */
#include "app/AppServiceConfiguration.h"

#include "pf/foundation/Configuration.h"

std::string AppServiceConfiguration::feedbackServiceURL() {
    return pf::Configuration::url("K5_FEEDBACK_URL", "FeedbackServiceURL", kDefaultFeedbackServiceURL);
}

std::string AppServiceConfiguration::pushServiceURL() {
    return pf::Configuration::url("K5_PUSH_URL", "PushServiceURL", kDefaultPushServiceURL);
}

std::string AppServiceConfiguration::pushTokenKey() {
    return pf::Configuration::value("K5_PUSH_TOKEN_KEY", "PushTokenKey", kDefaultPushTokenKey);
}

std::string AppServiceConfiguration::crashReportKey() {
    return pf::Configuration::value("K5_CRASH_REPORT_KEY", "CrashReportKey", kDefaultCrashReportKey);
}

std::string AppServiceConfiguration::appStoreId() {
    return pf::Configuration::value("K5_APP_STORE_ID", "AppStoreId", kDefaultAppStoreId);
}
