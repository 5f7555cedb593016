/*
 * Reads back one statistics request for tests. accepted() re-parses the stored reply, header()
 * searches the headers as sent, and toValue() flattens every field, plus the computed accepted
 * verdict, into one value.
 */
#include "portal/StatUpload.h"

#include <strings.h>

#include "pf/foundation/Json.h"

namespace portal {

bool StatUpload::accepted() const {
    if (httpStatus != 200) return false;
    auto parsed = pf::Json::parse(reply);
    if (!parsed || !parsed->asDictionary()) return false;
    const pf::Value& code = (*parsed)["code"];
    // The code must be a JSON number equal to 200, so 200 and 200.0 pass, but the string "200"
    // does not. A reply that is not an object fails.
    return (code.type() == pf::Value::Type::Integer || code.type() == pf::Value::Type::Double) &&
           code.doubleValue() == 200;
}

std::string StatUpload::header(const std::string& name) const {
    // Linear scan with ASCII case folding. The first matching header wins, so "content-length"
    // finds "Content-Length".
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value.stringValue();
    return {};
}

pf::Value StatUpload::toValue() const {
    pf::Value v;
    v.set("id", id);
    v.set("kind", kind);
    v.set("method", method);
    v.set("target", target);
    v.set("headers", headers);
    v.set("bodyLength", bodyLength);
    pf::Array list;
    for (const auto& r : records) list.push_back(r);
    v.set("records", list);
    v.set("error", error);
    v.set("httpStatus", httpStatus);
    v.set("reply", reply);
    v.set("fault", fault);
    v.set("accepted", accepted());
    return v;
}

}  // namespace portal
