// An HTTPS (or plain HTTP) server inside the test process, on 127.0.0.1 and a free port, that
// answers each path as the test scripted it and records every request for assertions.
//
//   pftest::TestHttpServer server;                       // HTTPS with the run's test CA
//   const pftest::TrustedCa trusted(server.caFile());    // "support/net/TrustedCa.h"
//   server.respond("/hello", {.status = 200, .body = "hi"});
//   ... client requests server.url("/hello?a=1") ...
//   EXPECT_EQ(server.requests()[0].param("a"), "1");
//
// Delays are real time on the server's side; a stopping server cuts them short.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/net/TestCertificates.h"

namespace pftest {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;  // the raw query string after '?', as sent
    HeaderList params;  // decoded query and url-encoded form parameters
    HeaderList headers = {};
    std::string body;  // empty for multipart bodies, whose content is in parts
    std::vector<RecordedPart> parts;
    int clientPort = 0;       // tells the client's connections apart (reuse shows as the same port)
    bool resumedTls = false;  // its connection's TLS handshake resumed an earlier session

    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
    bool hasHeader(const std::string& name) const;
    std::string param(const std::string& name) const;  // "" when absent
    const RecordedPart* part(const std::string& name) const;
};

struct ScriptedResponse {
    int status = 200;
    HeaderList headers = {};
    std::string body = {};
    std::string contentType = "text/plain";
    bool chunked = false;        // Transfer-Encoding: chunked instead of Content-Length
    int64_t contentLength = -1;  // announce this length instead of the body's (a lie)
    int64_t cutAfter = -1;       // close the connection after this many body bytes
    double delay = 0;            // seconds (real time) before the answer starts
    int64_t stallAfter = -1;     // after this many body bytes, pause for stallSeconds
    double stallSeconds = 0;
    bool honourRange = true;  // a single "Range: bytes=" gets 206; otherwise 200 and all
    bool endless = false;     // after the body, zero bytes without end (chunked): only the
                              // client closing the connection (or the server stopping) ends it
};

class TestHttpServer {
public:
    enum class Mode { Https, Http };
    using Handler = std::function<ScriptedResponse(const RecordedRequest&)>;

    explicit TestHttpServer(Mode mode = Mode::Https,
                            std::shared_ptr<TestCertificates> certificates = TestCertificates::shared());
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const;
    std::string baseUrl() const;  // "https://127.0.0.1:<port>"
    std::string url(const std::string& pathAndQuery) const;
    std::string caFile() const;  // the CA to trust; "" in plain mode

    // Scripts a path (without query). Unknown paths answer 404.
    void respond(const std::string& path, ScriptedResponse response);
    void respond(const std::string& path, Handler handler);
    void redirect(const std::string& path, const std::string& location, int status = 302);

    // Endless bodies that the client ended by closing the connection, and the bytes they sent
    // (the body and the zeros, as far as the socket took them). A client that stops reading at
    // its limit has let the server send at most kBytesInFlight more: what the two sockets and the
    // client's transfer buffer hold (a few MiB on loopback).
    static constexpr int64_t kBytesInFlight = int64_t(16) << 20;
    size_t endlessBodiesCut() const;
    int64_t endlessBytesSent() const;
    // Waits (real time, times RunLoop::timeoutFactor()) until `count` endless bodies were cut.
    bool waitForEndlessBodiesCut(size_t count, double timeoutSeconds = 10) const;

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(const std::string& path) const;
    size_t requestCount() const;
    // Waits (real time, times RunLoop::timeoutFactor()) until at least `count` requests have
    // arrived; false on time-out.
    bool waitForRequests(size_t count, double timeoutSeconds = 10) const;
    void clearRequests();
    // Recording is on by default; a benchmark turns it off.
    void setRecording(bool on);
    // How long (whole seconds, real time) an idle kept-alive connection stays open; 5 by default
    // (0: the server closes each connection as soon as it sits idle, without saying so).
    void setKeepAliveTimeout(int seconds);
    // Waits (real time, times RunLoop::timeoutFactor()) until the server has closed at least
    // `count` client connections; false on time-out.
    bool waitForClosedConnections(size_t count, double timeoutSeconds = 10) const;

    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pftest
