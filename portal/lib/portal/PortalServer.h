// The portal's HTTPS server: the HTTP library's TLS server, whose connections are run here so
// that they follow RFC 9112 where the library does not. Each connection is read through a
// buffer of its own, so requests sent one after another without waiting (pipelined) are all
// answered, in order; each request's head is read and checked first (RequestFraming: the request
// line, the field lines, the Host field, the body's framing), then its body is read whole (a
// chunked one with its trailer section), and the request is handed on as it was read: its head
// written again with CRLF line ends and the body's length. A refused request is answered here
// and its connection closed. The routes, parsing and replies stay the library's.
//
// Connections share a pool of workers that grows to a ceiling (WorkerPool). A connection holds
// one while it waits for a request (before or during its TLS handshake, kept alive between
// requests, or while its request comes) and while its reply goes. The handshake and each
// request have a deadline from their first byte, which a body moves on as long as it keeps a
// minimum rate, so a client that sends a byte now and then gives its worker back all the same;
// a reply must keep a minimum rate after a grace period, and each of its writes may wait only
// the send time-out. When a new client finds every worker taken, the connection that has gone
// longest without a byte coming or going is closed for it, waiting or stalled in its reply,
// so neither idle nor slow connections keep a new client waiting (IdleConnections). Bytes that
// cannot begin a request are refused at their first bad byte, and after a refusal (or a last
// reply) what the client still sends is read and dropped for a while, so that the answer reaches
// it instead of a reset.
//
//   PortalServer server(cert, key, 256);
//   server.setRefusalBody([](const std::string& target, int status, std::string& type) { ... });
//   server.setLimits({.request = 10, .replyGrace = 10, .minimumRate = 1024, .linger = 5});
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
#include "portal/TlsStream.h"

namespace portal {

class ElasticQueue;

class PortalServer : public httplib::SSLServer {
public:
    // The body of a reply the server makes itself (400 for a bad head, 408, 413, 414, 431) for a
    // request target; `contentType` is set with it.
    using RefusalBody = std::function<std::string(const std::string& target, int status, std::string& contentType)>;

    // How long a client may take, so that none holds a worker for long. The library's read and
    // write time-outs stay the longest wait for one read of a body or one write of a reply.
    struct Limits {
        // The TLS handshake and each request's head, in seconds from their first byte (closed in
        // the handshake, 408 for a request); a body has as long, and a second more for every
        // `minimumRate` bytes of it that came.
        double request = 10;
        // A reply, in seconds from its first byte; then it must have gone at `minimumRate` on average.
        double replyGrace = 10;
        double minimumRate = 1024;  // bytes a second; 0 for none
        // After a refusal or a connection's last reply, what the client still sends is read and
        // dropped until it ends, a second passes without a byte, or this many seconds have passed.
        double linger = 5;
    };

    PortalServer(const std::string& certificate, const std::string& key, size_t maxWorkers);

    void setRefusalBody(RefusalBody body) { refusalBody_ = std::move(body); }
    // One line per refused request.
    void setConsole(std::function<void(const std::string&)> console) { console_ = std::move(console); }
    void setLimits(const Limits& limits) { limits_ = limits; }
    void stopServing();

    // Connections that hold a worker and may be closed to make room, now (tests).
    size_t idleConnections() const { return idle_.count(); }

private:
    enum class Read { Whole, TooLarge, Malformed, TooSlow, Gone };
    // A request read for the library: handed on whole, gone, or to be refused with `status`.
    struct Incoming {
        enum Outcome { Whole, Gone, Refused } outcome = Gone;
        int status = 0;
        std::string method, target, why;
    };

    bool process_and_close_socket(socket_t sock) override;
    // Waits for the next request, reads it whole and puts it back in the stream's buffer as the
    // library is to read it.
    Incoming readRequest(TlsStream& stream, IdleConnections::Wait& wait);
    // Waits for the next request's head and looks at it as it comes, until it is whole (its
    // length in the scanner) or refused; the request's deadline runs from its first byte.
    Read readHead(TlsStream& stream, IdleConnections::Wait& wait, RequestFraming::HeadScanner& scanner,
                  IdleConnections::Clock::time_point& deadline);
    // Reads the body of the request whose head starts the buffer, whole, and puts the request
    // back in front of what follows with the body's length as its only framing.
    Read readBody(TlsStream& stream, IdleConnections::Wait& wait, IdleConnections::Clock::time_point deadline,
                  const RequestFraming::Head& head, size_t headEnd);
    // The requests of one connection; true when the client may still be sending as it ends.
    bool serve(TlsStream& stream, SSL* ssl);
    void refuse(TlsStream& stream, const Incoming& request);
    // Reads and drops what the client still sends, within the linger time, before the close.
    void linger(int fd);

    IdleConnections idle_;
    std::atomic<const ElasticQueue*> queue_{nullptr};
    RefusalBody refusalBody_;
    std::function<void(const std::string&)> console_;
    Limits limits_;
    std::atomic<bool> stopping_{false};
};

}  // namespace portal
