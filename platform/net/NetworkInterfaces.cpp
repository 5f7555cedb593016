/*
 * Lists interfaces from an installed Provider when one is set, otherwise from getifaddrs.
 * getifaddrs yields one record per address, so systemList folds those records into one
 * NetworkInterface per name and sorts them by index. providerMutex guards the installed provider.
 * all() copies it under the lock and calls it after releasing the lock, so a provider never runs
 * while the lock is held.
 */
#include "pf/net/NetworkInterfaces.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace pf {

namespace {

std::mutex providerMutex;
// The function-local static is built on first use; every read and write of it happens under
// providerMutex.
NetworkInterfaces::Provider& installed() {
    static NetworkInterfaces::Provider provider;
    return provider;
}

std::vector<NetworkInterface> systemList() {
    std::vector<NetworkInterface> out;
    ifaddrs* head = nullptr;
    if (getifaddrs(&head) != 0) return out;
    std::map<std::string, size_t> byName;
    // byName stores positions, not references, because push_back may reallocate out. Each returned
    // reference is used only until the next call.
    auto entry = [&](const ifaddrs* a) -> NetworkInterface& {
        auto it = byName.find(a->ifa_name);
        if (it != byName.end()) return out[it->second];
        NetworkInterface i;
        i.name = a->ifa_name;
        i.index = if_nametoindex(a->ifa_name);
        byName[i.name] = out.size();
        out.push_back(std::move(i));
        return out.back();
    };
    for (const ifaddrs* a = head; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        NetworkInterface& i = entry(a);
        // Flags are ORed across all records of one name, so a single record with the flag set is
        // enough.
        i.up = i.up || (a->ifa_flags & IFF_UP);
        i.loopback = i.loopback || (a->ifa_flags & IFF_LOOPBACK);
        // Records without an address still contribute their up and loopback flags.
        if (!a->ifa_addr) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) i.ipv4.push_back(text);
        } else if (a->ifa_addr->sa_family == AF_PACKET) {
            const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
            i.ethernet = i.ethernet || ll->sll_hatype == ARPHRD_ETHER;
        }
    }
    freeifaddrs(head);
    // stable_sort keeps the first-seen order among equal indexes, for example several names that
    // if_nametoindex mapped to 0.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    return out;
}

}  // namespace

std::vector<NetworkInterface> NetworkInterfaces::all() {
    Provider provider;
    {
        std::lock_guard lock(providerMutex);
        provider = installed();
    }
    // An empty provider, the default or one set to null, falls back to the system list.
    return provider ? provider() : systemList();
}

std::vector<NetworkInterface> NetworkInterfaces::up() {
    auto list = all();
    std::erase_if(list, [](const NetworkInterface& i) { return !i.up; });
    return list;
}

void NetworkInterfaces::setProvider(Provider provider) {
    std::lock_guard lock(providerMutex);
    installed() = std::move(provider);
}

}  // namespace pf
