// Digests, ciphers and random numbers over OpenSSL, with the shapes the phone's CommonCrypto
// calls had: MD5 and SHA-1 digests (raw or as hex), HMAC-SHA1, AES-128-ECB and AES-256-CBC with
// PKCS#7 padding, RSA PKCS#1 v1.5 encryption with the key of an X.509 certificate, secure random
// bytes and version-4 UUID strings.
//
// Ciphers return std::nullopt for anything that cannot be done: a key or IV of the wrong length,
// input that is not a whole number of blocks, a wrong key or broken padding on decryption, an
// unreadable certificate. They never throw.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"

namespace pf {

class Crypto {
public:
    static constexpr size_t kAES128KeySize = 16;
    static constexpr size_t kAES256KeySize = 32;
    static constexpr size_t kAESBlockSize = 16;

    static Data md5(const Data& data);
    static Data md5(std::string_view text);
    static std::string md5Hex(const Data& data);  // lower case, 32 digits
    static std::string md5Hex(std::string_view text);
    static std::string md5HexUpper(const Data& data);
    static std::string md5HexUpper(std::string_view text);

    static Data sha1(const Data& data);
    static Data sha1(std::string_view text);
    static std::string sha1Hex(const Data& data);  // lower case, 40 digits
    static std::string sha1Hex(std::string_view text);
    static std::string sha1HexUpper(const Data& data);
    static std::string sha1HexUpper(std::string_view text);

    static Data hmacSha1(const Data& key, const Data& data);

    // The key of the phone's usual "key string into a zeroed buffer of the key size" idiom:
    // shorter strings are padded with zero bytes, longer ones cut.
    static Data paddedKey(std::string_view key, size_t keySize);

    // The key must be exactly 16 bytes.
    static std::optional<Data> aes128EcbEncrypt(const Data& plain, const Data& key);
    static std::optional<Data> aes128EcbDecrypt(const Data& cipher, const Data& key);
    // The key must be exactly 32 bytes; an empty IV means sixteen zero bytes, any other IV must
    // be 16 bytes.
    static std::optional<Data> aes256CbcEncrypt(const Data& plain, const Data& key, const Data& iv = Data());
    static std::optional<Data> aes256CbcDecrypt(const Data& cipher, const Data& key, const Data& iv = Data());

    // Encrypts with the public RSA key of a certificate given as DER or PEM bytes. The plain
    // text must fit one block (key size - 11 bytes).
    static std::optional<Data> rsaEncryptWithCertificate(const Data& plain, const Data& certificate);

    // From the system's secure generator; throws std::runtime_error if that ever fails.
    static Data randomBytes(size_t count);
    // A random (version 4) UUID in canonical upper-case form, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    static std::string uuidString();
};

}  // namespace pf
