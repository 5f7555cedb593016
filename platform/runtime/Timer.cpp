/*
 * Implements Timer against the shared schedule of its run loop, and builds delayed performs on top
 * of it. Each timer holds a shared_ptr to its loop. Its valid and scheduled flags and its key in
 * the loop's timer map are read and changed only under the loop's mutex. setFireDate removes the
 * old entry and adds a new one, and invalidate removes it. Dates are turned into
 * Clock::monotonic() values on the way in and back into Dates on the way out. Delayed performs are
 * one-shot timers kept in a per-thread list by target address and key; an entry leaves the list
 * when its timer fires or when it is cancelled.
 */
#include "pf/runtime/Timer.h"

#include <algorithm>
#include <map>
#include <vector>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoopImpl.h"

namespace pf {

namespace {

// A repeating timer needs a positive interval, or it would fire forever at one instant.
constexpr double kMinInterval = 0.0001;

// Moves the wall-clock offset onto the monotonic clock. Example: now is 1000 s since 1970,
// monotonic is 50, and d is 1003, so the result is 53.
double toMono(Date d) {
    Clock& clock = Clock::current();
    return clock.monotonic() + (d.secondsSince1970 - clock.now().secondsSince1970);
}

}  // namespace

// A one-shot interval is clamped at 0 and a repeating one at kMinInterval. Example: a repeating
// interval of 0 becomes 0.0001, and a one-shot interval of -5 becomes 0.
Timer::Timer(double interval, bool repeats, std::function<void(Timer&)> fn, Action action,
             std::shared_ptr<RunLoop> loop)
    : interval_(repeats ? std::max(interval, kMinInterval) : std::max(interval, 0.0)),
      repeats_(repeats),
      fn_(std::move(fn)),
      action_(std::move(action)),
      loop_(std::move(loop)) {}

Timer::~Timer() = default;

// The first fire is at now plus max(interval, 0). This goes through scheduledAt, so a repeating
// timer's rhythm counts from that first date.
Ref<Timer> Timer::scheduled(double interval, bool repeats, std::function<void(Timer&)> fn, RunLoop& loop) {
    return scheduledAt(Clock::current().now().byAdding(std::max(interval, 0.0)), interval, repeats, std::move(fn),
                       loop);
}

Ref<Timer> Timer::scheduled(double interval, bool repeats, Action action, RunLoop& loop) {
    // If the loop's self pointer has expired, loop_ ends up null. The timer is then never
    // scheduled, and isValid() returns false.
    auto shared = loop.impl_->self.lock();
    // fn is null here, so call() falls through to the action.
    auto t = make<Timer>(interval, repeats, nullptr, std::move(action), std::move(shared));
    t->setFireDate(Clock::current().now().byAdding(std::max(interval, 0.0)));
    return t;
}

Ref<Timer> Timer::scheduledAt(Date fireDate, double interval, bool repeats, std::function<void(Timer&)> fn,
                              RunLoop& loop) {
    auto t = make<Timer>(interval, repeats, std::move(fn), Action(), loop.impl_->self.lock());
    t->setFireDate(fireDate);
    return t;
}

void Timer::invalidate() {
    if (!loop_) return;
    Ref<Timer> keep;  // the loop's reference goes outside the lock
    {
        // The schedule entry is found by the (fireMono_, seq_) pair that marks this timer's place
        // in it.
        std::lock_guard lock(loop_->impl_->mutex);
        // A second invalidate returns here, so it is a no-op.
        if (!valid_) return;
        valid_ = false;
        if (scheduled_) {
            auto it = loop_->impl_->timers.find({fireMono_, seq_});
            if (it != loop_->impl_->timers.end()) {
                keep = std::move(it->second);
                // keep holds the schedule's reference, so it is dropped only after the lock_guard
                // releases the mutex. The timer may be destroyed at that point.
                loop_->impl_->timers.erase(it);
            }
            scheduled_ = false;
        }
    }
}

bool Timer::isValid() const {
    if (!loop_) return false;
    std::lock_guard lock(loop_->impl_->mutex);
    return valid_;
}

void Timer::setFireDate(Date d) {
    if (!loop_) return;
    Ref<Timer> keep;
    {
        std::lock_guard lock(loop_->impl_->mutex);
        // Nothing changes on an invalid timer or on a finished loop.
        if (!valid_ || loop_->impl_->finished) return;
        if (scheduled_) {
            auto it = loop_->impl_->timers.find({fireMono_, seq_});
            if (it != loop_->impl_->timers.end()) {
                keep = std::move(it->second);
                loop_->impl_->timers.erase(it);
            }
            scheduled_ = false;
        }
        // For distantFuture, nothing is re-added and scheduled_ stays false. That is the paused
        // state, and fireDate() reports distantFuture for it.
        if (d < Date::distantFuture()) loop_->impl_->scheduleLocked(*this, toMono(d), self<Timer>());
    }
    // The loop may be sleeping towards a later deadline.
    loop_->impl_->wake();
}

Date Timer::fireDate() const {
    if (!loop_) return Date::distantFuture();
    double mono;
    {
        std::lock_guard lock(loop_->impl_->mutex);
        if (!valid_ || !scheduled_) return Date::distantFuture();
        mono = fireMono_;
    }
    Clock& clock = Clock::current();
    // Maps back to a Date. Example: mono is 53, monotonic is 50, and now is 1000, so the result is
    // 1003.
    return clock.now().byAdding(mono - clock.monotonic());
}

// This does not move a repeating timer's scheduled fire date.
void Timer::fire() {
    if (!isValid()) return;
    call();
    if (!repeats_) invalidate();
}

void Timer::call() {
    // fn_ wins when both are set. The Action receives the timer as a Ref.
    if (fn_) {
        fn_(*this);
    } else if (!action_.isNull()) {
        action_(self<Timer>());
    }
}

// Delayed performs, remembered per thread (a thread has one run loop) and per target.
namespace {

struct PendingPerform {
    const void* target;
    std::string key;
    Ref<Timer> timer;
};

// Per thread, because each thread has one run loop. Only requests made on the calling thread can
// be found or cancelled.
thread_local std::vector<PendingPerform> pendingPerforms;

// Runs first inside each delayed perform's callback. This keeps a fired request out of the list.
void forget(const Timer* timer) {
    auto& v = pendingPerforms;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const PendingPerform& p) { return p.timer.get() == timer; }),
            v.end());
}

}  // namespace

void performAfterDelay(std::weak_ptr<void> target, std::function<void()> fn, double delay, std::string key) {
    auto locked = target.lock();
    if (!locked) return;
    // Only the address is kept. The strong lock is released at once, so the pending request does
    // not keep the target alive, and fn runs only if the weak target still locks.
    const void* address = locked.get();
    locked.reset();
    auto timer = Timer::scheduled(delay, false, [target = std::move(target), fn = std::move(fn)](Timer& t) {
        forget(&t);
        if (auto alive = target.lock()) fn();
    });
    pendingPerforms.push_back({address, std::move(key), std::move(timer)});
}

void performAfterDelay(const Action& action, double delay, std::string key) {
    if (!action.isValid()) return;
    auto timer = Timer::scheduled(delay, false, [action](Timer& t) {
        forget(&t);
        action();
    });
    pendingPerforms.push_back({action.targetAddress(), std::move(key), std::move(timer)});
}

// A null key matches every key. Timers are collected before they are invalidated, so each Ref
// survives its erase from the list.
static void cancelMatching(const void* target, const std::string* key) {
    std::vector<Ref<Timer>> cancelled;
    auto& v = pendingPerforms;
    for (auto it = v.begin(); it != v.end();) {
        if (it->target == target && (!key || it->key == *key)) {
            cancelled.push_back(std::move(it->timer));
            it = v.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& t : cancelled) t->invalidate();
}

void cancelPreviousPerformRequests(const void* target) { cancelMatching(target, nullptr); }

void cancelPreviousPerformRequests(const void* target, const std::string& key) { cancelMatching(target, &key); }

}  // namespace pf
