#include "api/CommResponseParser.h"

#include "api/JSON.h"

pf::Ref<ZVTaskResult> CommResponseParser::parseData(const pf::Data& data) {
    pf::Ref<ZVTaskResult> failure;
    auto env = envelope(data, failure);
    if (!env) return failure;
    return ZVTaskResult::successResultWithData(pf::Value(*env));
}
