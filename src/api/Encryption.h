// The body cipher of the login, registration and re-login requests: AES-128 in ECB mode with
// PKCS#7 padding under the 16-byte key the server issues as hexadecimal text, written out as
// upper-case hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"

namespace Encryption {

// Each pair of hexadecimal digits becomes one byte; nothing for an odd length.
std::optional<pf::Data> dataWithString(std::string_view hex);
// The key text is read in digit pairs from its start, at most 16; missing bytes stay zero.
std::optional<pf::Data> AESEncrpyWithKey(const pf::Data& plain, std::string_view hexKey);
std::string toHex(const pf::Data& data);

}  // namespace Encryption
