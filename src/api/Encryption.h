// The body cipher of the login, registration and re-login requests: AES-128 in ECB mode with
// PKCS#7 padding under the 16-byte key the server issues as hexadecimal text, written out as
// upper-case hexadecimal.
//
// Hexadecimal text is read strictly: a character that is not a hexadecimal digit refuses the
// whole text with an error (kNotHexadecimal), so a damaged key never becomes a guessable one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"

namespace Encryption {

constexpr const char* kErrorDomain = "EncryptionErrorDomain";
enum ErrorCode : int64_t { kNotHexadecimal = 1 };

// Each pair of hexadecimal digits becomes one byte; nothing for an odd length or a character
// that is not a digit (then `error` says which).
std::optional<pf::Data> dataWithString(std::string_view hex, pf::Error* error = nullptr);
// The key text is read in digit pairs from its start, at most 16; missing bytes stay zero.
// Nothing when the text holds a character that is not a hexadecimal digit, or the cipher fails.
std::optional<pf::Data> AESEncrpyWithKey(const pf::Data& plain, std::string_view hexKey, pf::Error* error = nullptr);
std::string toHex(const pf::Data& data);

}  // namespace Encryption
