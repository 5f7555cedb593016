/*
 * Turns the main run loop until pf::Activity reports idle, names what is still busy, finds
 * descriptors that could wake a resting loop, and steps a manual clock from timer to timer.
 * fastForwardBy settles through runUntilIdle before its first step and after each one.
 */
#include "support/runtime/Idle.h"

#include <sys/socket.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "pf/runtime/Activity.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"

namespace pftest {

namespace {

// With waitForTransfers false, running tasks are skipped too, since a task waits on the held
// reply; with only waitForTasks false, just the tasks are skipped.
std::vector<std::string> ignored(const IdleOptions& options) {
    std::vector<std::string> out;
    if (!options.waitForTasks || !options.waitForTransfers) out.push_back("running tasks");
    if (!options.waitForTransfers) out.push_back("http transfers");
    return out;
}

}  // namespace

std::string busyDescription() {
    std::string out;
    for (const auto& b : pf::Activity::busy()) {
        if (!out.empty()) out += ", ";
        out += b.count ? b.name + " " + std::to_string(b.count) : b.name;
    }
    return out;
}

bool runUntilIdle(const IdleOptions& options) {
    pf::RunLoop& loop = pf::RunLoop::main();
    if (!loop.isCurrent()) {
        ADD_FAILURE() << "runUntilIdle runs on the main thread";
        return false;
    }
    const auto ignoring = ignored(options);
    auto idle = [&ignoring] { return pf::Activity::isIdle(ignoring); };
    pf::Activity::IdleWaiter waiting;
    if (loop.runUntil(idle, options.timeoutSeconds)) return true;
    ADD_FAILURE() << "not idle after " << options.timeoutSeconds << " s: " << busyDescription();
    return false;
}

std::vector<std::string> wakeSourcesAtRest(pf::RunLoop& loop) {
    std::vector<std::string> out;
    const auto watched = loop.waitDescriptors();
    for (size_t i = 1; i < watched.size(); ++i) {  // the first is the loop's own wake-up
        const int fd = watched[i].fd;
        // Route notices and a control channel are input from outside; a network connection is not.
        int domain = 0;
        socklen_t size = sizeof domain;
        // SO_DOMAIN succeeds only on sockets: inet ones are reported, other sockets are skipped,
        // and a descriptor that is no socket goes on to the timer check.
        if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0) {
            if (domain == AF_INET || domain == AF_INET6)
                out.push_back("network socket " + std::to_string(fd) + " is still watched at rest");
            continue;
        }
        itimerspec left{};
        // Fails on anything but a timer descriptor; a zero it_value means the timer is disarmed.
        if (::timerfd_gettime(fd, &left) == 0 && (left.it_value.tv_sec != 0 || left.it_value.tv_nsec != 0))
            out.push_back("timer descriptor " + std::to_string(fd) + " is still armed at rest");
    }
    return out;
}

void fastForwardBy(double seconds, const IdleOptions& options) {
    pf::Clock& clock = pf::Clock::current();
    auto* manual = dynamic_cast<pf::ManualClock*>(&clock);
    if (!manual) {
        ADD_FAILURE() << "fastForwardBy needs a manual clock";
        return;
    }
    // A negative span becomes zero, so the call only settles.
    const double end = manual->monotonic() + std::max(0.0, seconds);
    if (!runUntilIdle(options)) return;
    // Bounded, so a timer that keeps rescheduling itself at the same instant cannot hang a test.
    for (int step = 0; step < 1000000; ++step) {
        const double now = manual->monotonic();
        auto next = pf::RunLoop::nextFireMonotonicOfAllLoops();
        // Steps to the next due timer if it comes before the end, never backwards, else to the
        // end. Example: now 100, seconds 30, a timer due at 110: advance 10 and settle, then
        // advance 20 to 130 and return.
        const double to = (next && *next < end) ? std::max(*next, now) : end;
        if (to > now) manual->advance(to - now);
        if (!runUntilIdle(options)) return;
        if (to >= end) return;
    }
    ADD_FAILURE() << "fastForwardBy: timers kept firing at one instant";
}

}  // namespace pftest
