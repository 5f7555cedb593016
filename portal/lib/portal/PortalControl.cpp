/*
 * Routes of the control endpoint. add wraps an action and a schema in an httplib handler. The
 * handler refuses non-loopback peers with 403, parses the body as JSON, checks it with check and
 * only then runs the action. A refused body gets 400 with "ok" false and the reason under "error".
 * faultSchema's schema is recognised by its address, which lets a fault route take one fault or an
 * array of them.
 */
#include "portal/PortalControl.h"

#include <algorithm>
#include <optional>

#include <httplib.h>

#include "pf/foundation/Json.h"
#include "portal/PortalRequest.h"

namespace portal::PortalControl {

namespace {

// Whether a value has the kind its schema key asks for; IntegerOrNull lets a fault's resCode be
// null.
bool fits(const pf::Value& v, Kind kind) {
    switch (kind) {
        case Kind::String: return v.isString();
        case Kind::Integer: return v.isInteger();
        case Kind::Bool: return v.isBool();
        case Kind::Object: return v.isDictionary();
        case Kind::Any: return true;
        case Kind::IntegerOrNull: return v.isInteger() || v.isNull();
    }
    return false;
}

void answer(const httplib::Request& req, httplib::Response& res, const Action& action, const Schema& schema,
            bool listOfFaults) {
    if (!isLoopback(req.remote_addr)) {
        res.status = 403;
        return;
    }
    // An empty body stands for Null, which check passes for any schema; a non-empty body that does
    // not parse leaves parsed empty.
    auto parsed = req.body.empty() ? std::optional<pf::Value>(pf::Value()) : pf::Json::parse(req.body);
    std::string refused = !parsed ? "body is not JSON" : "";
    // Only a fault route takes an array. Each element must be an object following the schema, and
    // the first refusal is the one kept.
    if (parsed && parsed->isArray() && listOfFaults) {
        for (const auto& item : *parsed->asArray())
            if (refused.empty()) refused = item.isDictionary() ? check(item, schema) : "a fault is not an object";
    } else if (parsed) {
        // Any other body goes to check, which refuses what is not an object, arrays on other
        // routes included.
        refused = check(*parsed, schema);
    }
    if (!refused.empty()) {
        res.status = 400;
        pf::Value reply;
        reply.set("ok", false);
        reply.set("error", refused);
        res.set_content(pf::Json::write(reply), "application/json");
        return;
    }
    // parsed holds a value here: a failed parse set refused, and that returned above.
    pf::Value reply = action(*parsed);
    if (reply.isNull()) reply.set("ok", true);
    res.set_content(pf::Json::write(reply), "application/json; charset=utf-8");
}

}  // namespace

const Schema& faultSchema() {
    // A function-local static, so there is one Schema object for the process, and its address
    // marks fault routes in add.
    static const Schema schema = {
        {"path", Kind::String},      {"count", Kind::Integer},  {"resCode", Kind::IntegerOrNull},
        {"resReason", Kind::String}, {"data", Kind::Any},       {"httpStatus", Kind::Integer},
        {"delayMs", Kind::Integer},  {"malformed", Kind::Bool}, {"cut", Kind::Bool}};
    return schema;
}

std::string check(const pf::Value& body, const Schema& schema) {
    // Null passes any schema, so a route that needs no body takes none.
    if (body.isNull()) return {};
    const pf::Dictionary* fields = body.asDictionary();
    if (!fields) return "the body is not an object";
    for (const auto& entry : *fields) {
        const std::string& key = entry.first;
        // Every key of the body must be known. Keys of the schema that the body leaves out are not
        // required.
        auto it = std::find_if(schema.begin(), schema.end(), [&](const auto& f) { return key == f.first; });
        if (it == schema.end()) return "unknown key \"" + key + "\"";
        if (!fits(entry.second, it->second)) return "\"" + key + "\" has the wrong type";
    }
    return {};
}

void add(httplib::Server& server, const std::string& method, const std::string& path, Action action,
         const Schema& schema) {
    // faults compares addresses, so only the very schema faultSchema returns enables arrays, not
    // an equal copy. The schema itself is copied into the handler.
    auto handler = [action = std::move(action), schema, faults = &schema == &faultSchema()](const httplib::Request& req,
                                                                                            httplib::Response& res) {
        answer(req, res, action, schema, faults);
    };
    // Any method other than GET or DELETE is registered as POST.
    if (method == "GET") server.Get(path, handler);
    else if (method == "DELETE") server.Delete(path, handler);
    else server.Post(path, handler);
}

}  // namespace portal::PortalControl
