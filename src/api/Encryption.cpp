/*
 * Reads hexadecimal text strictly and enciphers with AES-128 in ECB mode. Every entry point first
 * refuses the whole text at its first non-hex character, then hands the digits to
 * pf::text::hexDecode. The cipher key is cut to whole digit pairs, at most 16 bytes, and padded
 * with zero bytes.
 */
#include "api/Encryption.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"

namespace {

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Refuses text with a character that is not a hexadecimal digit. The text itself may be a
// key, so only the position is told.
bool checkDigits(std::string_view hex, pf::Error* error) {
    // For "12G4" the first bad character is at position 2, and only that position reaches the log
    // and the error.
    auto bad = std::find_if_not(hex.begin(), hex.end(), isHexDigit);
    if (bad == hex.end()) return true;
    std::string what = pf::format("not a hexadecimal digit at position %zu", size_t(bad - hex.begin()));
    ZVLogError("hexadecimal text refused: %s", what.c_str());
    if (error) *error = pf::Error::withDescription(Encryption::kErrorDomain, Encryption::kNotHexadecimal, what);
    return false;
}

}  // namespace

std::optional<pf::Data> Encryption::dataWithString(std::string_view hex, pf::Error* error) {
    if (!checkDigits(hex, error)) return std::nullopt;
    return pf::text::hexDecode(hex);  // nothing for an odd length
}

std::optional<pf::Data> Encryption::AESEncrpyWithKey(const pf::Data& plain, std::string_view hexKey, pf::Error* error) {
    if (!checkDigits(hexKey, error)) return std::nullopt;
    // The length is rounded down to even and capped at 32 digits. A 35-digit key uses its first 32
    // digits, giving 16 bytes; "abcde" uses "abcd", giving 2 bytes. Because the digits are checked
    // and the length is even, hexDecode has a value to return here.
    std::string_view pairs = hexKey.substr(0, std::min<size_t>(hexKey.size() / 2 * 2, 2 * pf::Crypto::kAES128KeySize));
    std::string key = pf::text::hexDecode(pairs)->toString();
    // A short key is filled with zero bytes up to 16, so 2 decoded bytes become those 2 followed
    // by 14 zeros.
    key.resize(pf::Crypto::kAES128KeySize, '\0');
    return pf::Crypto::aes128EcbEncrypt(plain, pf::Data::fromString(key));
}

std::string Encryption::toHex(const pf::Data& data) { return pf::text::hexEncode(data.toString(), true); }
