#include "portal/PortalServer.h"

#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "portal/ByteRanges.h"
#include "portal/ElasticQueue.h"
#include "portal/RequestFraming.h"

namespace portal {

namespace {

using Clock = IdleConnections::Clock;

Clock::duration serverSpan(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

const char* statusText(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 408: return "Request Timeout";
        case 413: return "Content Too Large";
        case 414: return "URI Too Long";
        case 431: return "Request Header Fields Too Large";
        default: return "Error";
    }
}

}  // namespace

PortalServer::PortalServer(const std::string& certificate, const std::string& key, size_t maxWorkers)
    : httplib::SSLServer(certificate.c_str(), key.c_str()) {
    // Each connection holds a worker while it waits or answers; at the ceiling the one that has
    // gone longest without a byte makes room.
    new_task_queue = [this, maxWorkers] {
        auto* queue = new ElasticQueue(maxWorkers, [this] { idle_.closeMostStalled(); });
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
            const auto deadline = Clock::now() + serverSpan(limits_.request);
            secured = completeTls(ssl, wait, deadline, [ssl] { return SSL_accept(ssl); }) == 1;
        }
    }
    if (secured) {
        TlsStream stream(ssl, sock, int(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000),
                         int(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000));
        const bool stillSending = serve(stream, ssl);
        if (!stream.broken()) {
            // The goodbye goes if there is room for it; a reader that takes nothing gets none.
            NonBlocking nonBlocking(sock);
            SSL_shutdown(ssl);
        }
        if (stillSending) linger(sock);
        if (stream.broken()) {
            // A reply cut short (too slow, or closed to make room) may leave megabytes queued for
            // a reader that takes nothing, which the system would go on offering it for minutes:
            // a reset drops them at once.
            const struct linger reset { 1, 0 };
            setsockopt(sock, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
    }
    if (ssl) SSL_free(ssl);
    ERR_clear_error();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

PortalServer::Read PortalServer::readHead(TlsStream& stream, IdleConnections::Wait& wait,
                                          RequestFraming::HeadScanner& scanner, Clock::time_point& deadline) {
    if (!stream.hasBuffered() &&
        wait.until(Clock::now() + std::chrono::seconds(keep_alive_timeout_sec_)) != IdleConnections::Wait::Ready)
        return Read::Gone;
    // From its first byte the head has until the deadline, however slowly it comes; each byte
    // is looked at once, and no more of them than the limit and one.
    deadline = Clock::now() + serverSpan(limits_.request);
    for (;;) {
        const std::string_view pending = stream.pending();
        scanner.feed(pending.substr(scanner.length(), RequestFraming::kMaxHead + 1 - scanner.length()));
        if (scanner.state() == RequestFraming::HeadScanner::State::Refused) return Read::Malformed;
        if (scanner.length() > RequestFraming::kMaxHead) return Read::TooLarge;
        if (scanner.state() == RequestFraming::HeadScanner::State::Whole) return Read::Whole;
        if (!stream.fill(wait, deadline)) return Clock::now() >= deadline ? Read::TooSlow : Read::Gone;
    }
}

PortalServer::Read PortalServer::readBody(TlsStream& stream, IdleConnections::Wait& wait, Clock::time_point deadline,
                                          const RequestFraming::Head& head, size_t headEnd) {
    const bool chunked = RequestFraming::isChunked(head);
    const size_t length = chunked ? 0 : RequestFraming::contentLength(head);
    std::string body;
    if (chunked || length > 0) {
        // Refused at once: the linger takes what the client still sends.
        if (length > payload_max_length_) return Read::TooLarge;
        const auto expects = head.values("Expect");
        // The client that asks waits for a word before it sends the body.
        if (std::any_of(expects.begin(), expects.end(),
                        [](const std::string& e) { return strcasecmp(e.c_str(), "100-continue") == 0; }))
            stream.write("HTTP/1.1 100 Continue\r\n\r\n");
        // A body has the request's time and a second more for every minimumRate bytes of it that
        // came, so one that keeps going finishes whatever its size; no wait for its next bytes is
        // longer than the read time-out.
        const auto readTimeout =
            std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_);
        auto more = [&](size_t came) {
            auto until = Clock::now() + readTimeout;
            if (limits_.minimumRate > 0)
                until =
                    std::min(until, deadline + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(double(came) / limits_.minimumRate)));
            if (stream.fill(wait, until)) return Read::Whole;
            return Clock::now() >= until ? Read::TooSlow : Read::Gone;
        };
        stream.consume(headEnd);
        if (chunked) {
            RequestFraming::ChunkedBody reader(payload_max_length_);
            for (size_t came = 0;;) {
                const size_t used = reader.feed(stream.pending());
                stream.consume(used);
                came += used;
                if (reader.state() != RequestFraming::ChunkedBody::State::Reading) break;
                if (const Read r = more(came); r != Read::Whole) return r;
            }
            if (reader.state() == RequestFraming::ChunkedBody::State::TooLarge) return Read::TooLarge;
            if (reader.state() == RequestFraming::ChunkedBody::State::Malformed) return Read::Malformed;
            body = reader.body();
        } else {
            while (stream.pending().size() < length)
                if (const Read r = more(stream.pending().size()); r != Read::Whole) return r;
            body = stream.pending().substr(0, length);
            stream.consume(length);
        }
    } else {
        stream.consume(headEnd);
    }
    // Bodiless or not, the library reads the head as it was parsed and the body by its length
    // alone: it skips a line that does not end in CRLF and would read the field lines after it
    // from the socket, without limit or deadline, and a POST without a length until the end.
    std::string request = RequestFraming::headWithLength(head, body.size()) + body;
    const size_t requestLength = request.size();
    stream.replacePending(std::move(request) + std::string(stream.pending()), requestLength);
    return Read::Whole;
}

PortalServer::Incoming PortalServer::readRequest(TlsStream& stream, IdleConnections::Wait& wait) {
    auto refused = [](int status, const char* why, const RequestFraming::Head* head = nullptr) {
        return Incoming{Incoming::Refused, status, head ? head->method : "", head ? head->target : "", why};
    };
    // A head too large or too slow is named by its request line as far as it came (the start of
    // a long target), so that an API path is answered in its envelope.
    auto cut = [&](int status, const char* why) {
        Incoming r = refused(status, why);
        const std::string_view line = stream.pending().substr(0, stream.pending().find_first_of("\r\n"));
        const size_t space = line.find(' ');
        if (space == std::string_view::npos) return r;
        r.method = line.substr(0, space);
        const std::string_view target = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
        r.target = target.size() > 256 ? std::string(target.substr(0, 256)) + "..." : std::string(target);
        return r;
    };
    RequestFraming::HeadScanner scanner;
    Clock::time_point deadline;
    switch (readHead(stream, wait, scanner, deadline)) {
        case Read::Whole: break;
        case Read::Malformed: return refused(400, scanner.fault());
        case Read::TooLarge:
            return scanner.inRequestLine() ? cut(414, "request line too long") : cut(431, "head too large");
        case Read::TooSlow: return cut(408, "head not whole in time");
        case Read::Gone: return {};
    }
    const size_t headEnd = scanner.length();
    const auto head = RequestFraming::parseHead(stream.pending().substr(0, headEnd));
    if (!head) return refused(400, "a request line that does not parse");
    if (const std::string why = RequestFraming::refusal(*head); !why.empty()) return refused(400, why.c_str(), &*head);
    switch (readBody(stream, wait, deadline, *head, headEnd)) {
        case Read::Whole: return {Incoming::Whole};
        case Read::TooLarge: return refused(413, "body too large", &*head);
        case Read::Malformed: return refused(400, "malformed chunked body", &*head);
        case Read::TooSlow: return refused(408, "body not whole in time", &*head);
        case Read::Gone: return {};
    }
    return {};
}

// The requests of one connection, in order, until it closes, is refused, or has had its share.
bool PortalServer::serve(TlsStream& stream, SSL* ssl) {
    const TlsStream::Pace pace{std::chrono::duration_cast<std::chrono::milliseconds>(serverSpan(limits_.replyGrace)),
                               limits_.minimumRate};
    for (size_t served = 0; served < keep_alive_max_count_ && !stopping_; ++served) {
        Incoming request;
        {
            // Until its request has come whole, the connection waits: it may be closed to make room.
            IdleConnections::Wait wait(idle_, stream.socket());
            request = readRequest(stream, wait);
            if (request.outcome == Incoming::Whole && !wait.finish()) return false;
        }
        if (request.outcome == Incoming::Gone) return false;
        // While its reply waits for the client to take it, it may be closed to make room too.
        IdleConnections::Wait replying(idle_, stream.socket(), IdleConnections::Wait::ForReply);
        stream.beginReply(replying, pace);
        if (request.outcome == Incoming::Refused) {
            refuse(stream, request);
            stream.endReply();
            return !stream.broken();
        }
        const bool lastOne = served + 1 == keep_alive_max_count_ || stopping_;
        bool closed = false;
        const bool answered = process_request(stream, lastOne, closed, [ssl](httplib::Request& req) { req.ssl = ssl; });
        stream.endReply();
        stream.skipRestOfRequest();
        if (!answered || stream.broken()) return false;
        if (closed || lastOne) return true;
    }
    return false;
}

void PortalServer::refuse(TlsStream& stream, const Incoming& request) {
    const int status = request.status;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body =
        refusalBody_ ? refusalBody_(request.target, status, contentType) : std::string(statusText(status));
    std::string reply = "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n" +
                        "Content-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\nConnection: close\r\nDate: " + ByteRanges::httpDate(std::time(nullptr)) + "\r\n\r\n";
    if (request.method != "HEAD") reply += body;
    stream.write(reply.data(), reply.size());
    if (console_)
        console_((request.method.empty() ? "?" : request.method) + " " +
                 (request.target.empty() ? "?" : request.target) + " -> " + std::to_string(status) +
                 " refused: " + request.why);
}

// A client that is still sending when the connection closes gets a reset, which may destroy
// the answer on its way before the client reads it: so the sending side is closed first, and
// what comes is read and dropped, as production servers linger before they close.
void PortalServer::linger(int fd) {
    ::shutdown(fd, SHUT_WR);
    IdleConnections::Wait wait(idle_, fd);
    const auto end = Clock::now() + serverSpan(limits_.linger);
    const auto quiet = serverSpan(std::min(limits_.linger, 1.0));
    char sink[16384];
    while (wait.until(std::min(end, Clock::now() + quiet)) == IdleConnections::Wait::Ready) {
        const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return;
    }
}

}  // namespace portal
