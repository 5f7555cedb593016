// The machine's network interfaces as the system lists them (by interface index): each with its
// up and loopback state, whether it has an Ethernet-type hardware address, and its IPv4
// addresses in dotted text. Read afresh on each call; tests put a fixed list in place.
//
//   for (const auto& i : pf::NetworkInterfaces::up()) use(i.name, i.ipv4);
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pf {

struct NetworkInterface {
    std::string name;
    unsigned index = 0;
    bool up = false;
    bool loopback = false;
    bool ethernet = false;          // has an Ethernet-type link-layer address
    std::vector<std::string> ipv4;  // dotted text, in the system's order
};

class NetworkInterfaces {
public:
    // Every interface, in the system's order.
    static std::vector<NetworkInterface> all();
    // Those that are up, in the same order.
    static std::vector<NetworkInterface> up();

    // A fixed list instead of the system's (tests); null goes back to the system.
    using Provider = std::function<std::vector<NetworkInterface>()>;
    static void setProvider(Provider provider);
};

}  // namespace pf
