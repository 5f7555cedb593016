// Enciphered entries of the standard settings store: the entry's name is hidden as the
// upper-case MD5 of its UTF-8 bytes, its value stored as the keyed archive of the object,
// enciphered with AES-256-CBC (zero IV, PKCS#7) under the caller's key string, zero-padded to
// 32 bytes. Stored accounts, the push token and the crash snapshot live here. A value that
// does not decipher or unarchive reads as Null.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"
#include "pf/foundation/Value.h"

namespace pf {
class UserDefaults;
}

namespace Security {

// A missing key string (nullopt) passes the data through unchanged; a cipher failure gives nullopt.
std::optional<pf::Data> encrypte(const pf::Data& data, const std::optional<std::string>& key);
std::optional<pf::Data> decrypte(const pf::Data& data, const std::optional<std::string>& key);
// The 32 upper-case hexadecimal digits of the MD5 digest of the text's UTF-8 bytes.
std::string md5(std::string_view text);

// Stores the object enciphered under the hidden name; Null removes the entry. Does not
// synchronize the store.
void setObject(pf::UserDefaults& defaults, const pf::Value& object, std::string_view key,
               const std::optional<std::string>& encryptKey);
// The stored object, or Null when absent, tampered with, truncated or not an archive.
pf::Value objectForKey(const pf::UserDefaults& defaults, std::string_view key,
                       const std::optional<std::string>& encryptKey);

// The same on the standard settings store.
void setObject(const pf::Value& object, std::string_view key, const std::optional<std::string>& encryptKey);
pf::Value objectForKey(std::string_view key, const std::optional<std::string>& encryptKey);

}  // namespace Security
