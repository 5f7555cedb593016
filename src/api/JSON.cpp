#include "api/JSON.h"

#include "pf/foundation/Json.h"

std::optional<pf::Value> JSON::objectFromJSONData(const pf::Data& data) {
    if (data.empty()) return std::nullopt;  // an empty body is no JSON (and the parser wants bytes)
    return pf::Json::parse(data);
}

pf::Data JSON::JSONData(const pf::Value& value) { return pf::Json::writeData(value); }

std::string JSON::JSONString(const pf::Value& value) { return pf::Json::write(value); }
