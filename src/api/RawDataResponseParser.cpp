/*
 * Decodes the data as JSON and always succeeds, delivering a null value when the data does not
 * decode.
 */
#include "api/RawDataResponseParser.h"

#include "api/JSON.h"

pf::Ref<ZVTaskResult> RawDataResponseParser::parseData(const pf::Data& data) {
    std::optional<pf::Value> decoded = JSON::objectFromJSONData(data);
    return ZVTaskResult::successResultWithData(decoded ? *decoded : pf::Value());
}
