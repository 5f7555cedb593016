// The connections that hold a worker and may be closed to make room: those that wait for a
// request (before or during their TLS handshake, kept alive between requests, still reading a
// request's head or body, or lingering after their last answer), and those whose reply waits
// for the client to take it. When every worker is taken, the one that has gone longest without
// a byte coming or going is closed, so that a new client is served at once instead of after an
// idle time, a slow client's deadline or a slow reader's reply, while a request or reply that
// keeps moving goes on: at once when the new client comes (closeMostStalled), or, when nobody
// waited then, as soon as a connection waits while clients are still queued (the pressure the
// owner reports). At stop every registered connection is closed.
//
//   IdleConnections::Wait wait(idle, fd);            // registered for as long as it lives
//   if (wait.until(deadline) != Wait::Ready) close;  // closed to make room, timed out, stopping
//   ... read, wait.progress() at each byte that came, until(deadline, POLLIN or POLLOUT) ...
//   if (!wait.finish()) close;                       // the request has come whole, unless closed
//   IdleConnections::Wait reply(idle, fd, IdleConnections::Wait::ForReply);  // closable in until()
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

    // One connection's wait for its next request (until it has come whole), or for room to
    // write its reply.
    class Wait {
    public:
        enum Outcome { Ready, TimedOut, Closed };
        // A connection waiting for a request may be closed whenever it is registered; one writing
        // its reply only while it waits for the socket, never while its handler runs.
        enum Kind { ForRequest, ForReply };
        Wait(IdleConnections& idle, int fd, Kind kind = ForRequest);
        ~Wait();
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
        // Waits until the socket is ready for `events` (POLLIN by default), the deadline passes,
        // or the connection was chosen to be closed (to make room, or because the portal stops).
        // A socket that became ready has made progress.
        Outcome until(Clock::time_point deadline, short events = POLLIN);
        // Bytes came or went: the connection is not stalled.
        void progress();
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
    // Closes the connection that may be closed and has gone longest without a byte coming or
    // going; false when none may be.
    bool closeMostStalled();
    // Closes every registered connection, and from now on every connection that comes to wait.
    void closeAll();
    size_t count() const;

private:
    struct Entry {
        int fd;
        Wait::Kind kind;
        bool closable;            // a reply's only while it waits for the socket
        Clock::time_point moved;  // the last byte in or out (or when it came to wait)
        bool chosen = false;      // to be closed; no longer in the list
    };
    void choose(const std::shared_ptr<Entry>& entry);  // under the lock
    void remove(const std::shared_ptr<Entry>& entry);  // under the lock

    std::function<bool()> pressure_;
    mutable std::mutex mutex_;
    std::list<std::shared_ptr<Entry>> waiting_;
    bool closing_ = false;
};

}  // namespace portal
