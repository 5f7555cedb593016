// The client half of the portal's exchanges, written for the tests apart from both the portal and
// the application: the platform's HTTP client (TLS verified against the portal's CA, its own
// cookie handling off) with a cookie jar of the test's own, the device key, and the AES-128-ECB /
// MD5 login bodies on OpenSSL.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"
#include "portal/Portal.h"

namespace pftest {

struct PortalReply {
    bool transportError = false;
    int status = 0;
    std::string body;
    bool isJson = false;
    pf::Value json;
    std::vector<std::pair<std::string, std::string>> headers;

    int resCode() const { return json["resCode"].intValue(); }
    const pf::Value& data() const { return json["data"]; }
};

class PortalTestClient {
public:
    explicit PortalTestClient(portal::Portal& portal);

    using Params = std::vector<std::pair<std::string, std::string>>;
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // GET of an API path below the base path, with the jar's cookies and, when the jar holds one,
    // the "X-AntiCsrf" header as the application sends it.
    PortalReply api(const std::string& apiPath, const Params& params = {}, const Headers& headers = {});
    // POST of a form "application/x-www-form-urlencoded" to an API path, with the jar's cookies.
    PortalReply postForm(const std::string& apiPath, const Params& fields);
    PortalReply getRaw(const std::string& path, const Headers& headers = {});
    PortalReply sendControl(const std::string& method, const std::string& path, const std::string& jsonBody = "");
    // Any request to a full URL, without the jar.
    static PortalReply send(const std::string& method, const std::string& url, const Headers& headers = {},
                            const std::string& body = "", const std::string& contentType = "");

    bool fetchDeviceKey(const std::string& deviceId = "test-device-1");
    std::string encrypt(const std::string& body) const;  // upper-case hex of AES-128-ECB
    PortalReply login(const std::string& body);          // "/login/login.json"
    PortalReply enciphered(const std::string& apiPath, const std::string& body);
    // The value of "K5-Authorization" for a body, as the silent re-login sends it.
    std::string authorization(const std::string& body) const;

    std::string initId;
    std::string keyHex;
    std::map<std::string, std::string> cookies;
    bool sendAntiCsrf = true;

    static std::string md5(const std::string& text);  // lower-case hex
    static std::string urlEncode(const std::string& text);

private:
    PortalReply withJar(const std::string& method, const std::string& url, Headers headers, const std::string& body,
                        const std::string& contentType);
    static std::string query(const Params& params);
    portal::Portal& portal_;
};

}  // namespace pftest
