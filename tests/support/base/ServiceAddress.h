// A test points one of the program's services at its own server for as long as a scope lives:
// the configuration value the service reads its address from ("APIBaseURL", "ImageHost",
// "FeedbackServiceURL", a share platform's "ShareTencentApiBase" ...) holds the test's address,
// and when the scope ends it holds what it held before, however the test ended (a failed
// ASSERT returns early). Any other configuration value a test needs (the allowed game schemes,
// the log level) is set the same way. Tests set configuration values only through this; the
// layer check refuses pf::Configuration::setOverride in tests/ outside tests/support/.
//
//   const auto api = pftest::pointServiceAt("APIBaseURL", server.baseUrl());     // in a test
//
//   pftest::ScopedConfiguration configuration_;                                   // a fixture's member
//   configuration_.pointServiceAt("ImageHost", portal()->origin() + "/");         // in its SetUp
//
// The value is the settings key's override, which wins over the environment and the settings
// store. The environment (K5_API_BASE_URL ...) points only a program started as a process of
// its own (support/app/AppProcess.h); a name of one given here fails the test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pftest {

class [[nodiscard]] ScopedConfiguration {
public:
    ScopedConfiguration() = default;
    // Puts back every value it set. Scopes may end in any order (a fixture's, ended in its
    // TearDown, under a test's that ends later): a key holds the value of the latest scope still
    // setting it, and once none does, what it held before the first of them.
    ~ScopedConfiguration();
    ScopedConfiguration(ScopedConfiguration&& other) noexcept;
    ScopedConfiguration& operator=(ScopedConfiguration&&) = delete;
    ScopedConfiguration(const ScopedConfiguration&) = delete;
    ScopedConfiguration& operator=(const ScopedConfiguration&) = delete;

    // The service that reads its address from `settingsKey` goes to `address`.
    void pointServiceAt(const std::string& settingsKey, const std::string& address);
    // Any configuration value; nullopt takes an override away, so the environment or the
    // settings store answers.
    void set(const std::string& settingsKey, std::optional<std::string> value);
    // Puts everything back now, as the end of the scope would.
    void restore();

private:
    std::vector<std::pair<std::string, uint64_t>> layers_;  // key, layer
};

[[nodiscard]] ScopedConfiguration pointServiceAt(const std::string& settingsKey, const std::string& address);
[[nodiscard]] ScopedConfiguration setConfiguration(const std::string& settingsKey, std::optional<std::string> value);

}  // namespace pftest
