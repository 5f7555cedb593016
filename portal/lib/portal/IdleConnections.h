// The connections that hold a worker while they wait for a request: before or during their TLS
// handshake, kept alive between requests, or still reading a request's head. Oldest first. When
// every worker is taken, the oldest of them is closed so that a new client is served at once
// instead of after an idle time or a slow client's deadline: at once when the new client comes
// (closeOldest), or, when nobody waited then, as soon as a connection waits while clients are
// still queued (the pressure the owner reports). At stop every waiting connection is closed.
//
//   IdleConnections::Wait wait(idle, fd);            // registered for as long as it lives
//   if (wait.until(deadline) != Wait::Ready) close;  // closed to make room, timed out, stopping
//   ... read, waiting with until(deadline, POLLIN or POLLOUT) ...
//   if (!wait.finish()) close;                       // the request has come whole, unless closed
#pragma once

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace portal {

class IdleConnections {
    struct Entry;

public:
    using Clock = std::chrono::steady_clock;

    // One connection's wait for its next request, until it has come whole.
    class Wait {
    public:
        enum Outcome { Ready, TimedOut, Closed };
        Wait(IdleConnections& idle, int fd);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
        // Waits until the socket is ready for `events` (POLLIN by default), the deadline passes,
        // or the connection was chosen to be closed (to make room, or because the portal stops).
        Outcome until(Clock::time_point deadline, short events = POLLIN);
        // The connection stops waiting; false when it was chosen to be closed first. Once it has
        // stopped, nobody shuts its socket down.
        bool finish();

    private:
        IdleConnections& idle_;
        std::shared_ptr<Entry> entry_;
    };

    // Asked whenever a waiting connection waits for its socket: true while clients are queued for
    // a worker.
    void setPressure(std::function<bool()> pressure) { pressure_ = std::move(pressure); }
    // Closes the connection that has waited longest; false when none waits.
    bool closeOldest();
    // Closes every waiting connection, and from now on every connection that comes to wait.
    void closeAll();
    size_t count() const;

private:
    struct Entry {
        int fd;
        bool chosen = false;  // to be closed; no longer in the list
    };
    void remove(const std::shared_ptr<Entry>& entry);  // under the lock

    std::function<bool()> pressure_;
    mutable std::mutex mutex_;
    std::list<std::shared_ptr<Entry>> waiting_;  // oldest first
    bool closing_ = false;
};

}  // namespace portal
