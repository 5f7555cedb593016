/*
 * Unwraps the reply envelope and returns its failure when unwrapping fails. Otherwise it succeeds,
 * wrapping any non-null payload under "counts".
 */
#include "api/JovaUnreadCountParser.h"

pf::Ref<ZVTaskResult> JovaUnreadCountParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    const pf::Value& body = payload(*env);
    pf::Dictionary result;
    if (!body.isNull()) result.set("counts", body);
    return ZVTaskResult::successResultWithData(pf::Value(std::move(result)));
}
