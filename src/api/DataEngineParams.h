// The parameters of the request hub's operations, in the wire forms the server reads: integers
// as decimal text, booleans as "true"/"false", id lists joined with ","; every value is
// percent-encoded by the connection, so no value can add a parameter or change the path.
// Internal to the hub's source files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pf/foundation/Text.h"
#include "pf/foundation/Value.h"

namespace dataengine_detail {

class Params {
public:
    Params& text(const char* key, const std::string& value) {
        dict.set(key, pf::Value(value));
        return *this;
    }
    Params& textIfSet(const char* key, const std::string& value) { return value.empty() ? *this : text(key, value); }
    Params& integer(const char* key, int64_t value) { return text(key, pf::format("%lld", (long long)value)); }
    Params& integerIfNotNegative(const char* key, int64_t value) { return value < 0 ? *this : integer(key, value); }
    Params& boolean(const char* key, bool value) { return text(key, value ? "true" : "false"); }
    pf::Dictionary dict;
};

inline std::string joined(const std::vector<std::string>& ids, const char* separator) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += separator;
        out += ids[i];
    }
    return out;
}

}  // namespace dataengine_detail
