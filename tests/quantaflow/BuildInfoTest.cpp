// Build constants and the keychain string store of the application shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "config/BuildInfo.h"
#include "config/Keychain.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/PropertyList.h"
#include "pf/foundation/UserDefaults.h"
#include "support/zvkits/ConsoleSink.h"

// Checks the exact strings, with no setup.
TEST(BuildInfo, FixedConstants) {
    EXPECT_EQ(BuildInfo::getProtocolVersionString(), "1.2.0");
    EXPECT_EQ(BuildInfo::getAppDeviceString(), "iPhone");
}

TEST(BuildInfo, ChannelFallsBackWithoutTheResourceOrItsKey) {
    // The resources of the source tree ship no "channel.plist".
    if (pf::Bundle::main().pathForResource("channel", "plist")) {
        GTEST_SKIP() << "a channel resource is installed";
    }
    // With no channel resource, the channel falls back to this value.
    EXPECT_EQ(BuildInfo::getAppChannelString(), "cc_appstore");
}

TEST(BuildInfo, AppKeyHasTheConfiguredFormatAndCanBeOverridden) {
    // The variable is cleared first, so the format check sees the built-in key and not an
    // override.
    unsetenv("K5_QUANTAFLOW_APP_KEY");
    std::regex form("[A-Z]{2}-[0-9A-F]{4}-[0-9A-F]{12}");
    EXPECT_TRUE(std::regex_match(BuildInfo::getQuantaflowAppKey(), form)) << BuildInfo::getQuantaflowAppKey();
    // Two letters, then four and twelve hex digits, with two dashes: 2+1+4+1+12 = 20 characters.
    EXPECT_EQ(BuildInfo::getQuantaflowAppKey().size(), 20u);

    // A stored default replaces the built-in key, and the environment variable set next wins over
    // that default. Both are removed so later tests see the built-in key again.
    pf::UserDefaults::standard().setObject(pf::Value("AB-0000-FFFFFFFFFFFF"), "QuantaflowAppKey");
    EXPECT_EQ(BuildInfo::getQuantaflowAppKey(), "AB-0000-FFFFFFFFFFFF");
    setenv("K5_QUANTAFLOW_APP_KEY", "CD-1111-EEEEEEEEEEEE", 1);
    EXPECT_EQ(BuildInfo::getQuantaflowAppKey(), "CD-1111-EEEEEEEEEEEE");
    unsetenv("K5_QUANTAFLOW_APP_KEY");
    pf::UserDefaults::standard().removeObjectForKey("QuantaflowAppKey");

    // rfind from position 0 tests only for the prefix.
    EXPECT_EQ(BuildInfo::getWebURLString().rfind("https://", 0), 0u);
}

TEST(Keychain, SaveTwiceKeepsTheSecondTextAndMissingKeysReadNil) {
    std::string console;
    {
        // Captures every log line while the sink lives; the block ends it before the text is
        // checked.
        const pftest::ConsoleSink sink(pftest::everyLogLine, [&](std::string_view text) { console += text; });
        EXPECT_FALSE(Keychain::getStringForKey("kKeyOfUUIDInKeychain"));
        Keychain::saveString("first", "kKeyOfUUIDInKeychain");
        // The second save must overwrite the first text, not fail or keep it.
        Keychain::saveString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "kKeyOfUUIDInKeychain");
        EXPECT_EQ(Keychain::getStringForKey("kKeyOfUUIDInKeychain"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
        Keychain::deleteStringForKey("kKeyOfUUIDInKeychain");
        EXPECT_FALSE(Keychain::getStringForKey("kKeyOfUUIDInKeychain"));
    }
    // The device UUID is an identifier: the log names it only as "***".
    EXPECT_NE(console.find("保存UUID(update)成功:***"), std::string::npos) << console;
    // The identifier itself must appear nowhere in the captured log.
    EXPECT_EQ(console.find("E621E1F8"), std::string::npos);
}
