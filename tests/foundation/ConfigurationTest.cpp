// A configuration value's look-up (an override, then the environment, then the settings store,
// then the built-in default), and the scoped ways tests set values and services: each puts back
// what it found when its scope ends, however the scope ends and in whatever order scopes end
// (which rests on pf::Configuration::setOverride answering the override it replaced).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "pf/foundation/Configuration.h"
#include "pf/foundation/UserDefaults.h"
#include "support/base/Installed.h"
#include "support/base/ServiceAddress.h"

namespace {

constexpr const char* kConfigurationTestVariable = "PF_CONFIGURATION_TEST_URL";
constexpr const char* kConfigurationTestKey = "ConfigurationTestURL";

std::string configuredValue() {
    return pf::Configuration::value(kConfigurationTestVariable, kConfigurationTestKey, "built-in");
}

TEST(Configuration, AnOverrideWinsOverTheEnvironmentWhichWinsOverTheSettings) {
    const struct {
        const char* what;
        std::optional<std::string> override, environment, setting;
        const char* value;
    } cases[] = {
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, "built-in"},
        {"the settings store", std::nullopt, std::nullopt, "stored", "stored"},
        {"the environment", std::nullopt, "from env", "stored", "from env"},
        {"an override", "overridden", "from env", "stored", "overridden"},
        {"empty values count as unset", "", "", "", "built-in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto overridden = pftest::setConfiguration(kConfigurationTestKey, c.override);
        if (c.environment) setenv(kConfigurationTestVariable, c.environment->c_str(), 1);
        if (c.setting) pf::UserDefaults::standard().setObject(pf::Value(*c.setting), kConfigurationTestKey);
        EXPECT_EQ(configuredValue(), c.value);
        unsetenv(kConfigurationTestVariable);
        pf::UserDefaults::standard().removeObjectForKey(kConfigurationTestKey);
    }
}

// A scope that ends early (as a failed ASSERT returns) still puts its value back.
void pointAndLeaveEarly(bool early) {
    const auto pointed = pftest::pointServiceAt(kConfigurationTestKey, "https://inner.test");
    if (early) return;
    EXPECT_EQ(configuredValue(), "https://inner.test");
}

TEST(ScopedConfiguration, PutsBackWhatItFoundWhenItsScopeEnds) {
    for (bool early : {false, true}) {
        pointAndLeaveEarly(early);
        EXPECT_EQ(configuredValue(), "built-in") << early;
    }
    {
        const auto outer = pftest::pointServiceAt(kConfigurationTestKey, "https://outer.test");
        {
            pftest::ScopedConfiguration inner;
            inner.pointServiceAt(kConfigurationTestKey, "https://inner.test");
            inner.set(kConfigurationTestKey, std::nullopt);  // the override taken away: the default answers
            EXPECT_EQ(configuredValue(), "built-in");
        }
        EXPECT_EQ(configuredValue(), "https://outer.test");
    }
    EXPECT_EQ(configuredValue(), "built-in");
}

TEST(ScopedConfiguration, ScopesEndingOutOfOrderLeaveWhatWasThereBefore) {
    // A fixture's own scope, ended in its TearDown, under a test's scope that ends later.
    auto fixture = std::make_unique<pftest::ScopedConfiguration>();
    fixture->pointServiceAt(kConfigurationTestKey, "https://fixture.test");
    auto test = std::make_unique<pftest::ScopedConfiguration>();
    test->pointServiceAt(kConfigurationTestKey, "https://test.test");
    fixture.reset();
    EXPECT_EQ(configuredValue(), "https://test.test") << "the test's scope still sets it";
    test.reset();
    EXPECT_EQ(configuredValue(), "built-in") << "the test's scope brought back the fixture's address";
}

TEST(ScopedConfiguration, MovedTheScopeGoesWithIt) {
    std::optional<pftest::ScopedConfiguration> held;
    {
        auto pointed = pftest::pointServiceAt(kConfigurationTestKey, "https://moved.test");
        held.emplace(std::move(pointed));
    }
    EXPECT_EQ(configuredValue(), "https://moved.test");
    held.reset();
    EXPECT_EQ(configuredValue(), "built-in");
}

TEST(ScopedConfiguration, AnEnvironmentVariablesNameOrNoAddressIsRefused) {
    for (const char* name : {"K5_API_BASE_URL", "QUANTAFLOW_RECEIVER_URL", "PF_EXTRA_CA_FILE"})
        EXPECT_THROW((void)pftest::pointServiceAt(name, "https://127.0.0.1:1"), std::invalid_argument) << name;
    EXPECT_THROW((void)pftest::pointServiceAt(kConfigurationTestKey, ""), std::invalid_argument);
    EXPECT_NO_THROW((void)pftest::pointServiceAt("APIBaseURL", "https://127.0.0.1:1"));
}

// A process-wide service with a static setter and getter, as the seams of the program have.
std::shared_ptr<std::string>& testServiceSlot() {
    static auto* service = new std::shared_ptr<std::string>;
    return *service;
}
void installTestService(std::shared_ptr<std::string> service) { testServiceSlot() = std::move(service); }
std::shared_ptr<std::string> currentTestService() { return testServiceSlot(); }

TEST(Installed, PutsBackWhatTheGetterAnsweredBefore) {
    const pftest::Installed asFound(&installTestService, &currentTestService);
    installTestService(std::make_shared<std::string>("the program's"));
    {
        const pftest::Installed standIn(&installTestService, &currentTestService,
                                        std::make_shared<std::string>("the test's"));
        EXPECT_EQ(*currentTestService(), "the test's");
        {
            const pftest::Installed none(&installTestService, &currentTestService, nullptr);
            EXPECT_FALSE(currentTestService());
        }
        EXPECT_EQ(*currentTestService(), "the test's");
    }
    ASSERT_TRUE(currentTestService());
    EXPECT_EQ(*currentTestService(), "the program's");
    {
        // Without a value it only puts back: the code under test installs its own meanwhile.
        const pftest::Installed putBack(&installTestService, &currentTestService);
        installTestService(std::make_shared<std::string>("installed by the code"));
    }
    EXPECT_EQ(*currentTestService(), "the program's");
    installTestService(nullptr);
}

}  // namespace
