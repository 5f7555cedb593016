/*
 * pf::Crypto does both the digest and the upper-case hex formatting.
 */
#include "api/JVUtil.h"

#include "pf/foundation/Crypto.h"

std::string JVUtil::md5OfString(std::string_view text) { return pf::Crypto::md5HexUpper(text); }
