#include "api/Encryption.h"

#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;   // not a digit: the server always sends hexadecimal, anything else counts as 0
}

}  // namespace

std::optional<pf::Data> Encryption::dataWithString(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(char(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
    return pf::Data::fromString(bytes);
}

std::optional<pf::Data> Encryption::AESEncrpyWithKey(const pf::Data& plain, std::string_view hexKey) {
    std::string key(pf::Crypto::kAES128KeySize, '\0');
    for (size_t k = 0; k < key.size() && 2 * k + 1 < hexKey.size(); ++k)
        key[k] = char(hexDigit(hexKey[2 * k]) * 16 + hexDigit(hexKey[2 * k + 1]));
    return pf::Crypto::aes128EcbEncrypt(plain, pf::Data::fromString(key));
}

std::string Encryption::toHex(const pf::Data& data) { return pf::text::hexEncode(data.toString(), true); }
