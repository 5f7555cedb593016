#include "portal/IdleConnections.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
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

IdleConnections::Wait::Outcome IdleConnections::Wait::until(Clock::time_point deadline, short events) {
    if (idle_.pressure_ && idle_.pressure_()) idle_.closeOldest();
    {
        std::lock_guard lock(idle_.mutex_);
        if (entry_->chosen) return Closed;
    }
    pollfd p{entry_->fd, events, 0};
    int ready = 0;
    for (;;) {
        // Rounded up, so that a wait that timed out ends at or past its deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        ready = ::poll(&p, 1, int(std::clamp<int64_t>(left.count(), 0, INT_MAX)));
        if (ready >= 0 || errno != EINTR) break;
    }
    std::lock_guard lock(idle_.mutex_);
    if (entry_->chosen) return Closed;
    return ready > 0 ? Ready : TimedOut;
}

bool IdleConnections::Wait::finish() {
    // Under the lock, so that nobody shuts its socket down once it has gone on to read a body
    // or answer.
    std::lock_guard lock(idle_.mutex_);
    if (entry_->chosen) return false;
    idle_.remove(entry_);
    return true;
}

void IdleConnections::remove(const std::shared_ptr<Entry>& entry) { waiting_.remove(entry); }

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
