#include "app/AppServiceConfiguration.h"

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

std::string AppServiceConfiguration::feedbackServiceURL() {
    return withoutTrailingSlash(configured("K5_FEEDBACK_URL", "FeedbackServiceURL", kDefaultFeedbackServiceURL));
}

std::string AppServiceConfiguration::pushServiceURL() {
    return withoutTrailingSlash(configured("K5_PUSH_URL", "PushServiceURL", kDefaultPushServiceURL));
}

std::string AppServiceConfiguration::pushTokenKey() {
    return configured("K5_PUSH_TOKEN_KEY", "PushTokenKey", kDefaultPushTokenKey);
}

std::string AppServiceConfiguration::crashReportKey() {
    return configured("K5_CRASH_REPORT_KEY", "CrashReportKey", kDefaultCrashReportKey);
}
