/*
 * Keeps a UUID in the keychain and derives the device identifiers from it. uniqueDeviceIdentifier
 * caches its digest in a file-level string behind a mutex, so its hashing happens once per
 * process. uuid and uniqueGlobalDeviceIdentifier read the keychain on every call.
 */
#include "api/IdentifierAddition.h"

#include <mutex>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "config/Keychain.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"

namespace {
constexpr const char* kKeyOfUUIDInKeychain = "kKeyOfUUIDInKeychain";
std::mutex identifierLock;
std::string cachedIdentifier;
}  // namespace

std::string IdentifierAddition::uuid() {
    // A missing value and an empty stored value both count as absent, so an empty entry gets
    // replaced by a new UUID.
    if (auto stored = Keychain::getStringForKey(kKeyOfUUIDInKeychain); stored && !stored->empty()) return *stored;
    std::string created = pf::text::toUpper(pf::Crypto::uuidString());
    Keychain::saveString(created, kKeyOfUUIDInKeychain);
    ZVLogInfo("创建UUID: %s", "***");
    return created;
}

std::string IdentifierAddition::uniqueDeviceIdentifier() {
    // The lock covers both the check and the fill, so concurrent first calls compute the
    // identifier only once.
    std::lock_guard lock(identifierLock);
    if (cachedIdentifier.empty()) {
        std::string joined = pf::text::toUpper(uuid() + pf::Bundle::main().bundleIdentifier());
        cachedIdentifier = pf::text::toUpper(pf::Crypto::md5Hex(joined));
    }
    ZVLogInfo("设备唯一标识号: %s", "***");
    return cachedIdentifier;
}

std::string IdentifierAddition::uniqueGlobalDeviceIdentifier() { return pf::Crypto::md5Hex(uuid()); }
