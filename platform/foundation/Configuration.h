// A configuration value of the program: a service address, a key, anything a deployment may
// change. Every class reads its settings the same way, through this one look-up, in order:
//   1. an override set in the process (a test's, see below),
//   2. the environment variable (scripts/run points the application at the local portal),
//   3. the entry of the settings store (UserDefaults),
//   4. the built-in default.
// An empty value at steps 1 to 3 counts as unset.
//
//   std::string base = pf::Configuration::url("K5_API_BASE_URL", "APIBaseURL", kDefaultAPIBaseURL);
//
// Tests point a service at their own server through a scope that sets the override and puts
// back the one it found however the test ends (tests/support/base/ServiceAddress.h):
//
//   const auto api = pftest::pointServiceAt("APIBaseURL", server.baseUrl());
#pragma once

#include <map>
#include <optional>
#include <string>

namespace pf {

class Configuration {
public:
    static std::string value(const std::string& environmentVariable, const std::string& settingsKey,
                             const std::string& fallback);
    // The same with trailing slashes removed, so a path can be appended directly.
    static std::string url(const std::string& environmentVariable, const std::string& settingsKey,
                           const std::string& fallback);

    // Overrides the value of `settingsKey` for the process; nullopt removes the override. Answers
    // the override it replaced (nullopt: there was none), so a caller can put it back.
    static std::optional<std::string> setOverride(const std::string& settingsKey, std::optional<std::string> value);
    // Every override in place, by settings key: for the tests' check that none outlives its test.
    static std::map<std::string, std::string> overridesInPlace();
};

}  // namespace pf
