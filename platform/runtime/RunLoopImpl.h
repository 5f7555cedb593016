// The inside of a run loop, shared by RunLoop.cpp and Timer.cpp (a timer's schedule lives in
// its loop, under the loop's lock). Not a public header.
#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "pf/runtime/Activity.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

namespace pf {

namespace runloop_detail {

constexpr double kInf = std::numeric_limits<double>::infinity();

inline double steadyNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline pid_t currentTid() {
    thread_local pid_t tid = pid_t(::syscall(SYS_gettid));
    return tid;
}

}  // namespace runloop_detail

// Wakes every run loop of the process (the clock changed).
void wakeAllRunLoops();

// The work a loop has in hand, as tests count it: functions handed to a loop and not yet run,
// and timers being fired.
inline Activity& performActivity() {
    static Activity& a = Activity::named("run loop performs");
    return a;
}
inline Activity& timerActivity() {
    static Activity& a = Activity::named("timers firing");
    return a;
}
// The performs and timers this thread is inside now. A callback that turns its loop nested (the
// task engine's loop runs inside a perform) is not at work while that loop waits, so their
// counts are set aside for the wait.
inline thread_local int tlsPerformDepth = 0;
inline thread_local int tlsTimerDepth = 0;

struct WaitingScope {
    WaitingScope() {
        for (int i = 0; i < tlsPerformDepth; ++i) performActivity().end();
        for (int i = 0; i < tlsTimerDepth; ++i) timerActivity().end();
    }
    ~WaitingScope() {
        for (int i = 0; i < tlsPerformDepth; ++i) performActivity().begin();
        for (int i = 0; i < tlsTimerDepth; ++i) timerActivity().begin();
    }
};

using runloop_detail::currentTid;
using runloop_detail::kInf;
using runloop_detail::steadyNow;

struct RunLoop::Impl {
    struct PerformItem {
        uint64_t seq;
        std::function<void()> fn;
    };
    struct FdSource {
        SourceId id;
        int fd;
        bool wantRead;
        bool wantWrite;
        std::function<void(bool, bool)> callback;
        bool removed = false;
    };
    enum class Outcome { Handled, TimedOut, Stopped };

    std::weak_ptr<RunLoop> self;
    int wakeFd = -1;
    std::atomic<pid_t> tid{0};
    bool isMainLoop = false;

    mutable std::mutex mutex;
    bool finished = false;
    std::deque<PerformItem> performs;
    uint64_t performSeq = 0;
    std::map<std::pair<double, uint64_t>, Ref<Timer>> timers;
    uint64_t timerSeq = 0;
    std::map<SourceId, std::shared_ptr<FdSource>> fds;
    SourceId nextFdId = 1;
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> hasRun{false};  // a loop never turned (a pool worker's) has no due work

    // A burst of performs costs one write: while a wake-up is pending and unread, later ones
    // skip the system call. The flag is cleared only after the loop read the eventfd, and the
    // loop looks at its queues after that, so no perform is left sleeping.
    mutable std::atomic<bool> wakePending{false};

    void wake() const {
        if (wakePending.exchange(true)) return;
        uint64_t one = 1;
        ssize_t n = ::write(wakeFd, &one, sizeof one);
        (void)n;  // a full counter already means "awake"
    }

    bool runPerforms() {
        uint64_t last;
        {
            std::lock_guard lock(mutex);
            last = performSeq;
        }
        bool any = false;
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex);
                // Popped one at a time, so a nested run continues the queue in order.
                if (performs.empty() || performs.front().seq > last) break;
                fn = std::move(performs.front().fn);
                performs.pop_front();
            }
            any = true;
            ++tlsPerformDepth;
            if (fn) fn();
            fn = nullptr;
            --tlsPerformDepth;
            performActivity().end();
        }
        return any;
    }

    // Under the lock: puts the timer into the schedule at `fireMono`.
    void scheduleLocked(Timer& t, double fireMono, const Ref<Timer>& ref) {
        if (t.scheduled_) timers.erase({t.fireMono_, t.seq_});
        t.fireMono_ = fireMono;
        t.seq_ = ++timerSeq;
        t.scheduled_ = true;
        timers.emplace(std::make_pair(fireMono, t.seq_), ref);
    }
    void unscheduleLocked(Timer& t) {
        if (t.scheduled_) timers.erase({t.fireMono_, t.seq_});
        t.scheduled_ = false;
    }

    bool fireTimers() {
        const double now = Clock::current().monotonic();
        std::vector<Ref<Timer>> due;
        {
            std::lock_guard lock(mutex);
            for (auto it = timers.begin(); it != timers.end() && it->first.first <= now; ++it)
                due.push_back(it->second);
        }
        bool any = false;
        for (auto& t : due) {
            {
                std::lock_guard lock(mutex);
                if (!t->valid_ || !t->scheduled_ || t->fireMono_ > now) continue;
                const double fired = t->fireMono_;
                unscheduleLocked(*t);
                timerActivity().begin();  // under the lock, so the timer is never seen as neither due nor firing
                if (t->repeats_) {
                    // Keep the rhythm; fire dates missed while the loop was busy are skipped.
                    double next = fired + t->interval_;
                    if (next <= now) next = fired + (std::floor((now - fired) / t->interval_) + 1) * t->interval_;
                    scheduleLocked(*t, next, t);
                }
            }
            any = true;
            ++tlsTimerDepth;
            t->call();
            --tlsTimerDepth;
            if (!t->repeats_) {
                std::lock_guard lock(mutex);
                // A one-shot timer is done unless its callback set a new fire date.
                if (!t->scheduled_) t->valid_ = false;
            }
            timerActivity().end();
        }
        return any;
    }

    bool pollFds(int timeoutMs) {
        std::vector<pollfd> pfds;
        std::vector<std::shared_ptr<FdSource>> sources;
        pfds.push_back({wakeFd, POLLIN, 0});
        {
            std::lock_guard lock(mutex);
            for (auto& [id, s] : fds) {
                short events = short((s->wantRead ? POLLIN : 0) | (s->wantWrite ? POLLOUT : 0));
                if (!events) continue;
                pfds.push_back({s->fd, events, 0});
                sources.push_back(s);
            }
        }
        int n;
        if (timeoutMs != 0 && (tlsPerformDepth || tlsTimerDepth)) {
            WaitingScope waiting;
            n = ::poll(pfds.data(), nfds_t(pfds.size()), timeoutMs);
        } else {
            n = ::poll(pfds.data(), nfds_t(pfds.size()), timeoutMs);
        }
        if (n <= 0) return false;
        if (pfds[0].revents & POLLIN) {
            uint64_t v;
            ssize_t r = ::read(wakeFd, &v, sizeof v);
            (void)r;
            wakePending.store(false);
        }
        bool any = false;
        for (size_t i = 1; i < pfds.size(); ++i) {
            short re = pfds[i].revents;
            if (!re) continue;
            auto& s = sources[i - 1];
            bool readable, writable;
            std::function<void(bool, bool)> cb;
            {
                std::lock_guard lock(mutex);
                if (s->removed) continue;
                const bool failed = re & (POLLHUP | POLLERR | POLLNVAL);
                readable = s->wantRead && ((re & POLLIN) || failed);
                writable = s->wantWrite && ((re & POLLOUT) || failed);
                if (!readable && !writable) continue;
                cb = s->callback;  // a copy: the callback may remove its own source
            }
            any = true;
            cb(readable, writable);
        }
        return any;
    }

    std::optional<double> nextFireMono() const {
        std::lock_guard lock(mutex);
        if (timers.empty()) return std::nullopt;
        return timers.begin()->first.first;
    }

    Outcome pass(Date until, double realDeadline) {
        hasRun.store(true);
        for (;;) {
            if (stopRequested.exchange(false)) return Outcome::Stopped;
            bool handled = runPerforms();
            handled = fireTimers() || handled;
            int timeoutMs = 0;
            if (!handled) {
                Clock& clock = Clock::current();
                const Date now = clock.now();
                double wait = 0;
                if (now < until) {
                    if (clock.isManual()) {
                        // Manual time moves only by advance(), which wakes every loop.
                        wait = kInf;
                    } else {
                        wait = until.secondsSince1970 - now.secondsSince1970;
                        if (auto next = nextFireMono()) wait = std::min(wait, *next - clock.monotonic());
                    }
                }
                if (realDeadline < kInf) wait = std::min(wait, realDeadline - steadyNow());
                if (wait <= 0) {
                    timeoutMs = 0;
                } else if (wait == kInf) {
                    timeoutMs = -1;
                } else {
                    timeoutMs = int(std::min(std::ceil(wait * 1000.0), 3600.0 * 1000.0));
                }
            }
            handled = pollFds(timeoutMs) || handled;
            if (handled) return Outcome::Handled;
            if (Clock::current().now() >= until) return Outcome::TimedOut;
            if (realDeadline < kInf && steadyNow() >= realDeadline) return Outcome::TimedOut;
        }
    }
};

}  // namespace pf
