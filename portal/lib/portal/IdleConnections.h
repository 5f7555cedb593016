// The connections that wait for a request (before their TLS handshake, or kept alive between
// requests), oldest first. Each holds a worker while it waits; when every worker is taken, the
// oldest waiting connection is closed so that a new client is served at once instead of after
// an idle time: at once when the new client comes (closeOldest), or, when nobody waited then,
// as soon as a connection comes to wait while clients are still queued (the pressure the
// owner reports). At stop every waiting connection is closed.
//
//   IdleConnections::Wait wait(idle, fd);            // registered for as long as it lives
//   if (wait.until(timeoutMs) != Wait::Ready) close; // closed to make room, timed out, stopping
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>

namespace portal {

class IdleConnections {
    struct Entry;

public:
    // One connection's wait for its next request.
    class Wait {
    public:
        enum Outcome { Ready, TimedOut, Closed };
        Wait(IdleConnections& idle, int fd);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
        // Waits until the socket has bytes to read, the time is up, or the connection was chosen
        // to be closed (to make room, or because the portal stops).
        Outcome until(int timeoutMs);

    private:
        IdleConnections& idle_;
        std::shared_ptr<Entry> entry_;
    };

    // Asked whenever a connection comes to wait: true while clients are queued for a worker.
    void setPressure(std::function<bool()> pressure) { pressure_ = std::move(pressure); }
    // Closes the connection that has waited longest; false when none waits.
    bool closeOldest();
    // Closes every waiting connection, and from now on every connection that comes to wait.
    void closeAll();
    size_t count() const;

private:
    struct Entry {
        int fd;
        bool chosen = false;   // to be closed; no longer in the list
    };
    void remove(const std::shared_ptr<Entry>& entry);   // under the lock

    std::function<bool()> pressure_;
    mutable std::mutex mutex_;
    std::list<std::shared_ptr<Entry>> waiting_;   // oldest first
    bool closing_ = false;
};

}  // namespace portal
