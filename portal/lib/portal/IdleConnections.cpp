#include "portal/IdleConnections.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>

namespace portal {

IdleConnections::Wait::Wait(IdleConnections& idle, int fd, Kind kind)
    : idle_(idle), entry_(std::make_shared<Entry>(Entry{fd, kind, kind == ForRequest, Clock::now()})) {
    std::lock_guard lock(idle_.mutex_);
    if (idle_.closing_) entry_->chosen = true;
    else idle_.waiting_.push_back(entry_);
}

IdleConnections::Wait::~Wait() {
    std::lock_guard lock(idle_.mutex_);
    idle_.remove(entry_);
}

IdleConnections::Wait::Outcome IdleConnections::Wait::until(Clock::time_point deadline, short events) {
    // Room is made before this connection may be chosen itself, unless it already may be.
    if (idle_.pressure_ && idle_.pressure_()) idle_.closeMostStalled();
    {
        std::lock_guard lock(idle_.mutex_);
        if (entry_->chosen) return Closed;
        entry_->closable = true;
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
    entry_->closable = entry_->kind == ForRequest;
    if (entry_->chosen) return Closed;
    if (ready > 0) entry_->moved = Clock::now();
    return ready > 0 ? Ready : TimedOut;
}

void IdleConnections::Wait::progress() {
    std::lock_guard lock(idle_.mutex_);
    entry_->moved = Clock::now();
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

void IdleConnections::choose(const std::shared_ptr<Entry>& entry) {
    entry->chosen = true;
    // Its poll wakes as at the end of the stream, and a connection waiting for a request can
    // still say goodbye; a reply's wait for room wakes only once writing is shut too.
    ::shutdown(entry->fd, entry->kind == Wait::ForRequest ? SHUT_RD : SHUT_RDWR);
}

bool IdleConnections::closeMostStalled() {
    std::lock_guard lock(mutex_);
    auto stalled = waiting_.end();
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
        if ((*it)->closable && (stalled == waiting_.end() || (*it)->moved < (*stalled)->moved)) stalled = it;
    if (stalled == waiting_.end()) return false;
    choose(*stalled);
    waiting_.erase(stalled);
    return true;
}

void IdleConnections::closeAll() {
    std::lock_guard lock(mutex_);
    closing_ = true;
    for (auto& entry : waiting_) choose(entry);
    waiting_.clear();
}

size_t IdleConnections::count() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

}  // namespace portal
