/*
 * Resolves configuration values from the process overrides, the environment, UserDefaults and the
 * fallback, in that order. The override map and its mutex live on the heap and are never freed.
 * setOverride, overridesInPlace and value() all go through that one mutex.
 */
#include "pf/foundation/Configuration.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "pf/foundation/UserDefaults.h"

namespace pf {

namespace {

std::mutex& overridesMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<std::string, std::string>& overrides() {
    static auto* o = new std::map<std::string, std::string>;
    return *o;
}

}  // namespace

std::string Configuration::value(const std::string& environmentVariable, const std::string& settingsKey,
                                 const std::string& fallback) {
    {
        std::lock_guard lock(overridesMutex());
        auto it = overrides().find(settingsKey);
        // An override set to the empty string counts as absent, so the look-up falls through to
        // the environment.
        if (it != overrides().end() && !it->second.empty()) return it->second;
    }
    if (!environmentVariable.empty()) {
        if (const char* e = std::getenv(environmentVariable.c_str()); e && *e) return e;
    }
    if (!settingsKey.empty()) {
        if (auto v = UserDefaults::standard().stringForKey(settingsKey); v && !v->empty()) return *v;
    }
    return fallback;
}

std::string Configuration::url(const std::string& environmentVariable, const std::string& settingsKey,
                               const std::string& fallback) {
    std::string url = value(environmentVariable, settingsKey, fallback);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url;
}

std::optional<std::string> Configuration::setOverride(const std::string& settingsKey,
                                                      std::optional<std::string> value) {
    std::lock_guard lock(overridesMutex());
    std::optional<std::string> before;
    // The old value is moved out before it is overwritten or erased, so the caller gets back
    // exactly what was in place.
    if (auto it = overrides().find(settingsKey); it != overrides().end()) before = std::move(it->second);
    if (value) overrides()[settingsKey] = std::move(*value);
    else overrides().erase(settingsKey);
    return before;
}

std::map<std::string, std::string> Configuration::overridesInPlace() {
    std::lock_guard lock(overridesMutex());
    return overrides();
}

}  // namespace pf
