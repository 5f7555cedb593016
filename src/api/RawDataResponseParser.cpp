#include "api/RawDataResponseParser.h"

#include "api/JSON.h"

PF_REGISTER_CLASS(RawDataResponseParser, JovaResponseParser);

pf::Ref<ZVTaskResult> RawDataResponseParser::parseData(const pf::Data& data) {
    std::optional<pf::Value> decoded = JSON::objectFromJSONData(data);
    return ZVTaskResult::successResultWithData(decoded ? *decoded : pf::Value());
}
