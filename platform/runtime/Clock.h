// The time source of the whole program. Every timer, time-out, delayed call, animation and "now"
// reads Clock::current(), so tests install a ManualClock and move time by hand: a 30-second
// autosave is then tested in microseconds, deterministically, and never by sleeping.
//
// ManualClock contract:
//  - now() and monotonic() only move when advance() is called; a manual clock's monotonic
//    reading starts equal to its wall reading (seconds since 1970) and stays so until set()
//    changes the wall time alone, as a change of the device's clock does.
//  - advance(s) on a thread walks time forward through the due timers of that thread's run loop
//    (the main loop on the main thread) in fire-date order: for each, the clock is set to the
//    timer's fire date, so its callback sees now() equal to its fire date, and the loop makes one
//    pass without waiting (performs queued on that loop run too). Timers scheduled by a callback
//    inside the advanced span fire in the same advance. Finally the clock is set to start + s and
//    the loop makes one more pass.
//  - Every other run loop is woken at the end and sees the new time; it fires its own due timers
//    on its own thread, in order, but they all see the final time.
//  - With a manual clock a run loop never blocks waiting for a timer: it waits only for performs,
//    file descriptors or an advance.
#pragma once

#include <atomic>
#include <memory>

#include "pf/foundation/Date.h"

namespace pf {

class Clock {
public:
    virtual ~Clock();
    virtual double monotonic() const = 0;  // seconds, steady
    virtual Date now() const = 0;          // wall time
    virtual bool isManual() const { return false; }

    static Clock& current();  // the installed clock (the real one by default)
    static std::shared_ptr<Clock> currentShared();
    static void install(std::shared_ptr<Clock> clock);  // tests install a ManualClock; nullptr = real
    static Clock& real();
};

class RealClock : public Clock {
public:
    double monotonic() const override;
    Date now() const override;
};

class ManualClock : public Clock {
public:
    explicit ManualClock(Date start = Date(1.7e9));

    double monotonic() const override;
    Date now() const override;
    bool isManual() const override { return true; }

    // Moves time forward by `seconds` (negative is ignored), firing on the calling thread's run
    // loop the timers that became due, in order; see the contract above.
    void advance(double seconds);
    // Changes the wall time only, as the user changing the device's clock does: monotonic time,
    // and so every timer, stays where it is.
    void set(Date date);

private:
    std::atomic<double> seconds_;        // monotonic
    std::atomic<double> wallOffset_{0};  // now() - monotonic()
};

}  // namespace pf
