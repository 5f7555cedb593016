/*
 * Plays the client side of the portal's exchanges for the tests. send performs one synchronous
 * request through the platform's HTTP client and parses the body as JSON when it can. withJar
 * wraps send with a cookie map that it reads into a Cookie header and updates from each Set-Cookie
 * reply. api, postForm and getRaw go through withJar, while sendControl goes straight to send.
 * fetchDeviceKey must run before login, enciphered or authorization, because those encipher bodies
 * with the key and initId it stores.
 */
#include "PortalTestClient.h"

#include <openssl/evp.h>

#include "pf/foundation/Json.h"
#include "pf/net/HttpConnection.h"
#include "pf/net/HttpHeaders.h"

namespace pftest {

namespace {

// Writes two characters per byte, high nibble first. The caller's digit table picks the case:
// upper for cipher text and percent escapes, lower for MD5.
std::string hex(const unsigned char* bytes, size_t n, const char* digits) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

}  // namespace

PortalTestClient::PortalTestClient(portal::Portal& portal) : portal_(portal) {}

PortalReply PortalTestClient::send(const std::string& method, const std::string& url, const Headers& headers,
                                   const std::string& body, const std::string& contentType) {
    pf::HttpRequest request(url, 10.0);
    request.setMethod(method);
    request.setHandlesCookies(false);  // the tests keep their own jar
    // Skips every cache, so each call really reaches the portal.
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    for (const auto& [name, value] : headers) request.headers().add(name, value);
    if (!contentType.empty()) request.setHeader("Content-Type", contentType);
    if (!body.empty()) request.setBody(pf::Data::fromString(body));
    pf::HttpResult result = pf::HttpConnection::sendSynchronousRequest(request);

    PortalReply reply;
    // On a transport failure the reply keeps status 0, an empty body and isJson false.
    if (!result.succeeded()) {
        reply.transportError = true;
        return reply;
    }
    reply.status = result.statusCode();
    reply.body = result.body.toString();
    reply.headers = result.response.headers().fields();
    auto parsed = pf::Json::parse(reply.body);
    // When the body is not JSON, isJson is false and json stays an empty Value, so resCode() and
    // data() read from it.
    reply.isJson = parsed.has_value();
    if (parsed) reply.json = std::move(*parsed);
    return reply;
}

PortalReply PortalTestClient::withJar(const std::string& method, const std::string& url, Headers headers,
                                      const std::string& body, const std::string& contentType) {
    std::string cookieHeader;
    // The map iterates in name order, e.g. {a:1, b:2} gives "a=1; b=2".
    for (const auto& [name, value] : cookies) cookieHeader += (cookieHeader.empty() ? "" : "; ") + name + "=" + value;
    if (!cookieHeader.empty()) headers.emplace_back("Cookie", cookieHeader);
    auto csrf = cookies.find("X-AntiCsrf");
    // The anti-CSRF token is echoed from the cookie of the same name, only while sendAntiCsrf is
    // set.
    if (sendAntiCsrf && csrf != cookies.end()) headers.emplace_back("X-AntiCsrf", csrf->second);
    PortalReply reply = send(method, url, headers, body, contentType);
    for (const auto& [name, value] : reply.headers) {
        // Header names are compared without regard to case. Only the name=value before the first
        // ';' is kept: "sid=abc; Path=/" stores sid=abc, while "sid=; Max-Age=0" erases sid.
        if (!pf::HttpHeaders::sameName(name, "Set-Cookie")) continue;
        std::string pair = value.substr(0, value.find(';'));
        size_t eq = pair.find('=');
        std::string cookieName = pair.substr(0, eq), cookieValue = eq == std::string::npos ? "" : pair.substr(eq + 1);
        if (cookieValue.empty() || value.find("Max-Age=0") != std::string::npos) cookies.erase(cookieName);
        else cookies[cookieName] = cookieValue;
    }
    return reply;
}

std::string PortalTestClient::query(const Params& params) {
    std::string q;
    // Both names and values are percent-encoded, with "?" before the first pair and "&" before the
    // rest. Empty params give an empty string.
    for (const auto& [name, value] : params) q += (q.empty() ? "?" : "&") + urlEncode(name) + "=" + urlEncode(value);
    return q;
}

PortalReply PortalTestClient::api(const std::string& apiPath, const Params& params, const Headers& headers) {
    return withJar("GET", portal_.baseUrl() + apiPath + query(params), headers, "", "");
}

PortalReply PortalTestClient::postForm(const std::string& apiPath, const Params& fields) {
    // The form body is the query string without its leading "?".
    return withJar("POST", portal_.baseUrl() + apiPath, {}, query(fields).substr(1),
                   "application/x-www-form-urlencoded");
}

PortalReply PortalTestClient::getRaw(const std::string& path, const Headers& headers) {
    // Resolves against the origin rather than the API base URL, for static files and tool
    // packages.
    return withJar("GET", portal_.origin() + path, headers, "", "");
}

PortalReply PortalTestClient::sendControl(const std::string& method, const std::string& path,
                                          const std::string& jsonBody) {
    // Bypasses the jar. A JSON content type is sent only along with a body.
    return send(method, portal_.origin() + path, {}, jsonBody, jsonBody.empty() ? "" : "application/json");
}

bool PortalTestClient::fetchDeviceKey(const std::string& deviceId) {
    auto reply = api("/login/id_key_get.json", {{"product", "jova_client"},
                                                {"pdtVersion", "1.0"},
                                                {"deviceId", deviceId},
                                                {"deviceType", "iPhone"},
                                                {"systemName", "iPhone OS"},
                                                {"systemVersion", "7.1"},
                                                {"appChannel", "cc_appstore"},
                                                {"resolution", "640*1136"}});
    initId = reply.data()["initId"].stringValue();
    keyHex = reply.data()["encryptedKey"].stringValue();
    // Success needs resCode 0, an initId, and 32 hex characters (a 16-byte key).
    return reply.resCode() == 0 && !initId.empty() && keyHex.size() == 32;
}

std::string PortalTestClient::encrypt(const std::string& body) const {
    unsigned char key[16] = {};
    // Each hex pair fills one key byte, e.g. "0A" gives 0x0A, for at most 16 bytes. A shorter
    // keyHex leaves the remaining bytes zero.
    for (size_t i = 0; i + 1 < keyHex.size() && i / 2 < 16; i += 2)
        key[i / 2] = static_cast<unsigned char>(std::stoi(keyHex.substr(i, 2), nullptr, 16));
    // Padding adds at most one 16-byte block.
    std::vector<unsigned char> out(body.size() + 16);
    int n = 0, tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr);
    EVP_EncryptUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(body.data()), int(body.size()));
    EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    // A 20-byte body pads to 32 bytes and so becomes 64 upper-case hex characters.
    return hex(out.data(), size_t(n + tail), "0123456789ABCDEF");
}

PortalReply PortalTestClient::enciphered(const std::string& apiPath, const std::string& body) {
    // Sent as a GET with the cipher text and initId as query parameters; urlEncode leaves the hex
    // unchanged.
    return api(apiPath, {{"encrypt", encrypt(body)}, {"initId", initId}});
}

PortalReply PortalTestClient::login(const std::string& body) { return enciphered("/login/login.json", body); }

std::string PortalTestClient::authorization(const std::string& body) const {
    // Neither part is URL-encoded here.
    return "initId=" + initId + "&encrypt=" + encrypt(body);
}

std::string PortalTestClient::md5(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
    // 16 digest bytes give 32 lower-case hex characters.
    return hex(digest, n, "0123456789abcdef");
}

std::string PortalTestClient::urlEncode(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Letters, digits and "-_.~" pass through unchanged; every other byte, including each
        // UTF-8 byte and the space, becomes %XX in upper case, e.g. "a b" gives "a%20b".
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(char(c));
        } else {
            out.push_back('%');
            out += hex(&c, 1, "0123456789ABCDEF");
        }
    }
    return out;
}

}  // namespace pftest
