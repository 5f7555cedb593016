/*
 * Stores settings entries under the MD5 of their name, as keyed archives enciphered with AES-256.
 * setObject chains archive, encrypte and store, and objectForKey chains dataForKey, decrypte and
 * unarchive; either chain stops at the first failing step. The overloads without a store use the
 * standard one.
 */
#include "ZVKits/ZVFoundation/Security.h"

#include <cstring>

#include "pf/foundation/Crypto.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/UserDefaults.h"

namespace Security {

namespace {
// The key string as a C string in a zeroed 33-byte buffer; its first 32 bytes are the key. A
// key string that does not fit is cut at 32 bytes.
pf::Data cipherKey(const std::string& key) {
    // Two key strings that differ only after an embedded zero therefore give the same cipher key.
    size_t n = std::strlen(key.c_str());  // the C string ends at an embedded zero
    return pf::Crypto::paddedKey(std::string_view(key.data(), n), pf::Crypto::kAES256KeySize);
}
}  // namespace

std::optional<pf::Data> encrypte(const pf::Data& data, const std::optional<std::string>& key) {
    // Without a key string the archive is stored in plain form, so it must also be read back with
    // nullopt.
    if (!key) return data;
    return pf::Crypto::aes256CbcEncrypt(data, cipherKey(*key));
}

std::optional<pf::Data> decrypte(const pf::Data& data, const std::optional<std::string>& key) {
    if (!key) return data;
    return pf::Crypto::aes256CbcDecrypt(data, cipherKey(*key));
}

std::string md5(std::string_view text) {
    size_t n = text.find('\0');
    // Cut at the first zero byte in the same way, so "a\0b" hashes like "a".
    return pf::Crypto::md5HexUpper(n == std::string_view::npos ? text : text.substr(0, n));
}

void setObject(pf::UserDefaults& defaults, const pf::Value& object, std::string_view key,
               const std::optional<std::string>& encryptKey) {
    // Computed before the Null check, so a removal finds the same entry a write made.
    std::string hidden = md5(key);
    if (object.isNull()) {
        defaults.removeObjectForKey(hidden);
        return;
    }
    pf::Error error;
    pf::Data archive = pf::KeyedArchiver::archivedData(object, &error);
    // A failed archive leaves any old entry in place, and the error is not passed on.
    if (archive.empty()) return;
    auto enciphered = encrypte(archive, encryptKey);
    // The same holds when enciphering fails.
    if (!enciphered) return;
    defaults.setObject(pf::Value(std::move(*enciphered)), std::move(hidden));
}

pf::Value objectForKey(const pf::UserDefaults& defaults, std::string_view key,
                       const std::optional<std::string>& encryptKey) {
    auto stored = defaults.dataForKey(md5(key));
    if (!stored) return {};
    auto plain = decrypte(*stored, encryptKey);
    if (!plain) return {};
    // Data that deciphers but does not unarchive also reads as Null.
    auto object = pf::KeyedUnarchiver::unarchiveObject(*plain);
    return object ? *object : pf::Value();
}

void setObject(const pf::Value& object, std::string_view key, const std::optional<std::string>& encryptKey) {
    setObject(pf::UserDefaults::standard(), object, key, encryptKey);
}

pf::Value objectForKey(std::string_view key, const std::optional<std::string>& encryptKey) {
    return objectForKey(pf::UserDefaults::standard(), key, encryptKey);
}

}  // namespace Security
