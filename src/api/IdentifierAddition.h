// The stable identifiers of this device sent to the server: a UUID kept in the keychain (it
// outlives the application's own data), the device identifier derived from it and the bundle
// identifier, and the push-registration digest. None of them is ever logged.
#pragma once

#include <string>

namespace IdentifierAddition {

// The keychain's UUID under "kKeyOfUUIDInKeychain", created and saved on first use.
std::string uuid();
// Upper-case MD5 hex of upper-case (uuid + bundle identifier); computed once per process.
std::string uniqueDeviceIdentifier();
// Lower-case MD5 hex of the uuid; computed on every call.
std::string uniqueGlobalDeviceIdentifier();

}  // namespace IdentifierAddition
