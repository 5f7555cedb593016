#include "Quantaflow/DADeviceInfo.h"

#include <cstdlib>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "pf/foundation/Crypto.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Keychain.h"
#include "pf/foundation/Text.h"
#include "pf/net/NetworkInterfaces.h"
#include "pf/runtime/Reachability.h"

namespace {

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
    // The service's identifier: a random one made once and kept in the keychain, where every
    // program of this user that uses the service finds the same. Nothing of the machine (its
    // machine id, its hardware addresses) goes into it.
    std::string seed;
    if (auto stored = pf::Keychain::password("quantaflow", "deviceUdid")) seed = stored->toString();
    if (seed.empty()) {
        seed = pf::Crypto::uuidString();
        pf::Keychain::setPassword("quantaflow", "deviceUdid", pf::Data::fromString(seed));
    }
    return pf::Crypto::sha1Hex("quantaflow-udid:" + seed);
}

std::string DADeviceInfo::adid() { return ""; }

std::string DADeviceInfo::platform() { return pf::Device::current().model(); }

std::string DADeviceInfo::os() { return "iOS"; }

std::string DADeviceInfo::osVersionOnlyNumber() { return pf::Device::current().systemVersion(); }

std::string DADeviceInfo::osVersion() { return pf::format("%s %s", os().c_str(), osVersionOnlyNumber().c_str()); }

std::string DADeviceInfo::model() { return pf::Device::current().machine(); }

// What the phone's system has answered every application since it hid hardware addresses; the
// statistics receive that, never the machine's own address.
constexpr const char* kHiddenHardwareAddress = "02:00:00:00:00:00";

// The interface list decides whether there is an address to report at all: the phone's "en0"
// is its first up network interface other than loopback, and macAddr's interface the first of
// Ethernet type.
std::optional<std::string> DADeviceInfo::macAddr2() {
    for (const auto& i : pf::NetworkInterfaces::up())
        if (!i.loopback) return std::string(kHiddenHardwareAddress);
    return std::nullopt;
}

std::string DADeviceInfo::macAddr() {
    for (const auto& i : pf::NetworkInterfaces::all())
        if (i.ethernet) return kHiddenHardwareAddress;
    return "";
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
