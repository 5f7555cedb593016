#include "Quantaflow/DADeviceInfo.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <functional>
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Reachability.h"

namespace {

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

std::string readFirstLine(const char* path) {
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return trimmed(line);
}

// The locale named by the environment as the user's ("zh_CN.UTF-8" gives zh_CN); the program
// speaks Chinese first, so the C locale counts as Chinese (China).
std::string environmentLocale(bool preferred) {
    const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        if (!preferred && std::string(name) == "LANGUAGE") continue;
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string s(v);
        if (auto colon = s.find(':'); colon != std::string::npos) s = s.substr(0, colon);
        if (auto dot = s.find_first_of(".@"); dot != std::string::npos) s = s.substr(0, dot);
        if (s.empty() || s == "C" || s == "POSIX") continue;
        return s;
    }
    return "zh_CN";
}

std::string utf8(const icu::UnicodeString& u) {
    std::string out;
    u.toUTF8String(out);
    return out;
}

}  // namespace

std::string DADeviceInfo::sdkVersion() { return DAJsonFormatter::kSdkVersion; }

std::string DADeviceInfo::udid() {
    // One identifier for the machine, shared by every program that derives it the same way:
    // the hashed machine id, or a random one kept in the keychain where there is none.
    std::string machineId = readFirstLine("/etc/machine-id");
    if (machineId.empty()) machineId = readFirstLine("/var/lib/dbus/machine-id");
    if (machineId.empty()) {
        if (auto stored = pf::Keychain::password("quantaflow", "deviceUdid")) {
            machineId = stored->toString();
        } else {
            machineId = pf::Crypto::uuidString();
            pf::Keychain::setPassword("quantaflow", "deviceUdid", pf::Data::fromString(machineId));
        }
    }
    return pf::Crypto::sha1Hex("quantaflow-udid:" + machineId);
}

std::string DADeviceInfo::adid() { return ""; }

std::string DADeviceInfo::platform() { return pf::Device::current().model(); }

std::string DADeviceInfo::os() { return "iOS"; }

std::string DADeviceInfo::osVersionOnlyNumber() { return pf::Device::current().systemVersion(); }

std::string DADeviceInfo::osVersion() { return pf::format("%s %s", os().c_str(), osVersionOnlyNumber().c_str()); }

std::string DADeviceInfo::model() { return pf::Device::current().machine(); }

namespace {

std::optional<std::string> linkAddressOf(const std::function<bool(const ifaddrs&, const sockaddr_ll&)>& match) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> guard(list, freeifaddrs);
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen != 6 || !match(*a, *ll)) continue;
        const unsigned char* m = ll->sll_addr;
        return pf::format("%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> DADeviceInfo::macAddr2() {
    if (if_nametoindex("en0") == 0) {
        std::printf("Error: if_nametoindex error\n");
        return std::nullopt;
    }
    auto address = linkAddressOf([](const ifaddrs& a, const sockaddr_ll&) { return std::string(a.ifa_name) == "en0"; });
    if (!address) std::printf("Error: sysctl, take 2\n");
    return address;
}

std::string DADeviceInfo::macAddr() {
    return linkAddressOf([](const ifaddrs&, const sockaddr_ll& ll) { return ll.sll_hatype == ARPHRD_ETHER; })
        .value_or("");
}

std::string DADeviceInfo::resolution() {
    const auto& d = pf::Device::current();
    return pf::format("%gx%g", double(d.screenWidth() * d.screenScale()), double(d.screenHeight() * d.screenScale()));
}

std::optional<std::string> DADeviceInfo::carrier() { return std::nullopt; }

std::optional<std::string> DADeviceInfo::networkType() {
    switch (pf::Reachability::shared().currentStatus()) {
    case pf::Reachability::NotReachable: return std::string("unreachable");
    case pf::Reachability::ReachableViaWiFi: return std::string("wifi");
    case pf::Reachability::ReachableViaWWAN: return std::string("cellular");
    }
    return std::nullopt;
}

std::string DADeviceInfo::localeLanguage() {
    icu::Locale preferred(environmentLocale(true).c_str());
    icu::Locale current(environmentLocale(false).c_str());
    icu::Locale language(preferred.getLanguage());
    icu::UnicodeString name;
    language.getDisplayLanguage(current, name);
    return utf8(name);
}

std::string DADeviceInfo::localeCountry() {
    icu::Locale current(environmentLocale(false).c_str());
    icu::UnicodeString name;
    current.getDisplayCountry(current, name);
    return utf8(name);
}

DADeviceFacts DADeviceInfo::snapshot() {
    DADeviceFacts f;
    f.udid = udid();
    f.adid = adid();
    f.platform = platform();
    f.os = os();
    f.osVersion = osVersion();
    f.osVersionOnlyNumber = osVersionOnlyNumber();
    f.model = model();
    f.macAddr2 = macAddr2();
    f.macAddr = macAddr();
    f.resolution = resolution();
    f.carrier = carrier();
    f.networkType = networkType();
    f.localeLanguage = localeLanguage();
    f.localeCountry = localeCountry();
    return f;
}
