// One TLS connection of the portal as the HTTP library reads and writes it. Bytes already
// received wait in a buffer of the connection's own (a pipelined request, or a head read ahead
// to be checked), and reads take from it before the socket. A reply is written within limits
// of its own: a write may wait at most the send time-out without a byte taken by the reader,
// and once its grace has passed the reply as a whole must have moved a minimum number of bytes
// a second, so a reader that takes a few bytes now and then gives its worker back; while a write
// waits, the connection may be closed to make room for a new client (IdleConnections).
//
//   TlsStream stream(ssl, fd, readTimeoutMs, sendTimeoutMs);
//   stream.fill(wait, deadline);                 // what has arrived, into the buffer
//   IdleConnections::Wait replying(idle, fd, IdleConnections::Wait::ForReply);
//   stream.beginReply(replying, pace);           // the library's writes, paced
//   ... process_request(stream, ...) ...
//   stream.endReply();
#pragma once

#include <fcntl.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include <httplib.h>

#include "portal/IdleConnections.h"

namespace portal {

// Repeats a TLS call on a non-blocking socket until it completes, waiting for the socket as the
// TLS layer asks (until the deadline, or until the connection is chosen to be closed). Its last
// result: > 0 when done.
template <class Call>
int completeTls(SSL* ssl, IdleConnections::Wait& wait, IdleConnections::Clock::time_point deadline, Call call) {
    for (;;) {
        const int n = call();
        if (n > 0) return n;
        const int error = SSL_get_error(ssl, n);
        const short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        if (events == 0 || wait.until(deadline, events) != IdleConnections::Wait::Ready) return n;
    }
}

// The socket made non-blocking while it lives, so that no read or write of the TLS layer waits
// past a deadline.
class NonBlocking {
public:
    explicit NonBlocking(int fd) : fd_(fd), flags_(::fcntl(fd, F_GETFL)) {
        if (flags_ != -1) ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    }
    ~NonBlocking() {
        if (flags_ != -1) ::fcntl(fd_, F_SETFL, flags_);
    }
    NonBlocking(const NonBlocking&) = delete;
    NonBlocking& operator=(const NonBlocking&) = delete;

private:
    int fd_;
    int flags_;
};

class TlsStream : public httplib::Stream {
public:
    using Clock = IdleConnections::Clock;

    // How fast a reply must go: from its first byte it has `grace`, then `minimumRate` bytes a
    // second on average over the whole reply.
    struct Pace {
        std::chrono::milliseconds grace{10000};
        double minimumRate = 1024;
    };

    TlsStream(SSL* ssl, int fd, int readTimeoutMs, int sendTimeoutMs);
    using httplib::Stream::write;

    bool is_readable() const override;
    // While a reply is paced its writes wait for the socket themselves, within its limits.
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    // Writes all of it, or fails (-1): the library does not write the rest of a short write.
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return fd_; }

    // The writes from now on are one reply's, waiting in `wait`, until endReply().
    void beginReply(IdleConnections::Wait& wait, const Pace& pace);
    void endReply() { reply_ = nullptr; }

    // A read or write failed: the TLS session may not be closed with a goodbye.
    bool broken() const { return broken_; }
    // Bytes received and not yet read, in the buffer or inside the TLS layer.
    bool hasBuffered() const { return pos_ < buffer_.size() || SSL_pending(ssl_) > 0; }
    // What waits in the buffer, and taking it (for the head and a chunked body).
    std::string_view pending() const { return std::string_view(buffer_).substr(pos_); }
    void consume(size_t n) { pos_ += n; }
    // Puts a request back in front of what waits (its head rewritten with its body's length),
    // its first `requestLength` bytes one request.
    void replacePending(std::string bytes, size_t requestLength) {
        buffer_ = std::move(bytes);
        pos_ = 0;
        requestEnd_ = requestLength;
    }
    // Drops what the library left unread of the request put back (a body it does not read for
    // some methods or refusals), so that no byte of it is read as the next request.
    void skipRestOfRequest() {
        pos_ = std::max(pos_, requestEnd_);
        requestEnd_ = 0;
    }
    // Reads what has arrived into the buffer, waiting until the deadline or until the connection
    // is closed to make room; false at the end of the stream, on an error or when the time is up.
    bool fill(IdleConnections::Wait& wait, Clock::time_point deadline);

private:
    bool pollFor(short events, int timeoutMs) const;
    // Bytes written and not yet taken by the reader (sent and unacknowledged, or not yet sent).
    int queuedBytes() const;
    void address(bool peer, std::string& ip, int& port) const;

    SSL* ssl_;
    int fd_;
    int readTimeoutMs_, sendTimeoutMs_;
    std::string buffer_;
    size_t pos_ = 0;
    size_t requestEnd_ = 0;  // in the buffer
    bool broken_ = false;
    // The reply being written: where it waits, how fast it must go, when it began, how much has gone.
    IdleConnections::Wait* reply_ = nullptr;
    Pace pace_;
    Clock::time_point replyStart_;
    size_t replyWritten_ = 0;
};

}  // namespace portal
