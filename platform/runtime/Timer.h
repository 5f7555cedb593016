// A timer calls a function or an Action on a run loop once after an interval, or every interval.
// The loop keeps a scheduled timer alive until it is invalidated (or, for a one-shot, has
// fired), so dropping the Ref does not stop it. A repeating timer keeps its rhythm: the next
// fire date is the previous fire date plus the interval (fire dates missed while the loop was
// busy are skipped, not run in a burst). Fire dates are read on pf::Clock, so a manual clock
// drives timers deterministically. Setting the fire date to Date::distantFuture() pauses a timer
// until it is set again; invalidate() stops it for good. From any thread.
//
// Delayed performs ("run this in 0.3 s unless cancelled") are one-shot timers on the calling
// thread's run loop remembered per target, so cancelPreviousPerformRequests(target) drops the
// ones still pending. A request whose target is gone by then does not run.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "pf/foundation/Date.h"
#include "pf/foundation/Object.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/RunLoop.h"

namespace pf {

class Timer : public Object {
public:
    static Ref<Timer> scheduled(double interval, bool repeats, std::function<void(Timer&)> fn,
                                RunLoop& loop = RunLoop::current());
    // The action is called with the timer (Ref<Timer>) as its one argument.
    static Ref<Timer> scheduled(double interval, bool repeats, Action action, RunLoop& loop = RunLoop::current());
    // First fire at `fireDate`, then (when repeating) every `interval`.
    static Ref<Timer> scheduledAt(Date fireDate, double interval, bool repeats, std::function<void(Timer&)> fn,
                                  RunLoop& loop = RunLoop::current());

    void invalidate();
    bool isValid() const;
    void setFireDate(Date d);  // Date::distantFuture() pauses
    Date fireDate() const;     // distantFuture when paused or invalid
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }
    // Runs the callback now, outside the schedule; a one-shot timer is then invalidated.
    void fire();

    // Use the factories above; public only so a Ref can be made.
    Timer(double interval, bool repeats, std::function<void(Timer&)> fn, Action action, std::shared_ptr<RunLoop> loop);
    ~Timer() override;

private:
    friend class RunLoop;
    friend struct RunLoop::Impl;
    void call();

    const double interval_;
    const bool repeats_;
    std::function<void(Timer&)> fn_;
    Action action_;
    std::shared_ptr<RunLoop> loop_;
    // Guarded by the loop's lock: the position in the loop's schedule.
    bool valid_ = true;
    bool scheduled_ = false;
    double fireMono_ = 0;  // on Clock::monotonic()
    uint64_t seq_ = 0;
};

// Runs `fn` after `delay` seconds on the calling thread's run loop, unless the target is gone
// by then or the request was cancelled. `key` names the kind of request (the phone's selector),
// so one kind can be cancelled without the others.
void performAfterDelay(std::weak_ptr<void> target, std::function<void()> fn, double delay, std::string key = {});
// The action is called with no arguments; its target is the request's target.
void performAfterDelay(const Action& action, double delay, std::string key = {});
// Drops the pending requests of `target` (of one key) on the calling thread's run loop.
void cancelPreviousPerformRequests(const void* target);
void cancelPreviousPerformRequests(const void* target, const std::string& key);
template <class T>
void cancelPreviousPerformRequests(const Ref<T>& target) {
    cancelPreviousPerformRequests(static_cast<const void*>(target.get()));
}
template <class T>
void cancelPreviousPerformRequests(const Ref<T>& target, const std::string& key) {
    cancelPreviousPerformRequests(static_cast<const void*>(target.get()), key);
}

}  // namespace pf
