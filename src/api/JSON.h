// The JSON reader and writer as the models and parsers use them: bytes to a value (nothing
// when they are not JSON) and compact text from arrays and dictionaries.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Value.h"

namespace JSON {

std::optional<pf::Value> objectFromJSONData(const pf::Data& data);
pf::Data JSONData(const pf::Value& arrayOrDictionary);
std::string JSONString(const pf::Value& arrayOrDictionary);

}  // namespace JSON
