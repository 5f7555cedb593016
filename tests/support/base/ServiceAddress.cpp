/*
 * Stacks configuration overrides per key so that scopes may end in any order. Each set takes a
 * layer number from a process-wide counter, records it under the key and in the scope's layers_,
 * and writes the override. restore takes the scope's layers out and writes back the newest
 * remaining layer's value, or, once none remain, what the key held before its first layer. One
 * mutex covers the bookkeeping and the setOverride calls, so the two stay in step.
 */
#include "support/base/ServiceAddress.h"

#include <map>
#include <mutex>
#include <stdexcept>

#include "pf/foundation/Configuration.h"

namespace pftest {

namespace {

// K5_API_BASE_URL, QUANTAFLOW_RECEIVER_URL, PF_EXTRA_CA_FILE: the environment's names, which
// an override does not answer to; the service would stay where it was.
bool namesAnEnvironmentVariable(const std::string& key) {
    // Capitals, digits and underscores with at least one underscore: "K5_API_BASE_URL" is refused,
    // "APIBaseURL" and "LOGLEVEL" pass.
    return !key.empty() && key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos &&
           key.find('_') != std::string::npos;
}

// The scopes setting each key, oldest first, and what the key held before the first of them.
struct Layers {
    // What setOverride returned for the key's first layer, written back when its last layer goes.
    std::optional<std::string> before;
    // Layer number and value, in the order set; nullopt is a layer that takes the override away.
    std::vector<std::pair<uint64_t, std::optional<std::string>>> values;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, Layers> keys;
    // Starts at 1 and grows with each set, so a layer number is never shared between scopes.
    uint64_t next = 1;
};

Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

}  // namespace

ScopedConfiguration::~ScopedConfiguration() { restore(); }

// The moved-from scope is left with no layers, so its destructor puts nothing back.
ScopedConfiguration::ScopedConfiguration(ScopedConfiguration&& other) noexcept : layers_(std::move(other.layers_)) {
    other.layers_.clear();
}

void ScopedConfiguration::pointServiceAt(const std::string& settingsKey, const std::string& address) {
    if (address.empty()) throw std::invalid_argument("pointServiceAt(\"" + settingsKey + "\") without an address");
    set(settingsKey, address);
}

void ScopedConfiguration::set(const std::string& settingsKey, std::optional<std::string> value) {
    if (namesAnEnvironmentVariable(settingsKey))
        throw std::invalid_argument(settingsKey +
                                    " is the environment's name; give the settings key the service reads "
                                    "(APIBaseURL, ImageHost, ShareTencentApiBase ...)");
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Only the first layer's previous value is kept; a later layer's previous value is an earlier
    // layer's.
    auto before = pf::Configuration::setOverride(settingsKey, value);
    auto [entry, first] = r.keys.try_emplace(settingsKey);
    if (first) entry->second.before = std::move(before);
    entry->second.values.emplace_back(r.next, std::move(value));
    layers_.emplace_back(settingsKey, r.next++);
}

void ScopedConfiguration::restore() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
        auto entry = r.keys.find(it->first);
        if (entry == r.keys.end()) continue;
        auto& values = entry->second.values;
        // Erased by layer number, not position: with a fixture's layer 1 (A) under a test's layer
        // 2 (B), the fixture's restore leaves {2: B} and the key stays B; the test's end then
        // writes back `before`.
        std::erase_if(values, [&](const auto& layer) { return layer.first == it->second; });
        if (values.empty()) {
            pf::Configuration::setOverride(entry->first, entry->second.before);
            r.keys.erase(entry);
        } else {
            pf::Configuration::setOverride(entry->first, values.back().second);
        }
    }
    // Emptied, so a second restore or the destructor after it does nothing.
    layers_.clear();
}

ScopedConfiguration pointServiceAt(const std::string& settingsKey, const std::string& address) {
    ScopedConfiguration scope;
    scope.pointServiceAt(settingsKey, address);
    return scope;
}

ScopedConfiguration setConfiguration(const std::string& settingsKey, std::optional<std::string> value) {
    ScopedConfiguration scope;
    scope.set(settingsKey, std::move(value));
    return scope;
}

}  // namespace pftest
