// What the portal reads from a request beyond its parameters: one API exchange on its way
// through the portal (and its answer in the envelope), its cookies, the client's version, a query value exactly as
// sent, which headers carry credentials or are the server's own, and whether the peer is this machine.
#pragma once

#include <optional>
#include <string>

#include <httplib.h>

#include "pf/foundation/Value.h"

#include "portal/PortalStore.h"

namespace portal {

// One API exchange on its way through the portal.
struct Exchange {
    const httplib::Request& req;
    httplib::Response& res;
    std::string apiPath;
    int resCode = -1;
    std::optional<PortalStore::Session> session;

    // Query and form parameters, then the fields of a multipart body (an upload's "data" is its bytes).
    std::string param(const char* name) const {
        if (req.has_param(name) || !req.has_file(name)) return req.get_param_value(name);
        return req.get_file_value(name).content;
    }
    // Answers in the envelope {"resCode", "resReason", "data"}.
    void reply(int code, pf::Value data = {});
};

// A query parameter percent-decoded from the target as sent. The server's own parameter parsing
// splits at every "=", which cuts the Base64 padding of the activation data.
std::string rawQueryValue(const std::string& target, const std::string& name);

// Headers that carry credentials are logged as present, never with their value (kWithheld).
inline constexpr const char* kWithheld = "(withheld)";
bool isCredentialHeader(const std::string& name);
// Parameters that carry a secret the request log must not hand on: a verification code.
bool isSecretParam(const std::string& name);
// The server's own notes on the connection, which the client never sent.
bool isServerHeader(const std::string& name);

std::string cookieValue(const httplib::Request& req, const std::string& name);

// Dotted numeric versions, compared field by field ("2.10" is after "2.9").
int compareVersions(const std::string& a, const std::string& b);
// The bundle version out of "Jova/%@ (...) %@"; "" when the header has another form.
std::string clientVersion(const std::string& userAgent);

// Today in UTC, "YYYY-MM-DD".
std::string today();
bool isLoopback(const std::string& address);

}  // namespace portal
