/*
 * Builds the form-encoded login body, enciphers it with AES under a hexadecimal key, and returns
 * the cipher as hex.
 */
#include "api/LoginBody.h"

#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"
#include "api/Encryption.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"

std::string LoginBody::encode(const std::string& value) { return ZVURLEncode::URLEncodedString(value); }

std::string LoginBody::bodyWithType(int32_t loginType, const std::string& username, const std::string& password) {
    // The guest type 5 sends no credentials, so username and password are ignored.
    if (loginType == 5) return pf::format("type=%d", loginType);
    // Types 0 and 4 send the password's MD5 hex digest; every other type sends it unchanged. For
    // example, type 4 with "abc" sends md5Hex("abc").
    std::string secret = (loginType == 0 || loginType == 4) ? pf::Crypto::md5Hex(password) : password;
    return pf::format("type=%d&username=%s&password=%s", loginType, encode(username).c_str(), encode(secret).c_str());
}

std::string LoginBody::encryptedBody(const std::string& body, const std::string& hexKey) {
    auto cipher = Encryption::AESEncrpyWithKey(pf::Data::fromString(body), hexKey);
    // An empty string tells callers the cipher failed.
    return cipher ? Encryption::toHex(*cipher) : std::string();
}
