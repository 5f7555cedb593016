// The portal's HTTPS server: the HTTP library's TLS server, whose connections are run here so
// that they follow RFC 9112 where the library does not. Each connection is read through a
// buffer of its own, so requests sent one after another without waiting (pipelined) are all
// answered, in order; each request's head is read and checked first (RequestFraming: the request
// line, the field lines, the Host field, the body's framing), then its body is read whole (a
// chunked one with a trailer section handed on with its length), and a refused request is
// answered here and its connection closed. The routes, parsing and replies stay the library's.
//
// Connections share a pool of workers that grows to a ceiling (WorkerPool). A connection that
// waits for a request holds one: before or during its TLS handshake, kept alive between requests,
// or while its request comes. The handshake and each request, head and body, have a deadline
// from their first byte, so a client that sends a byte now and then gives its worker back all the
// same; and when a new client finds every worker taken, the connection that has waited longest is
// closed, so neither idle nor slow connections keep a new client waiting (IdleConnections).
//
//   PortalServer server(cert, key, 256);
//   server.setRefusalBody([](const std::string& target, int status, std::string& type) { ... });
//   server.Get("/ping", handler);   // the library's routes and settings as usual
//   server.stopServing();           // closes waiting connections, then stops listening
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include <httplib.h>

#include "portal/IdleConnections.h"
#include "portal/RequestFraming.h"

namespace portal {

class ElasticQueue;
class TlsStream;

class PortalServer : public httplib::SSLServer {
public:
    // The body of a reply the server makes itself (400 for a bad head, 413, 431) for a request
    // target; `contentType` is set with it.
    using RefusalBody = std::function<std::string(const std::string& target, int status, std::string& contentType)>;

    PortalServer(const std::string& certificate, const std::string& key, size_t maxWorkers);

    void setRefusalBody(RefusalBody body) { refusalBody_ = std::move(body); }
    // One line per refused request.
    void setConsole(std::function<void(const std::string&)> console) { console_ = std::move(console); }
    // How long the TLS handshake and each request, head and body, may take from their first byte
    // (408 for a request, closed in the handshake).
    void setRequestTimeout(std::chrono::milliseconds timeout) { requestTimeout_ = timeout; }
    void stopServing();

    // Connections waiting for a request now (tests).
    size_t idleConnections() const { return idle_.count(); }

private:
    enum class Read { Whole, TooLarge, Malformed, TooSlow, Gone };

    bool process_and_close_socket(socket_t sock) override;
    // Waits for the next request's head and reads it into the stream's buffer (its length in
    // `headEnd`); the request's deadline runs from its first byte.
    Read readHead(TlsStream& stream, IdleConnections::Wait& wait, size_t& headEnd,
                  IdleConnections::Clock::time_point& deadline);
    // Reads the body of the request whose head starts the buffer, whole, and puts the request
    // back in front of what follows with the body's length as its only framing.
    Read readBody(TlsStream& stream, IdleConnections::Wait& wait, IdleConnections::Clock::time_point deadline,
                  const RequestFraming::Head& head, size_t headEnd);
    void serve(TlsStream& stream, SSL* ssl);
    void refuse(TlsStream& stream, int status, const std::string& method, const std::string& target,
                const std::string& why);

    IdleConnections idle_;
    std::atomic<const ElasticQueue*> queue_{nullptr};
    RefusalBody refusalBody_;
    std::function<void(const std::string&)> console_;
    std::chrono::milliseconds requestTimeout_{10000};
    std::atomic<bool> stopping_{false};
};

}  // namespace portal
