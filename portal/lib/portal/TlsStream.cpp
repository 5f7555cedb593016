#include "portal/TlsStream.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace portal {

TlsStream::TlsStream(SSL* ssl, int fd, int readTimeoutMs, int sendTimeoutMs)
    : ssl_(ssl), fd_(fd), readTimeoutMs_(readTimeoutMs), sendTimeoutMs_(sendTimeoutMs) {
    // A write returns as each record goes, so that a reply's progress is seen record by record.
    SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
}

bool TlsStream::is_readable() const { return hasBuffered() || pollFor(POLLIN, readTimeoutMs_); }

bool TlsStream::is_writable() const { return reply_ != nullptr || pollFor(POLLOUT, sendTimeoutMs_); }

ssize_t TlsStream::read(char* ptr, size_t size) {
    if (pos_ < buffer_.size()) {
        const size_t n = std::min(size, buffer_.size() - pos_);
        std::memcpy(ptr, buffer_.data() + pos_, n);
        pos_ += n;
        if (pos_ == buffer_.size()) buffer_.clear(), pos_ = 0, requestEnd_ = 0;
        return ssize_t(n);
    }
    const int n = SSL_read(ssl_, ptr, int(std::min<size_t>(size, INT_MAX)));
    if (n > 0) return n;
    if (SSL_get_error(ssl_, n) == SSL_ERROR_ZERO_RETURN) return 0;
    broken_ = true;
    return -1;
}

void TlsStream::beginReply(IdleConnections::Wait& wait, const Pace& pace) {
    reply_ = &wait;
    pace_ = pace;
    replyStart_ = {};
    replyWritten_ = 0;
}

ssize_t TlsStream::write(const char* ptr, size_t size) {
    if (size == 0) return 0;
    size_t done = 0;
    if (!reply_) {
        // An interim answer while the request is read: a few bytes, within the send time-out.
        while (done < size) {
            const int n = SSL_write(ssl_, ptr + done, int(std::min<size_t>(size - done, INT_MAX)));
            if (n <= 0) return broken_ = true, -1;
            done += size_t(n);
        }
        return ssize_t(size);
    }
    if (replyStart_ == Clock::time_point()) replyStart_ = Clock::now();
    NonBlocking nonBlocking(fd_);
    // The last byte taken, into the system's buffers or out of them to the reader.
    auto moved = Clock::now();
    int queued = queuedBytes();
    while (done < size) {
        const int n = SSL_write(ssl_, ptr + done, int(std::min<size_t>(size - done, INT_MAX)));
        // A record may go in part, the rest waiting in the TLS layer: the queue grew all the same.
        const int grown = queuedBytes();
        if (n > 0 || grown > queued) moved = Clock::now(), reply_->progress();
        queued = grown;
        if (n > 0) {
            done += size_t(n);
            replyWritten_ += size_t(n);
            continue;
        }
        const int error = SSL_get_error(ssl_, n);
        const short events = error == SSL_ERROR_WANT_READ ? POLLIN : error == SSL_ERROR_WANT_WRITE ? POLLOUT : 0;
        // Behind the minimum rate the write may still go at once, but it may not wait.
        auto deadline = moved + std::chrono::milliseconds(sendTimeoutMs_);
        if (pace_.minimumRate > 0)
            deadline = std::min(deadline, replyStart_ + pace_.grace +
                                              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                                  double(replyWritten_) / pace_.minimumRate)));
        const auto now = Clock::now();
        if (events == 0 || now >= deadline) return broken_ = true, -1;
        // The system wakes a writer only once a good part of its buffers is free again, which a
        // slow but steady reader takes long to free: so the queue is looked at twice a second
        // too, and bytes that left it for the reader count as progress.
        const auto outcome = reply_->until(std::min(deadline, now + std::chrono::milliseconds(500)), events);
        if (outcome == IdleConnections::Wait::Closed) return broken_ = true, -1;
        const int left = queuedBytes();
        if (left < queued) moved = Clock::now(), reply_->progress();
        queued = left;
    }
    return ssize_t(size);
}

int TlsStream::queuedBytes() const {
    int queued = 0;
    return ::ioctl(fd_, SIOCOUTQ, &queued) == 0 ? queued : 0;
}

bool TlsStream::fill(IdleConnections::Wait& wait, Clock::time_point deadline) {
    if (pos_ > 0) buffer_.erase(0, pos_), pos_ = 0;
    char chunk[16384];
    NonBlocking nonBlocking(fd_);
    const int n = completeTls(ssl_, wait, deadline, [&] { return SSL_read(ssl_, chunk, sizeof chunk); });
    if (n <= 0) {
        broken_ |= SSL_get_error(ssl_, n) != SSL_ERROR_ZERO_RETURN;
        return false;
    }
    buffer_.append(chunk, size_t(n));
    wait.progress();
    return true;
}

void TlsStream::get_remote_ip_and_port(std::string& ip, int& port) const { address(true, ip, port); }

void TlsStream::get_local_ip_and_port(std::string& ip, int& port) const { address(false, ip, port); }

bool TlsStream::pollFor(short events, int timeoutMs) const {
    pollfd p{fd_, events, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

void TlsStream::address(bool peer, std::string& ip, int& port) const {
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

}  // namespace portal
