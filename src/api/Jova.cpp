/*
 * Reads the envelope's code and reason; a reply counts as a success only when its code is exactly
 * 0.
 */
#include "api/Jova.h"

int64_t Jova::errCode(const pf::Dictionary& envelope) {
    const pf::Value& code = envelope["resCode"];
    // Anything that is not a number gives -1, so a reply without a code never counts as a success.
    if (!code.isInteger() && !code.isDouble()) return -1;
    return code.longLongValue();
}

std::optional<std::string> Jova::errDesc(const pf::Dictionary& envelope) {
    if (const std::string* s = envelope["resReason"].asString()) return *s;
    return std::nullopt;
}

bool Jova::isSuccess(const pf::Dictionary& envelope) { return errCode(envelope) == 0; }
