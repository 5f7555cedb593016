/*
 * Client side of raw test connections to the portal on the loopback address: a helper for a plain
 * TCP socket, and a TLS wrapper that checks the server against a given CA file and the IP
 * 127.0.0.1. Every byte read from the TLS stream goes into the buffer in_. next() parses that
 * buffer into replies framed by Content-Length, and receive() and answerWithin() take bytes from
 * the same buffer, so bytes read by one call are still there for the next. Without a completed
 * handshake, send, next and receive do nothing.
 */
#include "RawTls.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>

namespace pftest {

int loopbackConnection(int port, int receiveTimeoutSeconds, int receiveBufferBytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Before connecting, so that the window offered from the start is this small.
    if (receiveBufferBytes > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On failure the socket is closed here, so the caller gets only -1 and owns nothing.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    if (receiveTimeoutSeconds > 0) {
        // The value is whole seconds, and the check above skips 0, which leaves reads with no
        // timeout.
        timeval timeout{receiveTimeoutSeconds, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    return fd;
}

// Scans the headers in the order they arrived and ignores case. The first match wins, so for a
// repeated header this returns its first value.
std::string RawReply::header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return "";
}

// The peer must present a certificate chaining to the CA in caPath and carrying the IP 127.0.0.1.
// Any failure only leaves connected_ false, and reads get the ten-second timeout passed to
// loopbackConnection.
RawTls::RawTls(int port, const std::string& caPath, int receiveBufferBytes) {
    ctx_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx_, caPath.c_str(), nullptr);
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    fd_ = loopbackConnection(port, 10, receiveBufferBytes);
    // When the connection is refused, ssl_ stays null and connected_ false, but ctx_ exists and
    // the destructor still frees it.
    if (fd_ < 0) return;
    ssl_ = SSL_new(ctx_);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1");
    SSL_set_fd(ssl_, fd_);
    connected_ = SSL_connect(ssl_) == 1;
}

// Frees in reverse order of creation: the SSL object, then the socket, then the context.
RawTls::~RawTls() {
    if (ssl_) SSL_free(ssl_);
    if (fd_ >= 0) ::close(fd_);
    SSL_CTX_free(ctx_);
}

bool RawTls::send(const std::string& bytes) {
    // True only when the whole string goes out in one SSL_write. A short or failed write, or an
    // unconnected object, gives false.
    return connected_ && SSL_write(ssl_, bytes.data(), int(bytes.size())) == int(bytes.size());
}

// The loop parses and drops interim 1xx replies, then returns the first final one. A head ends at
// the first blank line.
std::optional<RawReply> RawTls::next() {
    for (;;) {
        size_t end;
        while ((end = in_.find("\r\n\r\n")) == std::string::npos)
            if (!fill()) return std::nullopt;
        RawReply reply;
        const std::string head = in_.substr(0, end);
        in_.erase(0, end + 4);
        // The status is the three characters after "HTTP/1.1 ", at offsets 9 to 11: "HTTP/1.1 204
        // No Content" gives 204.
        reply.status = std::atoi(head.substr(9, 3).c_str());
        // Starts after the status line. Each pass takes the text up to the next CRLF, or to the
        // end of the head for the last header.
        for (size_t lineEnd = head.find("\r\n"); lineEnd != std::string::npos;) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line =
                head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            // Only leading spaces are trimmed; tabs and trailing spaces stay in the value.
            const size_t value = line.find_first_not_of(' ', colon + 1);
            reply.headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
        }
        // A 1xx reply has no body, so only its head is consumed before the next reply is sought.
        if (reply.status / 100 == 1) continue;
        // A missing Content-Length reads as "", which strtoul turns into 0, giving an empty body.
        const size_t length = std::strtoul(reply.header("Content-Length").c_str(), nullptr, 10);
        // Any bytes beyond the body, such as a pipelined second reply, stay in in_ for the next
        // call.
        while (in_.size() < length)
            if (!fill()) return std::nullopt;
        reply.body = in_.substr(0, length);
        in_.erase(0, length);
        return reply;
    }
}

// If the read does return bytes they are kept in in_, so a later next() still sees them.
bool RawTls::ended() { return in_.empty() && !fill(); }

// Buffered bytes, or a connection that never came up, count as an answer at once. Otherwise the
// timeout is shortened for a single read, then restored to the constructor's ten seconds.
bool RawTls::answerWithin(int ms) {
    if (!in_.empty() || !connected_) return true;
    auto receiveTimeout = [this](int timeoutMs) {
        timeval timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    };
    receiveTimeout(ms);
    char buffer[16384];
    const int n = SSL_read(ssl_, buffer, sizeof buffer);
    receiveTimeout(10000);
    if (n > 0) in_.append(buffer, size_t(n));
    // A read that timed out is retried later, as the TLS layer allows.
    return n > 0 || SSL_get_error(ssl_, n) != SSL_ERROR_WANT_READ;
}

// Serves from the buffer first, so bytes already read by fill or answerWithin are not lost. Only
// an empty buffer leads to one SSL_read.
std::string RawTls::receive(size_t max) {
    if (!in_.empty()) {
        std::string some = in_.substr(0, max);
        in_.erase(0, some.size());
        return some;
    }
    std::string some(max, '\0');
    const int n = connected_ ? SSL_read(ssl_, some.data(), int(max)) : 0;
    // A failed or ending read, or an unconnected object, comes back as "".
    some.resize(n > 0 ? size_t(n) : 0);
    return some;
}

bool RawTls::serverClosedWithin(int ms) {
    // Only POLLRDHUP is asked for, so unread data alone does not end the wait. poll still reports
    // POLLHUP and POLLERR, so a reset counts too.
    pollfd p{fd_, POLLRDHUP, 0};
    return ::poll(&p, 1, ms) == 1;
}

// One SSL_read of up to 16384 bytes, appended to in_. End of stream, error and timeout all give
// false, which next() and ended() treat as the end of the connection.
bool RawTls::fill() {
    if (!connected_) return false;
    char buffer[16384];
    const int n = SSL_read(ssl_, buffer, sizeof buffer);
    if (n <= 0) return false;
    in_.append(buffer, size_t(n));
    return true;
}

}  // namespace pftest
