// The platform's state a test may leave behind, watched in every test program (the test main
// calls watchPlatform before the first test).
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "pf/foundation/Configuration.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Reachability.h"
#include "pf/runtime/ScopedReplacement.h"
#include "support/base/ProcessState.h"

namespace pftest::ProcessState {

namespace {

std::string networkStatus(pf::Reachability::Status status) {
    switch (status) {
        case pf::Reachability::NotReachable: return "0 (none)";
        case pf::Reachability::ReachableViaWiFi: return "1 (Wi-Fi)";
        case pf::Reachability::ReachableViaWWAN: return "2 (cellular)";
    }
    return std::to_string(int(status));
}

// The variables the application's configuration reads (K5_API_BASE_URL, K5_SNS_1_APPKEY,
// QUANTAFLOW_RECEIVER_URL, PF_EXTRA_CA_FILE, PF_APP_HOME...), and the time zone every date of
// the log and the statistics is written in.
bool configurationVariable(std::string_view name) {
    return name.starts_with("K5_") || name.starts_with("QUANTAFLOW_") || name.starts_with("PF_") || name == "TZ";
}

Values environment() {
    Values values;
    // The test programs' setenv publishes a new array and frees none (Environment.cpp).
    for (char** entry = __atomic_load_n(&environ, __ATOMIC_ACQUIRE); entry && *entry; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (!equals) continue;
        const std::string_view name(*entry, size_t(equals - *entry));
        if (configurationVariable(name)) values.emplace(name, quoted(equals + 1));
    }
    return values;
}

}  // namespace

void watchPlatform() {
    watch("the settings store's key", [] {
        Values values;
        for (const auto& [key, value] : pf::UserDefaults::standard().dictionaryRepresentation())
            values.emplace(quoted(key), shortened(pf::Json::write(value)));
        return values;
    });
    watchValue("the settings store's file", [] { return quoted(pf::UserDefaults::standard().filePath()); });
    watchValue("the network's status (pf::Reachability)",
               [] { return networkStatus(pf::Reachability::shared().currentStatus()); });
    watch("the configuration's override of", [] {
        Values values;
        for (const auto& [key, value] : pf::Configuration::overridesInPlace())
            values.emplace(quoted(key), quoted(value));
        return values;
    });
    watch("the environment's variable", environment);
    watchValue("the replacements of shared services in place (ScreenServices, ApiServices, pf::PlatformServices)",
               [] { return std::to_string(pf::ReplacementScope::inPlace()); });
    watchValue("the pftest::Installed scopes alive", [] { return aliveScopes("pftest::Installed"); });
}

}  // namespace pftest::ProcessState
