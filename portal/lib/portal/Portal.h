// The local portal: an HTTPS server standing in for the game portal the application talks to,
// speaking HTTP/1.1 as RFC 9112 gives it (PortalServer).
// It answers the JSON API below a base path ("/api", or the origin root) with the reply envelope, signs devices and
// users in from its SQLite store, serves its own images under "/static/", takes statistics uploads
// on "/receiver", and, when enabled, takes test instructions on "/control/" from loopback peers
// (faults, session expiry, request log).
//
//     portal::Portal server({.dataFolder = dir.path()});
//     server.start();                  // a free port on 127.0.0.1, served by a background thread
//     pf::HttpConfiguration::setExtraCaFile(server.caPath());   // verified against the portal's CA
//     get(server.baseUrl() + "/login/id_key_get.json");
//     server.stop();
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "portal/FaultPlan.h"
#include "portal/RequestLog.h"
#include "portal/SnsPeers.h"
#include "portal/StatUpload.h"

namespace portal {

struct Options {
    std::string host = "127.0.0.1";
    int port = 0;                   // 0 picks a free port
    std::string dataFolder;         // certificates and database; made when missing
    std::string seedFolder;         // "" = the seed folder of the source tree
    std::string basePath = "/api";  // "" or "/" serves the API at the origin root
    // Limits, so that one client cannot take the portal's memory or its threads: request bodies
    // (413 past it, with the envelope on API paths), connections that send nothing (TLS
    // handshake included) or stay idle, and the longest wait for one read or one write of a
    // connection (the idle time), the time the TLS handshake and each request's head may take
    // from their first byte (408 for a request; however slowly its bytes come), one second more
    // for every minimumBytesPerSecond of a request's body that came, a reply's grace from its
    // first byte after which it must have gone at minimumBytesPerSecond, the time what a client
    // still sends after a refusal or its last reply is read and dropped so that the answer
    // reaches it, and the request log (oldest records dropped).
    size_t maxBodyBytes = size_t(8) << 20;
    int idleTimeoutSeconds = 5;
    int requestTimeoutSeconds = 10;
    double minimumBytesPerSecond = 1024;
    double replyGraceSeconds = 10;
    double lingerSeconds = 5;
    // Connections served at once; a new client that finds them all taken gets the place of the
    // connection that has gone longest without a byte coming or going, idle, sending its
    // handshake or request, or stalled in its reply (closed for it).
    size_t maxConnections = 256;
    size_t requestLogLimit = 2000;
    bool enableControl = false;  // the "/control/" endpoint, loopback peers only
    bool checkAntiCsrf = true;   // a session cookie counts only with its "X-AntiCsrf" header
    double sessionLifetime = 7 * 24 * 3600.0;
    // Off: one request per connection ("Connection: close"; requests pipelined behind the first
    // are not read). On: kept-alive connections, pipelined requests answered in order. Either
    // way stop() closes the connections that wait for a request.
    bool keepAlive = false;
    std::string minimumClientVersion;                 // "" = every version; older clients get code 15
    std::string updateUrl;                            // sent with code 15; "" = the portal's own "/static/update.html"
    std::function<void(const std::string&)> console;  // one line per request (no parameters or headers)
    // The stand-in for the text messages the portal sends (verification codes): one line per
    // message, naming the number. Unset: the console. The code is never in a reply.
    std::function<void(const std::string&)> textMessages;
    // The statistics receiver ("/receiver" at the origin, beside the API): the one app it takes
    // uploads for, and the upload and activation keys. The defaults are the client's defaults.
    std::string statAppKey = "QF-4B35-0D1E9A7C2F60";
    std::string statUploadKey = "K5qf!Upl0ad#2014";
    std::string statActivationKey = "K5qf!Act1vate#14";
};

class Portal {
public:
    explicit Portal(Options options);
    ~Portal();
    Portal(const Portal&) = delete;
    Portal& operator=(const Portal&) = delete;

    // Makes certificates and database when needed, binds, and serves on a background thread.
    // Returns once connections are accepted; false with a reason when something fails.
    bool start(std::string* error = nullptr);
    void stop();
    // Blocks until stop() (from another thread or a signal handler's helper) ends serving.
    void wait();

    int port() const;
    std::string origin() const;   // "https://127.0.0.1:PORT" (the listen host; loopback for a wildcard)
    std::string baseUrl() const;  // origin followed by the base path
    std::string caPath() const;
    std::string receiverUrl() const;  // origin followed by "/receiver"

    // Test hooks, the same as the control endpoint offers over HTTPS.
    std::vector<RequestRecord> requestLog() const;
    // What the SNS stand-ins under "/sns/" were sent (posts and uploads), oldest first.
    std::vector<SnsPost> snsPosts() const;
    // The picture requests served ("/static/..." and "/i/..."), as "path?query", in order.
    std::vector<std::string> imageRequests() const;
    void clearRequestLog();
    void addFault(Fault fault);
    void clearFaults();
    size_t pendingFaultCount() const;  // replies still to be faulted, summed over all faults
    void expireSessions(const std::string& userId = "");
    // The last verification code texted to a number ("" when none), as a phone would show it.
    // (Only tests and the text-message line see it; no reply of the portal carries it.)
    std::string lastVerifyCode(const std::string& phoneNumber);
    void forgetDeviceKeys();
    void setMinimumClientVersion(const std::string& version);
    // Replaces the named unread counts of a user ("count" is the unread-info count; the others are
    // the keys of the unread-message counts).
    void setUnreadCounts(const std::string& userId, const pf::Dictionary& counts);
    void setPoints(const std::string& userId, int64_t points);

    // What the statistics receiver got: every request, refused ones included, in order; and the
    // records of the uploads it confirmed. Its faults are added with path "/receiver".
    std::vector<StatUpload> statUploads() const;
    std::vector<pf::Value> statRecords() const;
    void clearStatUploads();

    // Reads the portal's store (tests): rows of a SELECT with its bound parameters.
    std::vector<pf::Dictionary> query(const std::string& sql, const std::vector<pf::Value>& params = {}) const;
    void setStatAppKey(const std::string& appKey);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace portal
