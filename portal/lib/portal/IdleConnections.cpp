#include "portal/IdleConnections.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace portal {

IdleConnections::Wait::Wait(IdleConnections& idle, int fd) : idle_(idle), entry_(std::make_shared<Entry>(Entry{fd})) {
    std::lock_guard lock(idle_.mutex_);
    if (idle_.closing_) entry_->chosen = true;
    else idle_.waiting_.push_back(entry_);
}

IdleConnections::Wait::~Wait() {
    std::lock_guard lock(idle_.mutex_);
    idle_.remove(entry_);
}

IdleConnections::Wait::Outcome IdleConnections::Wait::until(int timeoutMs) {
    if (idle_.pressure_ && idle_.pressure_()) idle_.closeOldest();
    {
        std::lock_guard lock(idle_.mutex_);
        if (entry_->chosen) return Closed;
    }
    pollfd p{entry_->fd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int ready = 0;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = ::poll(&p, 1, int(std::max<int64_t>(0, left.count())));
        if (ready >= 0 || errno != EINTR) break;
    }
    // Chosen to be closed or not, the connection stops waiting under the lock, so that nobody
    // shuts its socket down once it has gone on to read a request.
    std::lock_guard lock(idle_.mutex_);
    if (entry_->chosen) return Closed;
    idle_.remove(entry_);
    return ready > 0 ? Ready : TimedOut;
}

void IdleConnections::remove(const std::shared_ptr<Entry>& entry) {
    waiting_.remove(entry);
}

bool IdleConnections::closeOldest() {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return false;
    auto oldest = waiting_.front();
    waiting_.pop_front();
    oldest->chosen = true;
    // Its poll wakes as at the end of the stream; the connection can still say goodbye.
    ::shutdown(oldest->fd, SHUT_RD);
    return true;
}

void IdleConnections::closeAll() {
    std::lock_guard lock(mutex_);
    closing_ = true;
    for (auto& entry : waiting_) {
        entry->chosen = true;
        ::shutdown(entry->fd, SHUT_RD);
    }
    waiting_.clear();
}

size_t IdleConnections::count() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace portal
