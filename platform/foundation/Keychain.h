// A stand-in for the phone's keychain: generic-password items, a secret value per service and
// account. Items live in one binary plist, Library/Keychain/keychain.plist under the application
// home, readable by the user only (file 0600, folder 0700) and written atomically. The file is
// read on every call, so a changed application home (tests) is followed at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"

namespace pf {

class Keychain {
public:
    static bool setPassword(std::string_view service, std::string_view account, const Data& value);
    static std::optional<Data> password(std::string_view service, std::string_view account);
    // True when an item was there.
    static bool removePassword(std::string_view service, std::string_view account);

    static std::string filePath();
};

}  // namespace pf
