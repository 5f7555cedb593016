/*
 * Tests two device facts of the statistics service: hardware addresses, driven by a stubbed list
 * of network interfaces, and the device identifier kept in the keychain.
 */
#include <gtest/gtest.h>

#include <regex>

#include "Quantaflow/DADeviceInfo.h"
#include "pf/foundation/Keychain.h"
#include "pf/net/NetworkInterfaces.h"

// The addresses are never the machine's own; the interface list only decides whether there is one.
TEST(DADeviceInfo, HardwareAddressesAreTheHiddenValueWhenTheInterfacesHaveOne) {
    using pf::NetworkInterface;
    // Three stub interfaces: a loopback, an Ethernet that is up and an Ethernet that is down.
    const NetworkInterface lo{.name = "lo", .index = 1, .up = true, .loopback = true, .ipv4 = {"127.0.0.1"}};
    const NetworkInterface eth{.name = "eth0", .index = 2, .up = true, .ethernet = true, .ipv4 = {"192.0.2.7"}};
    const NetworkInterface downEth{.name = "eth1", .index = 3, .up = false, .ethernet = true};
    // Any Ethernet interface, up or down, gives the fixed value for macAddr; macAddr2 needs one
    // that is up. A loopback alone, or no interface at all, gives "" and no second address.
    const struct {
        std::vector<NetworkInterface> list;
        std::string macAddr;
        std::optional<std::string> macAddr2;
    } cases[] = {
        {{lo, eth}, "02:00:00:00:00:00", "02:00:00:00:00:00"},
        {{lo, downEth}, "02:00:00:00:00:00", std::nullopt},
        {{lo}, "", std::nullopt},
        {{}, "", std::nullopt},
    };
    for (const auto& c : cases) {
        // The stub returns this case's list; it is cleared after the loop.
        pf::NetworkInterfaces::setProvider([&] { return c.list; });
        EXPECT_EQ(DADeviceInfo::macAddr(), c.macAddr) << c.list.size();
        EXPECT_EQ(DADeviceInfo::macAddr2(), c.macAddr2) << c.list.size();
        // The snapshot must agree with the single calls.
        auto facts = DADeviceInfo::snapshot();
        EXPECT_EQ(facts.macAddr, c.macAddr);
        EXPECT_EQ(facts.macAddr2, c.macAddr2);
    }
    pf::NetworkInterfaces::setProvider(nullptr);
}

TEST(DADeviceInfo, DeviceIdentifierComesFromTheServicesOwnRandomSeed) {
    pf::Keychain::removePassword("quantaflow", "deviceUdid");
    // After the stored value is removed, a new identifier of 40 lowercase hex characters is made.
    const std::string first = DADeviceInfo::udid();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{40}"))) << first;
    EXPECT_EQ(DADeviceInfo::udid(), first);  // kept
    // Nothing of the machine goes into it: a new seed is a new identifier on the same machine.
    pf::Keychain::removePassword("quantaflow", "deviceUdid");
    EXPECT_NE(DADeviceInfo::udid(), first);
}
