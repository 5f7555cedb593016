/*
 * Answers build facts: fixed protocol version and device strings, the distribution channel read
 * from channel.plist in the main bundle, and the analytics key and web URL, each taken from an
 * environment variable, then the user defaults, then a built-in default.
 */
#include "app/BuildInfo.h"

#include <cstdlib>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/UserDefaults.h"

namespace {

// An unset or empty value at one level falls through to the next; for example K5_WEB_URL set to ""
// still lets the WebURL setting decide.
std::string configured(const char* env, const char* settingsKey, const char* fallback) {
    if (const char* e = std::getenv(env); e && *e) return e;
    if (auto v = pf::UserDefaults::standard().stringForKey(settingsKey); v && !v->empty()) return *v;
    return fallback;
}

}  // namespace

std::string BuildInfo::getProtocolVersionString() { return "1.2.0"; }

std::string BuildInfo::getAppChannelString() {
    auto path = pf::Bundle::main().pathForResource("channel", "plist");
    if (!path) return kDefaultChannel;
    auto plist = pf::PropertyList::readFile(*path);
    if (!plist || !plist->isDictionary()) return kDefaultChannel;
    const pf::Value& channel = (*plist)["channel"];
    if (!channel.isString() || channel.stringValue().empty()) return kDefaultChannel;
    return channel.stringValue();
}

std::string BuildInfo::getAppDeviceString() { return "iPhone"; }

std::string BuildInfo::getQuantaflowAppKey() {
    return configured("K5_QUANTAFLOW_APP_KEY", "QuantaflowAppKey", kDefaultQuantaflowAppKey);
}

std::string BuildInfo::getWebURLString() { return configured("K5_WEB_URL", "WebURL", kDefaultWebURL); }
