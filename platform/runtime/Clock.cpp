#include "pf/runtime/Clock.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <vector>

#include "pf/runtime/RunLoop.h"
#include "pf/runtime/RunLoopImpl.h"

namespace pf {

namespace {

std::mutex& clockMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::shared_ptr<Clock>& installed() {
    static auto* c = new std::shared_ptr<Clock>(std::make_shared<RealClock>());
    return *c;
}

// Clocks stay alive once installed: Clock::current() hands out references that another thread
// may still be reading when a test puts the real clock back. Tests install a handful.
std::vector<std::shared_ptr<Clock>>& retired() {
    static auto* r = new std::vector<std::shared_ptr<Clock>>;
    return *r;
}

// Read without the lock on the hot path; written only under it.
std::atomic<Clock*> currentRaw{nullptr};

}  // namespace

Clock::~Clock() = default;

Clock& Clock::current() {
    Clock* c = currentRaw.load(std::memory_order_acquire);
    if (c) return *c;
    std::lock_guard lock(clockMutex());
    c = installed().get();
    currentRaw.store(c, std::memory_order_release);
    return *c;
}

std::shared_ptr<Clock> Clock::currentShared() {
    std::lock_guard lock(clockMutex());
    return installed();
}

Clock& Clock::real() {
    static auto* r = new RealClock;
    return *r;
}

void Clock::install(std::shared_ptr<Clock> clock) {
    {
        std::lock_guard lock(clockMutex());
        if (!clock) clock = std::make_shared<RealClock>();
        retired().push_back(installed());
        installed() = std::move(clock);
        currentRaw.store(installed().get(), std::memory_order_release);
    }
    // Loops waiting on the old clock's deadlines must recompute them.
    wakeAllRunLoops();
}

double RealClock::monotonic() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Date RealClock::now() const {
    return Date(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
}

ManualClock::ManualClock(Date start) : seconds_(start.secondsSince1970) {}

double ManualClock::monotonic() const { return seconds_.load(); }

Date ManualClock::now() const {
    const double offset = wallOffset_.load();
    // Without a wall-clock change the two readings are the same number, so fire dates convert
    // exactly.
    return Date(offset == 0 ? seconds_.load() : seconds_.load() + offset);
}

void ManualClock::advance(double seconds) {
    if (!(seconds > 0)) return;
    const double target = seconds_.load() + seconds;
    RunLoop& loop = RunLoop::current();
    const bool drivesLoop = &Clock::current() == this;
    if (drivesLoop) {
        // Step through the loop's due timers one fire date at a time, so each callback sees
        // its own fire date as now(); timers they schedule inside the span join in order.
        for (;;) {
            auto next = loop.nextFireMonotonic();
            if (!next || *next > target) break;
            const double nextMono = *next;
            if (nextMono > seconds_.load()) seconds_.store(nextMono);
            if (!loop.runPending()) break;  // a pending stop() ended the turn
        }
    }
    if (target > seconds_.load()) seconds_.store(target);
    if (drivesLoop) {
        wakeAllRunLoops();
        loop.runPending();
    }
}

void ManualClock::set(Date date) {
    wallOffset_.store(date.secondsSince1970 - seconds_.load());
    wakeAllRunLoops();
}

}  // namespace pf
