/*
 * Checks the envelope and succeeds with data/mobileCode, even when that key is absent.
 */
#include "api/VerifyCodeResponseParser.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"

pf::Ref<ZVTaskResult> VerifyCodeResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    return ZVTaskResult::successResultWithData(JsonAddition::safeObjectForKey(payload(*env), "mobileCode"));
}
