// The portal's own side of the login body and statistics ciphers: AES-128-ECB with PKCS#7
// padding under the device key it issued (or the statistics keys), MD5 hex digests of passwords,
// SHA-1 hex digests of app keys, hex text and random tokens. Written on OpenSSL directly and on
// purpose apart from the client's crypto, so that one fault cannot sit on both ends of an
// exchange and pass unseen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

namespace PortalCipher {

// Bytes of a hex text of either case; nothing for an odd length or a non-hex digit.
std::optional<std::vector<uint8_t>> fromHex(std::string_view hex);
std::string toHex(const uint8_t* bytes, size_t length, bool upperCase);

// Deciphers an AES-128-ECB text with PKCS#7 padding; nothing when the key is not 16 bytes, the
// text is no whole number of blocks, or the padding does not check out (a wrong key, as a rule).
std::optional<std::string> aesEcbDecrypt(const std::vector<uint8_t>& key, const std::vector<uint8_t>& cipherText);

// The 32 lower-case hex digits of the MD5 digest of the bytes.
std::string md5Hex(std::string_view text);
// The 40 lower-case hex digits of the SHA-1 digest of the bytes.
std::string sha1Hex(std::string_view text);

// Hex text of n bytes from the system's secure random source.
std::string randomHex(size_t byteCount, bool upperCase = false);

}  // namespace PortalCipher

}  // namespace portal
