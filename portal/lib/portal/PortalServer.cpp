#include "portal/PortalServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "portal/ByteRanges.h"
#include "portal/ElasticQueue.h"
#include "portal/RequestFraming.h"

namespace portal {

namespace {

using Clock = IdleConnections::Clock;

// Repeats a TLS call on a non-blocking socket until it completes, waiting for the socket as the
// TLS layer asks (until the deadline, or until the connection is chosen to be closed). Its last
// result: > 0 when done.
template <class Call>
int completeTls(SSL* ssl, IdleConnections::Wait& wait, Clock::time_point deadline, Call call) {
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

}  // namespace

// One TLS connection as the library reads it: bytes already received wait in a buffer of the
// connection's own (a pipelined request, or a head read ahead to be checked), and reads take
// from it before the socket. The socket's receive and send time-outs are the server's.
class TlsStream : public httplib::Stream {
public:
    TlsStream(SSL* ssl, int fd, int readTimeoutMs, int writeTimeoutMs)
        : ssl_(ssl), fd_(fd), readTimeoutMs_(readTimeoutMs), writeTimeoutMs_(writeTimeoutMs) {}
    using httplib::Stream::write;

    bool is_readable() const override { return hasBuffered() || pollFor(POLLIN, readTimeoutMs_); }
    bool is_writable() const override { return pollFor(POLLOUT, writeTimeoutMs_); }

    ssize_t read(char* ptr, size_t size) override {
        if (pos_ < buffer_.size()) {
            const size_t n = std::min(size, buffer_.size() - pos_);
            std::memcpy(ptr, buffer_.data() + pos_, n);
            pos_ += n;
            if (pos_ == buffer_.size()) buffer_.clear(), pos_ = 0;
            return ssize_t(n);
        }
        const int n = SSL_read(ssl_, ptr, int(std::min<size_t>(size, INT_MAX)));
        if (n > 0) return n;
        if (SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN) return 0;
        broken_ = true;
        return -1;
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (size == 0) return 0;
        const int n = SSL_write(ssl_, ptr, int(std::min<size_t>(size, INT_MAX)));
        if (n <= 0) broken_ = true;
        return n > 0 ? n : -1;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    socket_t socket() const override { return fd_; }

    // A read or write failed: the TLS session may not be closed with a goodbye.
    bool broken() const { return broken_; }
    // Bytes received and not yet read, in the buffer or inside the TLS layer.
    bool hasBuffered() const { return pos_ < buffer_.size() || SSL_pending(ssl_) > 0; }
    // What waits in the buffer, and taking it (for the head and a chunked body).
    std::string_view pending() const { return std::string_view(buffer_).substr(pos_); }
    void consume(size_t n) { pos_ += n; }
    // Puts bytes back in front of what waits (a head rewritten with its body's length).
    void replacePending(std::string bytes) {
        buffer_ = std::move(bytes);
        pos_ = 0;
    }
    // Reads what has arrived into the buffer, waiting until the deadline or until the connection
    // is closed to make room; false at the end of the stream, on an error or when the time is up.
    bool fill(IdleConnections::Wait& wait, Clock::time_point deadline) {
        if (pos_ > 0) buffer_.erase(0, pos_), pos_ = 0;
        char chunk[16384];
        NonBlocking nonBlocking(fd_);
        const int n = completeTls(ssl_, wait, deadline, [&] { return SSL_read(ssl_, chunk, sizeof chunk); });
        if (n <= 0) {
            broken_ |= SSL_get_error(ssl_, n) != SSL_ERROR_ZERO_RETURN;
            return false;
        }
        buffer_.append(chunk, size_t(n));
        return true;
    }

private:
    bool pollFor(short events, int timeoutMs) const {
        pollfd p{fd_, events, 0};
        return ::poll(&p, 1, timeoutMs) > 0;
    }
    void address(bool peer, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        auto* a = reinterpret_cast<sockaddr*>(&addr);
        if ((peer ? getpeername(fd_, a, &length) : getsockname(fd_, a, &length)) != 0) return;
        char text[INET6_ADDRSTRLEN] = "";
        if (addr.ss_family == AF_INET) {
            auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            port = ntohs(v4->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            port = ntohs(v6->sin6_port);
        }
        ip = text;
    }

    SSL* ssl_;
    int fd_;
    int readTimeoutMs_, writeTimeoutMs_;
    std::string buffer_;
    size_t pos_ = 0;
    bool broken_ = false;
};

namespace {

const char* statusText(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

}  // namespace

PortalServer::PortalServer(const std::string& certificate, const std::string& key, size_t maxWorkers)
    : httplib::SSLServer(certificate.c_str(), key.c_str()) {
    // Each connection holds a worker while it waits; at the ceiling the oldest waiting one makes room.
    new_task_queue = [this, maxWorkers] {
        auto* queue = new ElasticQueue(maxWorkers, [this] { idle_.closeOldest(); });
        queue_ = queue;
        return queue;
    };
    // The queue lives while the server listens, and only its workers wait here.
    idle_.setPressure([this] {
        const ElasticQueue* queue = queue_;
        return queue && queue->saturated();
    });
}

void PortalServer::stopServing() {
    stopping_ = true;
    idle_.closeAll();
    stop();
}

bool PortalServer::process_and_close_socket(socket_t sock) {
    SSL* ssl = nullptr;
    bool secured = false;
    {
        // Until its handshake is done the connection waits for a request too: closed after the
        // idle time when it sends nothing, and at the deadline from its first byte.
        IdleConnections::Wait wait(idle_, sock);
        if (wait.until(Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_)) == IdleConnections::Wait::Ready &&
            (ssl = SSL_new(ssl_context())) && SSL_set_fd(ssl, sock) == 1) {
            NonBlocking nonBlocking(sock);
            const auto deadline = Clock::now() + requestTimeout_;
            secured = completeTls(ssl, wait, deadline, [ssl] { return SSL_accept(ssl); }) == 1;
        }
    }
    if (secured) {
        TlsStream stream(ssl, sock, int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                         int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
        serve(stream, ssl);
        if (!stream.broken()) SSL_shutdown(ssl);
    }
    if (ssl) SSL_free(ssl);
    ERR_clear_error();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

PortalServer::Read PortalServer::readHead(TlsStream& stream, IdleConnections::Wait& wait, size_t& headEnd,
                                          Clock::time_point& deadline) {
    if (!stream.hasBuffered() &&
        wait.until(Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_)) != IdleConnections::Wait::Ready)
        return Read::Gone;
    // From its first byte the request has until the deadline, however slowly it comes.
    deadline = Clock::now() + requestTimeout_;
    std::optional<size_t> end;
    while (!(end = RequestFraming::headLength(stream.pending()))) {
        if (stream.pending().size() > RequestFraming::kMaxHead) return Read::TooLarge;
        if (!stream.fill(wait, deadline)) return Clock::now() >= deadline ? Read::TooSlow : Read::Gone;
    }
    if (*end > RequestFraming::kMaxHead) return Read::TooLarge;
    headEnd = *end;
    return Read::Whole;
}

PortalServer::Read PortalServer::readBody(TlsStream& stream, IdleConnections::Wait& wait, Clock::time_point deadline,
                                          const RequestFraming::Head& head, size_t headEnd) {
    const bool chunked = RequestFraming::isChunked(head);
    const size_t length = chunked ? 0 : RequestFraming::contentLength(head);
    if (!chunked && length == 0) return Read::Whole;
    const auto expects = head.values("Expect");
    // The client that asks waits for a word before it sends the body.
    const bool waiting = std::any_of(expects.begin(), expects.end(),
                                     [](const std::string& e) { return strcasecmp(e.c_str(), "100-continue") == 0; });
    auto more = [&] { return stream.fill(wait, deadline); };
    auto lost = [&] { return Clock::now() >= deadline ? Read::TooSlow : Read::Gone; };
    if (length > payload_max_length_) {
        // A client still sending when the connection closes may lose the refusal to the reset, so
        // what it sends is read and dropped first, until the deadline at most.
        stream.consume(headEnd);
        for (size_t left = waiting ? 0 : length; left > 0;) {
            const size_t n = std::min(left, stream.pending().size());
            stream.consume(n);
            left -= n;
            if (left > 0 && !more()) break;
        }
        return Read::TooLarge;
    }
    if (waiting) stream.write("HTTP/1.1 100 Continue\r\n\r\n");
    std::string body;
    if (chunked) {
        stream.consume(headEnd);
        RequestFraming::ChunkedBody reader(payload_max_length_);
        for (;;) {
            stream.consume(reader.feed(stream.pending()));
            if (reader.state() != RequestFraming::ChunkedBody::State::Reading) break;
            if (!more()) return lost();
        }
        if (reader.state() == RequestFraming::ChunkedBody::State::TooLarge) return Read::TooLarge;
        if (reader.state() == RequestFraming::ChunkedBody::State::Malformed) return Read::Malformed;
        body = reader.body();
    } else {
        while (stream.pending().size() - headEnd < length)
            if (!more()) return lost();
        body = stream.pending().substr(headEnd, length);
        stream.consume(headEnd + length);
    }
    stream.replacePending(RequestFraming::headWithLength(head, body.size()) + body + std::string(stream.pending()));
    return Read::Whole;
}

// The requests of one connection, in order, until it closes, is refused, or has had its share.
void PortalServer::serve(TlsStream& stream, SSL* ssl) {
    for (size_t served = 0; served < keep_alive_max_count_ && !stopping_; ++served) {
        {
            // Until its request has come whole, the connection waits: it may be closed to make room.
            IdleConnections::Wait wait(idle_, stream.socket());
            size_t headEnd = 0;
            Clock::time_point deadline;
            switch (readHead(stream, wait, headEnd, deadline)) {
                case Read::Whole: break;
                case Read::TooLarge: return refuse(stream, 431, "", "", "head too large");
                case Read::TooSlow: return refuse(stream, 408, "", "", "head not whole in time");
                default: return;  // gone
            }
            auto head = RequestFraming::parseHead(stream.pending().substr(0, headEnd));
            if (!head) return refuse(stream, 400, "", "", "a request line that does not parse");
            if (auto why = RequestFraming::refusal(*head); !why.empty())
                return refuse(stream, 400, head->method, head->target, why);
            switch (readBody(stream, wait, deadline, *head, headEnd)) {
                case Read::Whole: break;
                case Read::TooLarge: return refuse(stream, 413, head->method, head->target, "body too large");
                case Read::Malformed: return refuse(stream, 400, head->method, head->target, "malformed chunked body");
                case Read::TooSlow: return refuse(stream, 408, head->method, head->target, "body not whole in time");
                case Read::Gone: return;
            }
            if (!wait.finish()) return;
        }
        const bool lastOne = served + 1 == keep_alive_max_count_ || stopping_;
        bool closed = false;
        if (!process_request(stream, lastOne, closed, [ssl](httplib::Request& req) { req.ssl = ssl; }) || closed)
            return;
    }
}

void PortalServer::refuse(TlsStream& stream, int status, const std::string& method, const std::string& target,
                          const std::string& why) {
    std::string contentType = "text/plain; charset=utf-8";
    std::string body = refusalBody_ ? refusalBody_(target, status, contentType) : std::string(statusText(status));
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n" +
                        "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\nDate: " + ByteRanges::httpDate(std::time(nullptr)) + "\r\n\r\n";
    if (method != "HEAD") reply += body;
    stream.write(reply.data(), reply.size());
    if (console_)
        console_((method.empty() ? "?" : method) + " " + (target.empty() ? "?" : target) + " -> " +
                 std::to_string(status) + " refused: " + why);
}

}  // namespace portal
