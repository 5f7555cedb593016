// Short texts kept in the keychain, where they outlive the application's own data; the system
// keeps the device UUID there under "kKeyOfUUIDInKeychain". Each text is one generic-password
// item whose account is the key. The texts themselves never reach the log.
#pragma once

#include <optional>
#include <string>

class Keychain {
public:
    static void saveString(const std::string& text, const std::string& key);
    static std::optional<std::string> getStringForKey(const std::string& key);
    static void deleteStringForKey(const std::string& key);

    // The keychain service under which the application's items are kept.
    static std::string service();
};
