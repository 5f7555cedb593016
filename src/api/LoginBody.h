// The login body that the login request and the silent re-login encipher:
// "type=5" for the guest, otherwise "type=%d&username=%@&password=%@" with the password as its
// lower-case MD5 for passport (0) and phone-number (4) accounts and as stored (the access
// token) for SNS accounts. Every value is percent-encoded, so a "&" or "=" in a name cannot add
// fields.
#pragma once

#include <cstdint>
#include <string>

namespace LoginBody {

std::string bodyWithType(int32_t loginType, const std::string& username, const std::string& password);
// The body enciphered under the hexadecimal key and written as upper-case hex; "" when the
// cipher fails.
std::string encryptedBody(const std::string& body, const std::string& hexKey);
// Percent-encoding of one value of a body (everything but letters, digits and "-._~").
std::string encode(const std::string& value);

}  // namespace LoginBody
