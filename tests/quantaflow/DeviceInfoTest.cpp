#include <gtest/gtest.h>

#include <regex>

#include "Quantaflow/DADeviceInfo.h"
#include "pf/foundation/Keychain.h"

TEST(DADeviceInfo, HardwareAddressesAreTheHiddenValue) {
    EXPECT_EQ(DADeviceInfo::macAddr(), "02:00:00:00:00:00");
    EXPECT_EQ(DADeviceInfo::macAddr2(), std::optional<std::string>("02:00:00:00:00:00"));
    auto facts = DADeviceInfo::snapshot();
    EXPECT_EQ(facts.macAddr, "02:00:00:00:00:00");
    EXPECT_EQ(facts.macAddr2, std::optional<std::string>("02:00:00:00:00:00"));
}

TEST(DADeviceInfo, DeviceIdentifierComesFromTheServicesOwnRandomSeed) {
    pf::Keychain::removePassword("quantaflow", "deviceUdid");
    const std::string first = DADeviceInfo::udid();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{40}"))) << first;
    EXPECT_EQ(DADeviceInfo::udid(), first);   // kept
    // Nothing of the machine goes into it: a new seed is a new identifier on the same machine.
    pf::Keychain::removePassword("quantaflow", "deviceUdid");
    EXPECT_NE(DADeviceInfo::udid(), first);
}
