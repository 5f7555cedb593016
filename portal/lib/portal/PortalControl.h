// The portal's control routes ("/control/..."), by which tests and scripts steer a running portal
// (faults, verification codes, the request log, sessions, unread counts, points, settings): each
// answers loopback peers only, and takes a JSON body checked against the keys it knows, so that a
// misspelt instruction fails instead of being half understood.
//
//   PortalControl::add(server, "POST", "/control/points", [this](const pf::Value& body) {...},
//                      {{"userId", PortalControl::Kind::String}, {"points", PortalControl::Kind::Integer}});
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pf/foundation/Value.h"

namespace httplib {
class Server;
}

namespace portal::PortalControl {

enum class Kind { String, Integer, Bool, Object, Any, IntegerOrNull };
using Schema = std::vector<std::pair<const char*, Kind>>;
// What the action answers; Null answers {"ok": true}.
using Action = std::function<pf::Value(const pf::Value& body)>;

// A fault's keys; a body may also be an array of faults.
const Schema& faultSchema();

// "" when the body (an object, or nothing for a schema without keys) follows the schema.
std::string check(const pf::Value& body, const Schema& schema);

// Adds the route for the method ("GET", "POST" or "DELETE").
void add(httplib::Server& server, const std::string& method, const std::string& path, Action action,
         const Schema& schema = {});

}  // namespace portal::PortalControl
