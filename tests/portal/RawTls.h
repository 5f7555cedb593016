// Raw connections to the local portal for the tests of its HTTP: a loopback TCP connection that
// sends nothing (or what a test writes), and a TLS connection verified against the portal's CA
// and its loopback address that sends bytes exactly as given and reads the replies one by one
// (Content-Length framing, interim 1xx replies skipped), or a few bytes at a time as a slow
// reader takes them.
//
//   RawTls tls(portal->port(), portal->caPath());
//   tls.send("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
//   auto reply = tls.next();          // none when the connection ends first
//   while (!tls.answerWithin(100)) tls.send(nextByte);   // a client that sends a byte at a time
//   RawTls reader(port, caPath, 4096);  // a small receive window: the server's writes soon wait
//   reader.receive(1024);               // a slow reader's share
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace pftest {

// A connection to 127.0.0.1:port; -1 when refused. A read waits at most `receiveTimeoutSeconds`
// (0: for ever); a receive buffer of `receiveBufferBytes` (0: the system's) keeps the window the
// server may fill small.
int loopbackConnection(int port, int receiveTimeoutSeconds = 0, int receiveBufferBytes = 0);

struct RawReply {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string& name) const;  // case-insensitive; "" when absent
};

class RawTls {
public:
    // Reads wait at most ten seconds, so a reply that never comes fails a test instead of hanging it.
    RawTls(int port, const std::string& caPath, int receiveBufferBytes = 0);
    ~RawTls();
    RawTls(const RawTls&) = delete;
    RawTls& operator=(const RawTls&) = delete;

    bool connected() const { return connected_; }
    bool send(const std::string& bytes);
    std::optional<RawReply> next();
    // The server ended the connection (its TLS goodbye or the end of the stream) with nothing more.
    bool ended();
    // Waits at most `ms` for the server to send something or end the connection; false when it
    // did neither (a slow client's pace between its bytes).
    bool answerWithin(int ms);
    // At most `max` bytes of what the server sent, as they come; "" at the end of the stream.
    std::string receive(size_t max);
    // The server closed the connection (its end of the stream or a reset) within `ms`, whatever
    // it sent before still unread.
    bool serverClosedWithin(int ms);

private:
    bool fill();

    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    int fd_ = -1;
    bool connected_ = false;
    std::string in_;
};

}  // namespace pftest
