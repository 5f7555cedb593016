/*
 * Passes the envelope's payload through unchanged as the success data. A null payload yields a
 * null result instead of a failure.
 */
#include "api/KeyResponseParser.h"

pf::Ref<ZVTaskResult> KeyResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    if (body.isNull()) return nullptr;
    return ZVTaskResult::successResultWithData(body);
}
